// The kind of a file that is not a regular one, in a user's words, for messages that refuse it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace modhost {

inline std::string FileKindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace modhost
