// rsrc compile OUT.rsrc SOURCE.json [SOURCE.json ...]
#pragma once

#include <string>
#include <vector>

// Compiles the sources into one resource file at out; throws SourceError, leaving out as it
// was, when any source is wrong.
void CompileResourceFile(const std::string& out, const std::vector<std::string>& sources);
