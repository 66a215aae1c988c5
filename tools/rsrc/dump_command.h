// rsrc dump FILE.rsrc
#pragma once

#include <string>

// The source form of the resource file at path, as JSON text; throws SourceError when the file
// cannot be read or is damaged.
std::string DumpResourceFile(const std::string& path);
