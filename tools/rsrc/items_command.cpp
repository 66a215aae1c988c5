#include "items_command.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "file_io.h"
#include "resource_source.h"
#include "source_error.h"

namespace {

using nlohmann::json;

constexpr char kPreamble[] =
    "// The item numbers of the module's dialogs, written by rsrc items from the resource\n"
    "// sources. Do not edit: change the sources.\n"
    "#pragma once\n"
    "\n"
    "#include <cstdint>\n"
    "\n"
    "namespace dialog_items {\n";

// "RMS window length" -> "rms_window_length".
std::string NamespaceOf(const std::string& name) {
  std::string result;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      result += char(std::tolower(static_cast<unsigned char>(c)));
    } else if (!result.empty() && result.back() != '_') {
      result += '_';
    }
  }
  while (!result.empty() && result.back() == '_') result.pop_back();
  if (result.empty() || !std::isalpha(static_cast<unsigned char>(result[0]))) {
    throw SourceError("its name \"" + name + "\" must begin with a letter to name its items");
  }
  return result;
}

// The constants of one item list, or nothing when none of its items has a name.
std::string ListConstants(const json& entry, std::set<std::string>& namespaces) {
  const json& items = entry["items"];
  std::string constants;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].contains("name")) continue;
    constants += "constexpr int16_t k" + items[i]["name"].get<std::string>() + " = " +
                 std::to_string(i + 1) + ";\n";
  }
  if (constants.empty()) return {};
  if (!entry.contains("name")) throw SourceError("has named items but no name of its own");
  const std::string name = entry["name"].get<std::string>();
  const std::string space = NamespaceOf(name);
  if (!namespaces.insert(space).second) {
    throw SourceError("its items would be named dialog_items::" + space +
                      ", as those of an earlier list");
  }
  return "\n// DITL " + std::to_string(entry["id"].get<int>()) + ", \"" + name + "\"\n" +
         "namespace " + space + " {\n" +
         "constexpr int16_t kItemCount = " + std::to_string(items.size()) + ";\n" + constants +
         "}  // namespace " + space + "\n";
}

}  // namespace

void WriteItemHeader(const std::string& out, const std::vector<std::string>& sources) {
  std::string header = kPreamble;
  std::set<std::string> namespaces;
  for (const std::string& path : sources) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Every resource is checked as compile checks it; the names are read after that.
    ParseResourceSource(path, text);
    const json entries = json::parse(text, nullptr, true, /*ignore_comments=*/true)["resources"];
    for (size_t i = 0; i < entries.size(); ++i) {
      const json& entry = entries[i];
      if (entry["type"] != "DITL" || !entry.contains("items")) continue;
      try {
        header += ListConstants(entry, namespaces);
      } catch (const SourceError& error) {
        throw SourceError(path + ": resource " + std::to_string(i + 1) + " (DITL " +
                          std::to_string(entry["id"].get<int>()) + "): " + error.what());
      }
    }
  }
  header += "\n}  // namespace dialog_items\n";
  WriteFileAtomically(out, std::vector<uint8_t>(header.begin(), header.end()));
}
