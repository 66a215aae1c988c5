/*
 * Gathers the module's entry points and opens its resource file. The entries come either from a
 * shared library, looked up by name, or ready-made from the caller; in both cases a missing one
 * throws, so a constructed Module has an entry for each listed function.
 */
#include "hostkit/module.h"

#include <filesystem>

#include "hostkit/error.h"
#include "shared_library.h"
#include "toolbox/resources.h"

namespace hostkit {

Module::Module(const std::string& path)
    : name_(path), library_(std::make_unique<SharedLibrary>(path)) {
  for (const FunctionFacts& facts : kFunctionFacts) {
    void* address = library_->symbol(facts.entryName);
    if (address == nullptr) {
      throw HostError(path + ": the module exports no entry " + facts.entryName);
    }
    entries_[FunctionIndex(facts.function)] = reinterpret_cast<ModuleEntry>(address);
  }
  // Opening the resources comes last in both constructors. A constructor that throws runs no
  // destructor, so a file opened earlier would stay open.
  openResources(ResourcePathFor(path));
}

Module::Module(const std::array<ModuleEntry, kFunctionCount>& entries,
               const std::string& resourcePath)
    : name_("(entries)"), entries_(entries) {
  for (const FunctionFacts& facts : kFunctionFacts) {
    if (entries_[FunctionIndex(facts.function)] == nullptr) {
      throw HostError(std::string("a module made of entries needs ") + facts.entryName);
    }
  }
  // With no path the module has no resource file, and the destructor closes nothing.
  if (!resourcePath.empty()) openResources(resourcePath);
}

Module::~Module() {
  // Runs before the members are destroyed, so the resource file closes while the library is still
  // loaded.
  if (resourceFile_ > 0) CloseResFile(resourceFile_);
}

std::string Module::ResourcePathFor(const std::string& modulePath) {
  // Only the extension changes: "dir/Name.so" gives "dir/Name.rsrc".
  return std::filesystem::path(modulePath).replace_extension(".rsrc").string();
}

void Module::openResources(const std::string& resourcePath) {
  std::string why;
  int16_t refNum = OpenResFile(resourcePath.c_str(), &why);
  if (refNum <= 0) {
    // The toolbox's message names the file already.
    throw HostError("cannot open the module's resource file: " +
                    (why.empty() ? resourcePath + ": error " + std::to_string(ResError()) : why));
  }
  resourceFile_ = refNum;
}

}  // namespace hostkit
