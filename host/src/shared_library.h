// A shared library opened with dlopen for as long as the object lives. The only place that
// talks to the dynamic loader.
#pragma once

#include <string>

namespace hostkit {

class SharedLibrary {
 public:
  // Opens the file with RTLD_NOW | RTLD_LOCAL; throws HostError naming the file and the
  // loader's message.
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of an exported symbol, or null when the library has none of that name.
  void* symbol(const char* name) const;

 private:
  void* handle_;
};

}  // namespace hostkit
