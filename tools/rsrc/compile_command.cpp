/*
 * Reads JSON sources in the given order, gathers their resources into one list and encodes that
 * list as a single file. An ID may occur once per type across all the sources, and the output is
 * written only after everything has been parsed and encoded.
 */
#include "compile_command.h"

#include <map>
#include <string_view>

#include "file_io.h"
#include "resource_source.h"
#include "source_error.h"

void CompileResourceFile(const std::string& out, const std::vector<std::string>& sources) {
  std::vector<Resource> resources;
  std::map<std::pair<OSType, int16_t>, std::string> origins;
  for (const std::string& path : sources) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The text is a view of bytes, which must therefore outlive the parsing.
    for (SourceResource& parsed : ParseResourceSource(path, text)) {
      const Resource& resource = parsed.resource;
      // When the pair is already present, earlier points to the first entry, whose origin
      // completes the message.
      auto [earlier, added] = origins.emplace(std::pair{resource.type, resource.id}, parsed.origin);
      if (!added) {
        throw SourceError(parsed.origin + ": " + ResourceLabel(resource) + " is given twice; " +
                          "first in " + earlier->second);
      }
      resources.push_back(std::move(parsed.resource));
    }
  }
  std::vector<uint8_t> file;
  try {
    file = EncodeResourceFile(resources);
  } catch (const ResourceFormatError& error) {
    throw SourceError(out + ": " + error.what());
  }
  WriteFileAtomically(out, file);
}
