/*
 * Copies a file's bytes unchanged into one string, using binary mode and a string stream.
 */
#include "io/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_error.h"

namespace modhost {

std::string ReadTextFile(const std::string& path) {
  std::error_code failed;
  // Tested first because Linux lets a folder be opened for reading and fails only at the read.
  // With the error_code form a missing path does not throw here but goes on to the open below.
  if (std::filesystem::is_directory(path, failed))
    throw CliError(path + ": is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CliError(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw CliError(path + ": cannot read: " + std::strerror(errno));
  return bytes.str();
}

}  // namespace modhost
