// The two halves that every dialog resource form shares: encoding a template with the format's
// own complaints turned into SourceErrors, and showing data only when they decode and encode
// back to exactly the same bytes.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <vector>

#include "source_error.h"
#include "toolbox/resource_file.h"

template <typename Template>
std::vector<uint8_t> EncodeForm(const Template& value,
                                std::vector<uint8_t> (*encode)(const Template&)) {
  try {
    return encode(value);
  } catch (const ResourceFormatError& error) {
    throw SourceError(error.what());
  }
}

template <typename Template, typename Show>
std::optional<nlohmann::ordered_json> ShowForm(const std::vector<uint8_t>& data,
                                               Template (*decode)(std::span<const uint8_t>),
                                               std::vector<uint8_t> (*encode)(const Template&),
                                               Show&& show) {
  Template decoded;
  try {
    decoded = decode(data);
    if (encode(decoded) != data) return std::nullopt;
  } catch (const ResourceFormatError&) {
    return std::nullopt;
  }
  return show(decoded);
}
