// A resource file written for one test and opened as the current resource file.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

// Encodes the given resources into a uniquely named file under /tmp and keeps it open for as long
// as the object lives; the destructor closes it before deleting it. The object owns both the path
// and the reference number, so it can't be copied: a second copy would close and remove the same
// file.
class TempResourceFile {
 public:
  explicit TempResourceFile(const std::vector<Resource>& resources) {
    char name[] = "/tmp/rmsnoise-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    close(fd);
    path_ = name;
    const std::vector<uint8_t> bytes = EncodeResourceFile(resources);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before OpenResFile reads it.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    refNum_ = OpenResFile(path_.c_str());
    if (refNum_ <= 0) throw std::runtime_error("cannot open " + path_);
  }
  ~TempResourceFile() {
    CloseResFile(refNum_);
    std::remove(path_.c_str());
  }
  TempResourceFile(const TempResourceFile&) = delete;
  TempResourceFile& operator=(const TempResourceFile&) = delete;

  int16_t refNum() const { return refNum_; }

  static Resource StringList(int16_t id, const std::vector<std::string>& items) {
    Resource r;
    r.type = kStringListType;
    r.id = id;
    r.data = EncodeStringList(items);
    return r;
  }

 private:
  std::string path_;
  int16_t refNum_ = -1;
};
