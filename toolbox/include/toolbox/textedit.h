// Static text in a box, as dialogs and user items draw it.
#pragma once

#include <cstdint>

#include "abi/types.h"
#include "toolbox/canvas.h"

// Erases box and draws length bytes of MacRoman text in it in the current port's font, size
// and text colour, wrapped at word boundaries (a word wider than the box is broken between
// characters; a carriage return or line feed starts a new line), one line below the other from
// the top; lines below the box are not drawn, the last one that starts in it is cut at its
// bottom. justification is teFlushDefault, teFlushLeft, teCenter or teFlushRight. Null text or
// box, or a negative length, draws nothing.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t justification);
