/*
 * Turns failed writes and closes into errors that name the file.
 */
#include "io/written_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_error.h"

namespace modhost {

void ThrowWriteFailure(const std::string& name, const char* what, int error) {
  throw CliError(name + ": " + what + ": " + std::strerror(error));
}

void CloseWrittenFile(int& fd, const std::string& name, std::optional<uint64_t> written) {
  if (written) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) ThrowWriteFailure(name, "cannot write", errno);
    // Only a regular file's size tells what was written; a pipe or terminal skips this test.
    if (S_ISREG(status.st_mode) && uint64_t(status.st_size) != *written) {
      throw CliError(name + ": cannot write: the file holds " + std::to_string(status.st_size) +
                     " bytes of the " + std::to_string(*written) + " written");
    }
  }
  // Cleared before closing, so that after a failed close the caller does not close the same
  // descriptor again.
  const int closing = fd;
  fd = -1;
  if (::close(closing) != 0) ThrowWriteFailure(name, "cannot write", errno);
}

}  // namespace modhost
