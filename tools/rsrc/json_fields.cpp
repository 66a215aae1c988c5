/*
 * Checks JSON values and converts them to the types the resource templates hold. A Fields object
 * notes each key that Required or Optional is asked for, and Finish then refuses the object's
 * other keys, so callers must ask for all the keys they know before calling it. The value readers
 * build on one another: the integer readers end in Integer, and ShortText adds a length limit to
 * MacRomanText.
 */
#include "json_fields.h"

#include <algorithm>
#include <stdexcept>

#include "source_error.h"
#include "toolbox/text.h"

using nlohmann::json;

// Only a reference to the object is kept, so the JSON value must outlive the Fields. The message
// uses what_ because what has been moved from.
Fields::Fields(const json& value, std::string what) : object_(value), what_(std::move(what)) {
  if (!value.is_object()) throw SourceError(what_ + " must be an object");
}

const json& Fields::Required(const std::string& key) {
  const json* value = Optional(key);
  if (!value) throw SourceError("\"" + key + "\" is missing");
  return *value;
}

const json* Fields::Optional(const std::string& key) {
  // The key is noted even when it is absent, so that Finish can list it among the allowed ones.
  asked_.push_back(key);
  auto found = object_.find(key);
  return found == object_.end() ? nullptr : &*found;
}

void Fields::Finish() const {
  for (const auto& [key, value] : object_.items()) {
    if (std::find(asked_.begin(), asked_.end(), key) != asked_.end()) continue;
    std::string allowed;
    for (const std::string& known : asked_) {
      allowed += (allowed.empty() ? "\"" : ", \"") + known + "\"";
    }
    throw SourceError(what_ + ": unknown key \"" + key + "\"; the keys here are " + allowed);
  }
}

int64_t Integer(const json& value, const std::string& key, int64_t low, int64_t high) {
  const std::string range = " from " + std::to_string(low) + " to " + std::to_string(high);
  // The test goes by how the number is written: 3.0 is a floating-point value and is refused.
  if (!value.is_number_integer()) throw SourceError("\"" + key + "\" must be an integer" + range);
  // Unsigned values are compared as unsigned, since one above INT64_MAX would turn negative as
  // int64_t and could pass. This branch checks only the upper bound, so low must be 0 or less and
  // high must not be negative.
  const bool inRange = value.is_number_unsigned()
                           ? value.get<uint64_t>() <= uint64_t(high)
                           : value.get<int64_t>() >= low && value.get<int64_t>() <= high;
  if (!inRange) {
    throw SourceError("\"" + key + "\" is " + value.dump() + ", outside the range" + range);
  }
  return value.get<int64_t>();
}

int16_t Short(const json& value, const std::string& key) {
  return int16_t(Integer(value, key, INT16_MIN, INT16_MAX));
}

bool Boolean(const json& value, const std::string& key) {
  if (!value.is_boolean()) throw SourceError("\"" + key + "\" must be true or false");
  return value.get<bool>();
}

std::string MacRomanText(const json& value, const std::string& key) {
  if (!value.is_string()) throw SourceError("\"" + key + "\" must be a text");
  try {
    return Utf8ToMacRoman(value.get<std::string>());
  } catch (const std::invalid_argument& error) {
    throw SourceError("\"" + key + "\": " + error.what());
  }
}

std::string ShortText(const json& value, const std::string& key) {
  std::string text = MacRomanText(value, key);
  // The limit counts MacRoman bytes, not UTF-8 ones: 200 letters "é" take 400 bytes in the source
  // but 200 here, and fit.
  if (text.size() > 255) {
    throw SourceError("\"" + key + "\" is " + std::to_string(text.size()) +
                      " bytes in MacRoman; at most 255 fit");
  }
  return text;
}

Rect RectOf(const json& value, const std::string& key) {
  if (!value.is_array() || value.size() != 4) {
    throw SourceError("\"" + key + "\" must be [top, left, bottom, right]");
  }
  // Braced initializers are evaluated from left to right, so with several bad numbers the first
  // one is reported.
  return {Short(value[0], key + " top"), Short(value[1], key + " left"),
          Short(value[2], key + " bottom"), Short(value[3], key + " right")};
}

nlohmann::ordered_json RectJson(const Rect& rect) {
  // Four numbers in braces make a JSON array, in the order RectOf reads.
  return {rect.top, rect.left, rect.bottom, rect.right};
}

std::string ShownText(const std::string& macRoman) {
  return MacRomanToUtf8(macRoman);
}

bool OptionalBoolean(Fields& fields, const std::string& key, bool otherwise) {
  const json* value = fields.Optional(key);
  // The default stands only for a missing key. A null is a present value and fails the type check.
  return value ? Boolean(*value, key) : otherwise;
}

int16_t OptionalShort(Fields& fields, const std::string& key, int16_t otherwise) {
  const json* value = fields.Optional(key);
  return value ? Short(*value, key) : otherwise;
}

int32_t OptionalLong(Fields& fields, const std::string& key, int32_t otherwise) {
  const json* value = fields.Optional(key);
  return value ? int32_t(Integer(*value, key, INT32_MIN, INT32_MAX)) : otherwise;
}
