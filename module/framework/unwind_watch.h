// Tells a scope's end apart from an exception leaving it. While an exception from a host
// service unwinds the module's frames, no service may be called (a second exception would end
// the host's process), so the objects that give things back to the host at their end leave
// them with the host then. Their destructors may throw: a service they call may, and its
// exception goes on to the dispatcher like any other.
#pragma once

#include <exception>

class UnwindWatch {
 public:
  // Whether an exception thrown after construction is leaving the scope now.
  bool Unwinding() const { return std::uncaught_exceptions() > atStart_; }

 private:
  int atStart_ = std::uncaught_exceptions();
};
