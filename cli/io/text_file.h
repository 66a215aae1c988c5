// Whole files read into memory, with one clear error when they cannot be.
#pragma once

#include <string>

namespace modhost {

// The bytes of the file. Throws CliError naming the file and the system's reason.
std::string ReadTextFile(const std::string& path);

}  // namespace modhost
