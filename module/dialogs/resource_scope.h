// The host's bracket around the module's own resource file, held by a scope: Begin() opens it,
// End() or the scope's end closes it, but not while an exception from a service leaves the
// scope, since no service may be called then.
#pragma once

#include "framework/extension_base.h"
#include "framework/unwind_watch.h"

class ResourceScope {
 public:
  explicit ResourceScope(const TessaryExtensionBase& extension) : extension_(extension) {}
  ~ResourceScope() noexcept(false) {
    if (open_ && !watch_.Unwinding()) extension_.EndResources();
  }
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;

  void Begin() {
    extension_.BeginResources();
    open_ = true;
  }
  void End() {
    open_ = false;
    extension_.EndResources();
  }

 private:
  const TessaryExtensionBase& extension_;
  bool open_ = false;
  UnwindWatch watch_;
};
