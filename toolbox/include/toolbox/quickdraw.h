// Drawing ports: the current port, its text font, size and colour, its clip rectangle, and the
// conversion between a window's local coordinates and the screen's.
//
// Every window has a port whose local coordinates put (0, 0) at the top left of its content.
// Before any window exists, and after the current port's window is disposed of, the current
// port is the screen port (local coordinates are global there). All drawing of a port goes to
// its canvas (canvas.h); a new port draws into a RecordingCanvas.
#pragma once

#include <cstdint>
#include <memory>

#include "abi/types.h"
#include "toolbox/canvas.h"

// The pixel map of a colour port: only its depth is kept.
struct PixMap {
  int16_t pixelSize;  // bits per pixel
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;  // owned by its port, not a memory-manager handle

// The current port. A null argument is ignored.
void GetPort(GrafPtr* port);
// Makes port current. A port that does not exist (null, or its window disposed of) is ignored.
void SetPort(GrafPtr port);
// The port of the screen, current when no other port is.
GrafPtr GetScreenPort();

// Text settings of the current port. Font 0 is the system font and size 0 its standard size
// (12); font 1 is the application font.
void TextFont(int16_t font);
void TextSize(int16_t size);
void RGBForeColor(const RGBColor* color);
void GetForeColor(RGBColor* color);

// Clips all later drawing of the current port to rect (copied). A null rect is ignored.
void ClipRect(const Rect* rect);
// Fills rect with the background, frames it or paints it in the text colour, in the current port.
void EraseRect(const Rect* rect);
void FrameRect(const Rect* rect);
void PaintRect(const Rect* rect);

// Points between the current port's local coordinates and global (screen) coordinates.
void GlobalToLocal(Point* point);
void LocalToGlobal(Point* point);

// Whether point lies in rect: the top and left edges are inside, the bottom and right edges
// are not, so an empty rect holds no point.
bool PtInRect(Point point, const Rect* rect);

// Readers of any port, for the host and tests. A port that does not exist gives 0, an empty
// rectangle and black.
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
void GetPortForeColor(CGrafPtr port, RGBColor* color);
Rect* GetPortClipRect(CGrafPtr port, Rect* clip);
// The port's local rectangle: (0, 0) to the size of its window's content.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

// Colour: window ports are colour ports of depth 32 unless the host says otherwise.
bool IsPortColor(CGrafPtr port);
PixMapHandle GetPortPixMap(CGrafPtr port);  // null for a port that does not exist
int16_t GetPixDepth(PixMapHandle pixMap);   // 0 for null
// Host knob: makes the port a colour port or not, of the given depth (1 to 32).
void SetPortPixelFormat(CGrafPtr port, bool isColor, int16_t depth);

// The port's canvas. SetPortCanvas installs canvas (null: a fresh RecordingCanvas), hands it
// the port's clip and answers the canvas it replaces (null for a port that does not exist);
// the port keeps a canvas until it is replaced or the port goes away.
Canvas* GetPortCanvas(CGrafPtr port);
std::shared_ptr<Canvas> SetPortCanvas(CGrafPtr port, std::shared_ptr<Canvas> canvas);
