// A sound file open for reading through libsndfile, closed however reading ends.
#pragma once

#include <sndfile.h>

#include <string>

#include "cli_error.h"

namespace modhost {

class SoundFile {
 public:
  SoundFile(const std::string& path, SF_INFO& info)
      : file_(sf_open(path.c_str(), SFM_READ, &info)) {
    if (file_ == nullptr) throw CliError(path + ": cannot read as WAV: " + sf_strerror(nullptr));
  }
  ~SoundFile() {
    if (file_ != nullptr) sf_close(file_);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  SNDFILE* get() const { return file_; }

 private:
  SNDFILE* file_;
};

}  // namespace modhost
