// A loaded module: its entries, one per function, and its resource file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "abi/entry.h"
#include "hostkit/function.h"

namespace hostkit {

class SharedLibrary;

class Module {
 public:
  // Loads the shared library at path, finds every function's entry, and opens the resource file
  // beside it (the same path with its extension replaced by ".rsrc"). Throws HostError naming
  // the file and the problem.
  explicit Module(const std::string& path);

  // A module made of entries of the caller's, in the order of kFunctions (fake modules in
  // tests). The resource file is opened when a path is given.
  explicit Module(const std::array<ModuleEntry, kFunctionCount>& entries,
                  const std::string& resourcePath = {});

  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  ModuleEntry entry(Function function) const { return entries_[FunctionIndex(function)]; }

  // Reference number of the module's resource file, or -1 when it has none.
  int16_t resourceFile() const { return resourceFile_; }

  // The module file, or "(entries)" for a module made of entries.
  const std::string& name() const { return name_; }

  // Path of the resource file beside a module file: the extension replaced by ".rsrc".
  static std::string ResourcePathFor(const std::string& modulePath);

 private:
  void openResources(const std::string& resourcePath);

  std::string name_;
  std::unique_ptr<SharedLibrary> library_;
  std::array<ModuleEntry, kFunctionCount> entries_{};
  int16_t resourceFile_ = -1;
};

}  // namespace hostkit
