// What every file modhost writes shares at its end: a failure names the file, and closing
// checks first that the file holds every byte written, so that data a file system took and
// then dropped (a quota, a disk that filled) is an error and not a finished output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace modhost {

[[noreturn]] void ThrowWriteFailure(const std::string& name, const char* what, int error);

// Closes `fd` (and sets it to -1); with `written`, checks first that a regular file holds
// exactly that many bytes.
void CloseWrittenFile(int& fd, const std::string& name, std::optional<uint64_t> written);

}  // namespace modhost
