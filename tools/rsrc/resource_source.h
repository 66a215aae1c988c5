// Resource sources: JSON text (UTF-8) with a "resources" array, each resource an object with
// "type" (four characters), "id" (-32768 to 32767), an optional "name", optional "attributes"
// (0 to 255) and exactly one content key (see content_forms.h). Comments (// and /* */) are
// allowed. Texts are converted to MacRoman.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/resource_file.h"

struct SourceResource {
  Resource resource;
  std::string origin;  // "PATH: resource 2 (STR# 3900)", for messages
};

// The resources of one source, in order. Throws SourceError "PATH: resource N (TYPE ID): ...".
std::vector<SourceResource> ParseResourceSource(const std::string& path, std::string_view text);

// The source form of resources; compiling it gives the same resources.
nlohmann::ordered_json ResourceSourceOf(const std::vector<Resource>& resources);

// "STR#", in UTF-8.
std::string TypeText(OSType type);

// "STR# 3900", in UTF-8.
std::string ResourceLabel(const Resource& resource);
