// The resource file reader fed arbitrary bytes: a file is decoded or refused with
// ResourceFormatError, never read outside its bytes. A decoded file encodes again to the same
// resources, and so does its dump through the resource source form; the contents that the
// toolbox decodes (string lists, dialogs, item lists, controls, menus) are decoded or refused
// the same way, and what is decoded encodes to what decodes to it again.
#include <cstdlib>
#include <string>

#include "resource_equality.h"
#include "resource_source.h"
#include "source_error.h"
#include "toolbox/dialog_resources.h"

namespace {

// Decoding the encoding of what was decoded gives the same encoding.
template <class Decode, class Encode>
void CheckContent(const std::vector<uint8_t>& data, Decode decode, Encode encode) {
  try {
    const auto decoded = decode(std::span<const uint8_t>(data));
    const std::vector<uint8_t> encoded = encode(decoded);
    if (encode(decode(std::span<const uint8_t>(encoded))) != encoded) std::abort();
  } catch (const ResourceFormatError&) {
  }
}

void CheckContents(const Resource& resource) {
  switch (resource.type) {
    case kStringListType:
      CheckContent(
          resource.data,
          [](std::span<const uint8_t> data) {
            return DecodeStringList(std::vector<uint8_t>(data.begin(), data.end()));
          },
          [](const std::vector<std::string>& items) { return EncodeStringList(items); });
      break;
    case kDialogType:
      CheckContent(resource.data, DecodeDialogTemplate, EncodeDialogTemplate);
      break;
    case kItemListType:
      CheckContent(resource.data, DecodeItemList, EncodeItemList);
      break;
    case kControlType:
      CheckContent(resource.data, DecodeControlTemplate, EncodeControlTemplate);
      break;
    case kMenuType:
      CheckContent(resource.data, DecodeMenuTemplate, EncodeMenuTemplate);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Resource> resources;
  try {
    resources = DecodeResourceFile(std::vector<uint8_t>(data, data + size));
  } catch (const ResourceFormatError&) {
    return 0;
  }
  for (const Resource& resource : resources) CheckContents(resource);
  if (!SameResources(DecodeResourceFile(EncodeResourceFile(resources)), resources)) std::abort();

  const std::string dump = ResourceSourceOf(resources).dump(2);
  std::vector<Resource> parsed;
  for (SourceResource& source : ParseResourceSource("dump.json", dump)) {
    parsed.push_back(std::move(source.resource));
  }
  if (!SameResources(parsed, resources)) std::abort();
  return 0;
}
