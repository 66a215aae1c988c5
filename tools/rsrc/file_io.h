// Whole-file reads and all-or-nothing writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; throws SourceError "PATH: cannot read: reason".
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Writes bytes to a temporary file beside path and renames it over path, so that path holds
// either its old contents or all of the new ones. Throws SourceError "PATH: ..." on failure.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
