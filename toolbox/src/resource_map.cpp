// Decoding and encoding of whole resource files: header, data area, map, type list,
// reference lists and name list.
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "byte_reader.h"
#include "resource_map_layout.h"
#include "toolbox/resource_file.h"

namespace {

// Data start after a 256-byte header area (16 bytes used, the rest reserved as zero), as
// classic tools write it.
constexpr uint32_t kDataAreaStart = 256;
constexpr uint32_t kMaxDataOffset = 0xFFFFFF;  // data offsets are 24 bits

// "STR#" for a printable code, its hexadecimal value otherwise.
std::string TypeText(OSType type) {
  // Walks the four bytes from the highest down; a single unprintable byte abandons the text
  // collected so far and shows the whole code in hexadecimal. 0x53545223 gives "STR#", while
  // 0x00000001 gives "0x00000001".
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char(type >> shift);
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
    if (c < 0x20 || c > 0x7E) {
      // Two characters of prefix, eight digits and the terminating zero make 11.
      char hex[11];
      std::snprintf(hex, sizeof hex, "0x%08X", unsigned(type));
      return hex;
    }
    text += c;
  }
  return text;
}

std::string ResourceText(OSType type, int16_t id) {
  return TypeText(type) + " " + std::to_string(id);
}

std::string ToString(std::span<const uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// Appends the resources of one type entry to out, in list order. The caller passes the same seen
// set for every type, and the two list starts are offsets within the map, to which the entry's own
// offsets are added.
void DecodeReferences(const ByteReader& map, const ByteReader& data, uint64_t typeListStart,
                      uint64_t nameListStart, const TypeListEntry& entry,
                      std::set<std::pair<OSType, int16_t>>& seen, std::vector<Resource>& out) {
  const OSType type = entry.type.get();
  // Widened before adding one, so a stored 0xFFFF means 65536 resources and does not wrap to zero.
  // Unlike the type list, a reference list has no way to say it is empty.
  const uint64_t count = uint64_t(entry.countMinusOne.get()) + 1;
  const uint64_t listStart = typeListStart + entry.referenceListOffset.get();
  const std::string listName = "the reference list of type " + TypeText(type);
  // The returned bytes are not used; the request covers the full extent of the list before any
  // single entry is read.
  map.Bytes(listStart, count * sizeof(ReferenceListEntry), listName);

  for (uint64_t i = 0; i < count; ++i) {
    auto ref = map.Read<ReferenceListEntry>(listStart + i * sizeof(ReferenceListEntry), listName);
    Resource resource;
    resource.type = type;
    resource.id = int16_t(ref.id.get());
    resource.attributes = ref.attributes;
    const std::string name = ResourceText(type, resource.id);
    // The second member of the result is false when the pair was already in the set, so a type and
    // ID pair can occur once in the whole file.
    if (!seen.emplace(type, resource.id).second) {
      throw ResourceFormatError("resource " + name + " appears twice in the map");
    }

    // The offset leads to a 4-byte length, and the content follows it. With offset 0 and length 5,
    // the content takes bytes 4 to 8 of the data area.
    const uint64_t dataAt = ref.dataOffset.get();
    auto length = data.Read<ResourceDataHeader>(dataAt, "the length of " + name).length.get();
    auto content = data.Bytes(dataAt + sizeof(ResourceDataHeader), length, "the data of " + name);
    resource.data.assign(content.begin(), content.end());

    // A name of length zero still sets hasName, which keeps an empty name distinct from no name
    // when the resource is encoded again.
    if (ref.nameOffset.get() != kNoName) {
      const uint64_t nameAt = nameListStart + ref.nameOffset.get();
      auto nameLength = map.Read<NameHeader>(nameAt, "the name of " + name).length;
      resource.hasName = true;
      resource.name =
          ToString(map.Bytes(nameAt + sizeof(NameHeader), nameLength, "the name of " + name));
    }
    out.push_back(std::move(resource));
  }
}

}  // namespace

// Cuts the file into a data area and a map, then walks the type list and lets DecodeReferences
// collect the resources of each entry. The result follows the order of the type list and, within a
// type, of its reference list.
std::vector<Resource> DecodeResourceFile(const std::vector<uint8_t>& bytes) {
  const ByteReader file(bytes, "the file");
  // Tested before the header is read so that a short file gets a message stating its actual size.
  if (bytes.size() < sizeof(ResourceFileHeader)) {
    throw ResourceFormatError("the file is " + std::to_string(bytes.size()) +
                              " bytes long, shorter than the 16-byte resource file header");
  }
  const auto header = file.Read<ResourceFileHeader>(0, "the file header");
  // The data area and the map each get their own reader, so the offsets stored in the file can be
  // used as they are, and a position is measured against its own area instead of the whole file.
  const ByteReader data(
      file.Bytes(header.dataOffset.get(), header.dataLength.get(), "the data area"),
      "the data area");
  const ByteReader map(file.Bytes(header.mapOffset.get(), header.mapLength.get(), "the map"),
                       "the map");

  const auto mapHeader = map.Read<ResourceMapHeader>(0, "the map header");
  const uint64_t typeListStart = mapHeader.typeListOffset.get();
  const uint64_t nameListStart = mapHeader.nameListOffset.get();
  // An offset equal to the map size is accepted: it is what a map without names has, its empty
  // name list starting right at the end.
  if (nameListStart > map.size()) {
    throw ResourceFormatError("the name list offset " + std::to_string(nameListStart) +
                              " lies outside the map of " + std::to_string(map.size()) + " bytes");
  }
  // 0xFFFF announces an empty type list.
  const uint64_t typeCount =
      (uint64_t(map.Read<TypeListHeader>(typeListStart, "the type list").countMinusOne.get()) + 1) &
      0xFFFF;
  const uint64_t entriesStart = typeListStart + sizeof(TypeListHeader);
  // As with the reference lists, this asks for all the entries at once and drops the result.
  map.Bytes(entriesStart, typeCount * sizeof(TypeListEntry),
            "the type list of " + std::to_string(typeCount) + " types");

  std::vector<Resource> resources;
  std::set<OSType> types;
  // Lives outside the loop because it is shared by the calls for all types.
  std::set<std::pair<OSType, int16_t>> seen;
  for (uint64_t i = 0; i < typeCount; ++i) {
    auto entry = map.Read<TypeListEntry>(entriesStart + i * sizeof(TypeListEntry), "the type list");
    // A type split over two entries is refused here even if the IDs in them differ, a case that
    // the set of type and ID pairs would let through.
    if (!types.insert(entry.type.get()).second) {
      throw ResourceFormatError("type " + TypeText(entry.type.get()) +
                                " appears twice in the type list");
    }
    DecodeReferences(map, data, typeListStart, nameListStart, entry, seen, resources);
  }
  return resources;
}

namespace {

// Copies the record's bytes in memory straight to the output. This gives the file format because
// the layout records consist of big-endian fields and single bytes, with their sizes asserted to
// leave no padding.
template <typename Record>
void Append(std::vector<uint8_t>& out, const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), bytes, bytes + sizeof(Record));
}

void AppendBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The limit is 0xFFFE, not 0xFFFF, because 0xFFFF as a name offset means that there is no name.
// 65534 passes and 65535 throws.
uint16_t Offset16(uint64_t offset, const std::string& what) {
  if (offset > 0xFFFE) throw ResourceFormatError(what + " does not fit in the 64 KB map");
  return uint16_t(offset);
}

// Types in the order they first appear, each with its resources in the given order.
struct TypeGroups {
  std::vector<OSType> order;
  // The pointers lead into the vector given to GroupByType, which must stay alive and unchanged
  // while the groups are in use.
  std::map<OSType, std::vector<const Resource*>> byType;
};

// Also checks what the later steps rely on: unique type and ID pairs, and names whose length fits
// in one byte.
TypeGroups GroupByType(const std::vector<Resource>& resources) {
  TypeGroups groups;
  std::set<std::pair<OSType, int16_t>> seen;
  for (const Resource& resource : resources) {
    if (!seen.emplace(resource.type, resource.id).second) {
      throw ResourceFormatError("resource " + ResourceText(resource.type, resource.id) +
                                " is given twice");
    }
    if (resource.name.size() > 255) {
      throw ResourceFormatError("the name of " + ResourceText(resource.type, resource.id) +
                                " is longer than 255 bytes");
    }
    auto& group = groups.byType[resource.type];
    // An empty group has just been created by the lookup above, so this is the first resource of
    // its type.
    if (group.empty()) groups.order.push_back(resource.type);
    group.push_back(&resource);
  }
  return groups;
}

// The data area and the parts of the map that list the resources.
struct MapSections {
  // While the sections are being built, the current size of a section is the offset of whatever is
  // appended to it next.
  std::vector<uint8_t> dataArea;
  std::vector<uint8_t> nameList;
  std::vector<uint8_t> referenceLists;
  std::vector<uint8_t> typeList;
};

// One resource's reference entry, its name and its data.
void AppendResource(MapSections& sections, OSType type, const Resource& resource) {
  const std::string name = ResourceText(type, resource.id);
  // Only the start of the data has to be within 24 bits; the last resource may run past that
  // point.
  if (sections.dataArea.size() > kMaxDataOffset) {
    throw ResourceFormatError("the data of " + name + " would start beyond the 16 MB that " +
                              "24-bit data offsets reach");
  }
  // Zeroed because the reserved field is not set below but is written out with the rest.
  ReferenceListEntry ref{};
  ref.id.set(uint16_t(resource.id));
  ref.attributes = resource.attributes;
  ref.dataOffset.set(uint32_t(sections.dataArea.size()));
  ref.nameOffset.set(kNoName);
  if (resource.hasName) {
    ref.nameOffset.set(Offset16(sections.nameList.size(), "the name of " + name));
    // The length fits in a byte since GroupByType refuses longer names.
    sections.nameList.push_back(uint8_t(resource.name.size()));
    sections.nameList.insert(sections.nameList.end(), resource.name.begin(), resource.name.end());
  }
  Append(sections.referenceLists, ref);

  ResourceDataHeader length;
  // A size above 32 bits would be cut here, but EncodeResourceFile then throws on the total, so no
  // such file is returned.
  length.length.set(uint32_t(resource.data.size()));
  Append(sections.dataArea, length);
  AppendBytes(sections.dataArea, resource.data);
}

MapSections EncodeSections(const TypeGroups& groups) {
  MapSections sections;
  // Reference lists follow the last type entry, and their offsets count from the type list header.
  // With two types the first list is at 2 + 2 * 8 = 18; if it holds three entries of 12 bytes, the
  // second is at 54.
  const uint64_t typeEntriesEnd =
      sizeof(TypeListHeader) + groups.order.size() * sizeof(TypeListEntry);
  TypeListHeader typeListHeader;
  // With no types the subtraction wraps, and the cast leaves 0xFFFF, the mark of an empty list.
  // Too many types are caught below by Offset16: from 8192 types on, the first reference list
  // would start beyond its limit.
  typeListHeader.countMinusOne.set(uint16_t(groups.order.size() - 1));
  Append(sections.typeList, typeListHeader);

  for (OSType type : groups.order) {
    const auto& group = groups.byType.at(type);
    TypeListEntry entry;
    entry.type.set(type);
    // Cannot overflow: IDs are 16 bits wide and unique within a type, so a group has between 1 and
    // 65536 members.
    entry.countMinusOne.set(uint16_t(group.size() - 1));
    entry.referenceListOffset.set(Offset16(typeEntriesEnd + sections.referenceLists.size(),
                                           "the reference list of " + TypeText(type)));
    Append(sections.typeList, entry);
    for (const Resource* resource : group) AppendResource(sections, type, *resource);
  }
  return sections;
}

}  // namespace

// Builds the sections first, since the headers need their sizes, then writes them in a fixed
// order. One unnamed resource of 5 bytes gives a data area of 9 bytes, a map at 265 whose name
// list starts at 28 + 10 + 12 = 50, and a file of 315 bytes.
std::vector<uint8_t> EncodeResourceFile(const std::vector<Resource>& resources) {
  const MapSections sections = EncodeSections(GroupByType(resources));
  const std::vector<uint8_t>& dataArea = sections.dataArea;
  const std::vector<uint8_t>& nameList = sections.nameList;
  const std::vector<uint8_t>& referenceLists = sections.referenceLists;
  const std::vector<uint8_t>& typeList = sections.typeList;

  const uint64_t typeListStart = sizeof(ResourceMapHeader);
  const uint64_t nameListStart = typeListStart + typeList.size() + referenceLists.size();
  const uint64_t mapLength = nameListStart + nameList.size();
  // Computed in 64 bits so that the sum cannot wrap; once it passes, the 32-bit casts below lose
  // nothing.
  if (kDataAreaStart + uint64_t(dataArea.size()) + mapLength > 0xFFFFFFFF) {
    throw ResourceFormatError("the resources do not fit in a file of 4 GB");
  }
  ResourceFileHeader header;
  header.dataOffset.set(kDataAreaStart);
  header.dataLength.set(uint32_t(dataArea.size()));
  header.mapOffset.set(uint32_t(kDataAreaStart + dataArea.size()));
  header.mapLength.set(uint32_t(mapLength));

  ResourceMapHeader mapHeader{};
  mapHeader.headerCopy = header;
  mapHeader.typeListOffset.set(uint16_t(typeListStart));
  // Limits where the name list starts; how far names may reach into it was limited when each name
  // was added.
  mapHeader.nameListOffset.set(Offset16(nameListStart, "the name list"));

  std::vector<uint8_t> file;
  file.reserve(kDataAreaStart + dataArea.size() + mapLength);
  Append(file, header);
  // Pads the 16 header bytes with zeros up to the start of the data area.
  file.resize(kDataAreaStart, 0);
  AppendBytes(file, dataArea);
  Append(file, mapHeader);
  // These three must stay in this order, which typeEntriesEnd and nameListStart assume.
  AppendBytes(file, typeList);
  AppendBytes(file, referenceLists);
  AppendBytes(file, nameList);
  return file;
}
