// The content forms of a resource source: each source key that can hold a resource's content,
// how it compiles to the resource's data, and how data are shown in it again.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "abi/types.h"

struct ContentForm {
  std::string_view key;
  OSType onlyType;  // the one resource type the form is for, or 0 for every type
  // Throws SourceError naming what is wrong with the value.
  std::vector<uint8_t> (*compile)(const nlohmann::json& value);
  // The value that compiles back to exactly these data, or nothing when there is none.
  std::optional<nlohmann::ordered_json> (*show)(const std::vector<uint8_t>& data);
};

// Forms for one type come before the forms for every type; dump uses the first that fits.
std::span<const ContentForm> ContentForms();
