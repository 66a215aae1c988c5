// The current drawing port, saved when the scope begins and made current again when it ends,
// also while an exception leaves it (a toolbox call, which is safe then).
#pragma once

#include "toolbox/quickdraw.h"

class SavedPort {
 public:
  SavedPort() { GetPort(&port_); }
  ~SavedPort() { SetPort(port_); }
  SavedPort(const SavedPort&) = delete;
  SavedPort& operator=(const SavedPort&) = delete;

 private:
  GrafPtr port_ = nullptr;
};
