// The resource source compiler fed arbitrary bytes as a source: it compiles the resources or
// refuses the source with SourceError. What it compiles goes into a resource file (or is
// refused as too large for one, as the compiler says) that decodes to the same resources, and
// whose dump compiles to them again.
#include <cstdlib>
#include <string_view>

#include "resource_equality.h"
#include "resource_source.h"
#include "source_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Resource> resources;
  try {
    for (SourceResource& source : ParseResourceSource(
             "fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size))) {
      resources.push_back(std::move(source.resource));
    }
  } catch (const SourceError&) {
    return 0;
  }
  std::vector<uint8_t> file;
  try {
    file = EncodeResourceFile(resources);
  } catch (const ResourceFormatError&) {
    return 0;
  }
  const std::vector<Resource> decoded = DecodeResourceFile(file);
  if (!SameResources(decoded, resources)) std::abort();
  std::vector<Resource> again;
  for (SourceResource& source :
       ParseResourceSource("dump.json", ResourceSourceOf(decoded).dump(2))) {
    again.push_back(std::move(source.resource));
  }
  if (!SameResources(again, resources)) std::abort();
  return 0;
}
