// Whether two lists of resources hold the same resources, field by field, in any order (a file
// keeps resources grouped by type), for the round trips of the resource fuzzers.
#pragma once

#include <algorithm>
#include <vector>

#include "toolbox/resource_file.h"

inline bool SameResources(std::vector<Resource> a, std::vector<Resource> b) {
  const auto byKey = [](const Resource& x, const Resource& y) {
    return x.type != y.type ? x.type < y.type : x.id < y.id;
  };
  std::sort(a.begin(), a.end(), byKey);
  std::sort(b.begin(), b.end(), byKey);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].id != b[i].id || a[i].hasName != b[i].hasName ||
        a[i].name != b[i].name || a[i].attributes != b[i].attributes || a[i].data != b[i].data) {
      return false;
    }
  }
  return true;
}
