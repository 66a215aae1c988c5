// What a port holds. Ports are made and disposed of with their windows; the screen port lasts.
#pragma once

#include <memory>

#include "toolbox/canvas.h"
#include "toolbox/quickdraw.h"

constexpr RGBColor kWhiteColor = {0xFFFF, 0xFFFF, 0xFFFF};

struct OpaquePort {
  Rect bounds;   // local: (0, 0, height, width)
  Point origin;  // where local (0, 0) lies on the screen
  int16_t font = 0;
  int16_t size = 0;
  RGBColor foreColor = kBlackColor;
  RGBColor backColor = kWhiteColor;
  Rect clip;
  bool isColor = true;
  PixMap pixMap{32};
  PixMapPtr pixMapMaster = &pixMap;  // the PixMapHandle is its address
  std::shared_ptr<Canvas> canvas;
};

// A new port of that size at origin, with a RecordingCanvas and the clip on its bounds.
GrafPtr NewPort(int16_t width, int16_t height, Point origin);
// Frees the port; the screen port becomes current if it was.
void DisposePort(GrafPtr port);
// The live port, or null.
OpaquePort* FindPort(GrafPtr port);
OpaquePort& CurrentPort();

// The text style the port draws in now.
inline TextStyle PortTextStyle(const OpaquePort& port) {
  return {port.font, port.size, port.foreColor};
}
