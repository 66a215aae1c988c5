/*
 * Loads a library on construction, looks up its symbols and closes it on destruction.
 */
#include "shared_library.h"

#include <dlfcn.h>

#include "hostkit/error.h"

namespace hostkit {

SharedLibrary::SharedLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  // Throwing here means the destructor does not run, so dlclose never gets this null handle.
  if (handle_ == nullptr) {
    const char* why = dlerror();
    throw HostError(path + ": cannot load the module: " + (why ? why : "unknown loader error"));
  }
}

SharedLibrary::~SharedLibrary() {
  dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
  dlerror();
  return dlsym(handle_, name);
}

}  // namespace hostkit
