// Drawing the controls and the window frame of dialogs with Cairo.
#pragma once

#include <cairo.h>

#include "toolbox/canvas.h"

void PaintControl(cairo_t* cairo, const ControlLook& look);
void PaintWindowFrame(cairo_t* cairo, const WindowFrameLook& look);
