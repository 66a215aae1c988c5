/*
 * Converts resources between JSON source text and Resource values, in both directions. Reading
 * parses the text, checks its top level, then fills one Resource per array entry; writing walks
 * the resources and builds the same layout. Both directions take the content keys from the
 * ContentForms() table, through its compile and show functions. Reading stops at the first
 * problem, and each layer that the SourceError passes through puts its own location in front.
 */
#include "resource_source.h"

#include <stdexcept>

#include "content_forms.h"
#include "json_fields.h"
#include "source_error.h"
#include "toolbox/text.h"

namespace {

using nlohmann::json;

std::string FormKeys() {
  std::string keys;
  for (const ContentForm& form : ContentForms()) {
    keys += (keys.empty() ? "\"" : ", \"") + std::string(form.key) + "\"";
  }
  return keys;
}

// Returns null for a key that is no content form, which ParseResource then reports as unknown. The
// pointer refers to an element of ContentForms(), so that table must outlive its use.
const ContentForm* FindForm(std::string_view key) {
  for (const ContentForm& form : ContentForms()) {
    if (form.key == key) return &form;
  }
  return nullptr;
}

// Fills resource from entry. label names the resource in messages; it gains the type and ID
// as soon as they are known.
void ParseResource(const json& entry, Resource& resource, std::string& label) {
  if (!entry.is_object()) throw SourceError("must be an object");
  if (!entry.contains("type")) throw SourceError("\"type\" is missing");
  if (!entry.contains("id")) throw SourceError("\"id\" is missing");
  // The length is checked after conversion, so it counts MacRoman bytes; an accented letter is two
  // bytes in UTF-8 but one here.
  const std::string type = MacRomanText(entry["type"], "type");
  if (type.size() != 4) {
    throw SourceError("\"type\" must be four characters, not \"" +
                      entry["type"].get<std::string>() + "\"");
  }
  // The first character lands in the highest byte: "STR#" gives 0x53545223. Without the uint8_t
  // casts, a byte of 0x80 or more could sign-extend and overwrite the other characters.
  resource.type = OSType(uint8_t(type[0])) << 24 | OSType(uint8_t(type[1])) << 16 |
                  OSType(uint8_t(type[2])) << 8 | OSType(uint8_t(type[3]));
  resource.id = int16_t(Integer(entry["id"], "id", INT16_MIN, INT16_MAX));
  label += " (" + ResourceLabel(resource) + ")";

  const ContentForm* content = nullptr;
  // Type and ID are read before this loop because items() follows the order of the JSON object,
  // not of the checks, and a content form may depend on the type.
  for (const auto& [key, value] : entry.items()) {
    if (key == "type" || key == "id") continue;
    if (key == "name") {
      resource.hasName = true;
      resource.name = MacRomanText(value, "name");
      if (resource.name.size() > 255) throw SourceError("\"name\" is over 255 bytes in MacRoman");
    } else if (key == "attributes") {
      resource.attributes = uint8_t(Integer(value, "attributes", 0, 255));
    } else if (const ContentForm* form = FindForm(key)) {
      if (content) {
        throw SourceError("has two contents, \"" + std::string(content->key) + "\" and \"" + key +
                          "\"; give one");
      }
      // An onlyType of 0 marks a form that fits every type.
      if (form->onlyType != 0 && form->onlyType != resource.type) {
        throw SourceError("\"" + key + "\" is a content form for " + TypeText(form->onlyType) +
                          " resources only; give \"bytes\"");
      }
      content = form;
      resource.data = form->compile(value);
    } else {
      throw SourceError("unknown key \"" + key + "\"; a resource has \"type\", \"id\", " +
                        "an optional \"name\" and \"attributes\", and one content: " + FormKeys());
    }
  }
  if (!content) throw SourceError("has no content; give one of " + FormKeys());
}

}  // namespace

std::string TypeText(OSType type) {
  std::string bytes;
  // Takes the highest byte first, undoing the packing in ParseResource; the cast to char keeps
  // just the low eight bits of each shift.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += char(type >> shift);
  return MacRomanToUtf8(bytes);
}

std::string ResourceLabel(const Resource& resource) {
  return TypeText(resource.type) + " " + std::to_string(resource.id);
}

std::vector<SourceResource> ParseResourceSource(const std::string& path, std::string_view text) {
  return WithContext(path, [&] {
    json source;
    try {
      source = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& error) {  // a syntax error, or a number beyond a double
      const std::string what = error.what();
      // Drops the library's bracketed exception tag and the space after it, leaving the readable
      // part.
      throw SourceError("not valid JSON: " + what.substr(what.find(']') + 2));
    }
    // The order matters: indexing a non-object throws a json exception outside the try above, and
    // indexing a missing key would insert a null.
    if (!source.is_object() || !source.contains("resources") || !source["resources"].is_array()) {
      throw SourceError("a resource source is an object with a \"resources\" array");
    }
    for (const auto& [key, value] : source.items()) {
      if (key != "resources") throw SourceError("unknown top-level key \"" + key + "\"");
    }
    std::vector<SourceResource> resources;
    const json& entries = source["resources"];
    for (size_t i = 0; i < entries.size(); ++i) {
      SourceResource parsed;
      // Declared outside the try so that the handler sees whatever ParseResource has appended by
      // the time it throws. Numbering starts at 1.
      std::string label = "resource " + std::to_string(i + 1);
      try {
        ParseResource(entries[i], parsed.resource, label);
      } catch (const SourceError& error) {
        throw SourceError(label + ": " + error.what());
      }
      parsed.origin = path + ": " + label;
      resources.push_back(std::move(parsed));
    }
    return resources;
  });
}

nlohmann::ordered_json ResourceSourceOf(const std::vector<Resource>& resources) {
  auto entries = nlohmann::ordered_json::array();
  for (const Resource& resource : resources) {
    nlohmann::ordered_json entry;
    entry["type"] = TypeText(resource.type);
    entry["id"] = resource.id;
    // Tests hasName rather than the text, so an empty name stays distinct from no name.
    if (resource.hasName) entry["name"] = MacRomanToUtf8(resource.name);
    if (resource.attributes != 0) entry["attributes"] = resource.attributes;
    // The first applicable form whose show yields a value wins, so the table's order sets the
    // preference.
    for (const ContentForm& form : ContentForms()) {
      if (form.onlyType != 0 && form.onlyType != resource.type) continue;
      if (auto shown = form.show(resource.data)) {
        entry[std::string(form.key)] = *shown;
        break;
      }
    }
    entries.push_back(std::move(entry));
  }
  return {{"resources", entries}};
}
