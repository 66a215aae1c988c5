// Reading the values of resource sources: objects whose keys are each read once, integers in a
// range, booleans, MacRoman texts and rectangles. Every failure is a SourceError that names
// the key and what it must be.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "abi/types.h"

// The keys of one JSON object. Finish() refuses keys that were never asked for.
class Fields {
 public:
  // Throws SourceError "what must be an object" for anything else.
  Fields(const nlohmann::json& value, std::string what);

  // Throws SourceError when the key is missing (callers add where).
  const nlohmann::json& Required(const std::string& key);
  // Null when the key is missing.
  const nlohmann::json* Optional(const std::string& key);
  // Throws SourceError naming the first key that was not asked for, and the allowed ones.
  void Finish() const;

 private:
  const nlohmann::json& object_;
  std::string what_;
  std::vector<std::string> asked_;
};

// Values of keys that may be left out, with the value that stands for them then.
bool OptionalBoolean(Fields& fields, const std::string& key, bool otherwise);
int16_t OptionalShort(Fields& fields, const std::string& key, int16_t otherwise);
int32_t OptionalLong(Fields& fields, const std::string& key, int32_t otherwise);

int64_t Integer(const nlohmann::json& value, const std::string& key, int64_t low, int64_t high);
int16_t Short(const nlohmann::json& value, const std::string& key);
bool Boolean(const nlohmann::json& value, const std::string& key);
// The MacRoman bytes of a text.
std::string MacRomanText(const nlohmann::json& value, const std::string& key);
// As MacRomanText, at most 255 bytes long.
std::string ShortText(const nlohmann::json& value, const std::string& key);
// [top, left, bottom, right], each a signed 16-bit integer.
Rect RectOf(const nlohmann::json& value, const std::string& key);
nlohmann::ordered_json RectJson(const Rect& rect);
// UTF-8 of MacRoman bytes, for showing texts.
std::string ShownText(const std::string& macRoman);
