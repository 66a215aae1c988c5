#include "hostkit/module.h"

#include <filesystem>

#include "hostkit/error.h"
#include "shared_library.h"
#include "toolbox/resources.h"

namespace hostkit {

Module::Module(const std::string& path)
    : name_(path), library_(std::make_unique<SharedLibrary>(path)) {
  for (Function function : kFunctions) {
    const char* symbolName = kEntryNames[FunctionIndex(function)];
    void* address = library_->symbol(symbolName);
    if (address == nullptr) {
      throw HostError(path + ": the module exports no entry " + symbolName);
    }
    entries_[FunctionIndex(function)] = reinterpret_cast<ModuleEntry>(address);
  }
  openResources(ResourcePathFor(path));
}

Module::Module(ModuleEntry rms, ModuleEntry noise, const std::string& resourcePath)
    : name_("(entries)"), entries_{rms, noise} {
  if (rms == nullptr || noise == nullptr) {
    throw HostError("a module made of entries needs both Main1 and Main2");
  }
  if (!resourcePath.empty()) openResources(resourcePath);
}

Module::~Module() {
  if (resourceFile_ > 0) CloseResFile(resourceFile_);
}

std::string Module::ResourcePathFor(const std::string& modulePath) {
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
