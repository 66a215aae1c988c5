// One file per fuzzer process that holds the current input, for readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to a file with the given extension (".edf") in a folder of the process's
// own, made at the first call, and answers its path.
const std::string& WriteScratchFile(const uint8_t* data, size_t size, const std::string& extension);
