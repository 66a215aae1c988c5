#include "io/output_stream.h"

#include <cerrno>
#include <cstring>

#include "cli_error.h"

namespace modhost {

OutputStream::OutputStream(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (file_ == nullptr) fail("cannot create");
}

OutputStream::~OutputStream() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputStream::write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write");
}

void OutputStream::close() {
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fflush(file) != 0) {
    std::fclose(file);
    fail("cannot write");
  }
  if (std::fclose(file) != 0) fail("cannot write");
}

void OutputStream::fail(const char* what) {
  throw CliError(path_ + ": " + what + ": " + std::strerror(errno));
}

}  // namespace modhost
