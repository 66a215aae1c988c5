/*
 * Converts resource data to and from the JSON forms used in sources, and lists those forms in a
 * table. An entry joins a form's key and resource type to a function that compiles the JSON value
 * and one that shows data as JSON. Compiling throws SourceError on a wrong value, while showing
 * may answer nothing when the form cannot represent the data exactly.
 */
#include "content_forms.h"

#include <stdexcept>
#include <string>

#include "dialog_forms.h"
#include "hex.h"
#include "source_error.h"
#include "toolbox/dialog_resources.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

namespace {

// "strings": the items of a STR#, as UTF-8 text.
std::vector<uint8_t> CompileStrings(const nlohmann::json& value) {
  if (!value.is_array()) throw SourceError("\"strings\" must be an array of texts");
  std::vector<std::string> items;
  for (size_t i = 0; i < value.size(); ++i) {
    const std::string item = "item " + std::to_string(i + 1);
    if (!value[i].is_string()) throw SourceError(item + " must be a text");
    try {
      // Converted one by one so that an error can name the item, counted from 1.
      items.push_back(Utf8ToMacRoman(value[i].get<std::string>()));
    } catch (const std::invalid_argument& error) {
      throw SourceError(item + ": " + error.what());
    }
    // Measured after conversion, because a character such as é takes two bytes in UTF-8 but one in
    // MacRoman.
    if (items.back().size() > 255) {
      throw SourceError(item + " is " + std::to_string(items.back().size()) +
                        " bytes in MacRoman; at most 255 fit");
    }
  }
  // EncodeStringList has the same limits, but testing them here reports them as a SourceError.
  if (items.size() > 0xFFFF) throw SourceError("a STR# holds at most 65535 items");
  return EncodeStringList(items);
}

// Gives nothing unless encoding the items again yields exactly the same data, so showing and then
// compiling loses no bytes.
std::optional<nlohmann::ordered_json> ShowStrings(const std::vector<uint8_t>& data) {
  std::vector<std::string> items;
  try {
    items = DecodeStringList(data);
  } catch (const ResourceFormatError&) {
    return std::nullopt;
  }
  if (EncodeStringList(items) != data) return std::nullopt;  // bytes beyond the last item
  auto texts = nlohmann::ordered_json::array();
  for (const std::string& item : items) texts.push_back(MacRomanToUtf8(item));
  return texts;
}

// "bytes": any data, as hex digits.
std::vector<uint8_t> CompileBytes(const nlohmann::json& value) {
  if (!value.is_string()) throw SourceError("\"bytes\" must be a text of hex digits");
  return WithContext("\"bytes\"", [&] { return FromHex(value.get<std::string>()); });
}

// Never declines, as any data can be written in hex.
std::optional<nlohmann::ordered_json> ShowBytes(const std::vector<uint8_t>& data) {
  return ToHex(data);
}

// Type 0 stands beside "bytes", the one form that is not tied to a resource type.
const ContentForm kForms[] = {
    {"strings", kStringListType, CompileStrings, ShowStrings},
    {"dialog", kDialogType, CompileDialog, ShowDialog},
    {"items", kItemListType, CompileItems, ShowItems},
    {"control", kControlType, CompileControl, ShowControl},
    {"menu", kMenuType, CompileMenu, ShowMenu},
    {"bytes", 0, CompileBytes, ShowBytes},
};

}  // namespace

// The span refers to a static table, so it stays valid for the whole run.
std::span<const ContentForm> ContentForms() {
  return kForms;
}
