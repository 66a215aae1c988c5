// What a window holds.
#pragma once

#include <string>

#include "toolbox/windows.h"

struct OpaqueWindow {
  GrafPtr port = nullptr;
  std::string title;  // MacRoman
  SRefCon refCon = 0;
  int16_t procID = 0;
  bool visible = false;
  bool hilited = true;
  bool goAway = false;
  DialogRef dialog = nullptr;  // the dialog the window belongs to, if any
};

// The live window, or null.
OpaqueWindow* FindWindow(WindowRef window);
// Whether windows of this kind have a title bar.
bool KindHasTitleBar(int16_t procID);
