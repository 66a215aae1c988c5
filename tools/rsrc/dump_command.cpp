/*
 * Turns a resource file into indented JSON source by reading its bytes, decoding them into
 * resources and serializing their source form.
 */
#include "dump_command.h"

#include "file_io.h"
#include "resource_source.h"
#include "source_error.h"

std::string DumpResourceFile(const std::string& path) {
  std::vector<Resource> resources;
  try {
    resources = DecodeResourceFile(ReadWholeFile(path));
  } catch (const ResourceFormatError& error) {
    throw SourceError(path + ": not a valid resource file: " + error.what());
  }
  return ResourceSourceOf(resources).dump(2) + "\n";
}
