// rsrc items OUT.h SOURCE.json [SOURCE.json ...]
#pragma once

#include <string>
#include <vector>

// Writes a C++ header with the numbers of the named items of every item list in the sources:
// one namespace per list, named after the list, with kItemCount and a constant k<Name> per
// named item. Throws SourceError, leaving out as it was, when any source is wrong.
void WriteItemHeader(const std::string& out, const std::vector<std::string>& sources);
