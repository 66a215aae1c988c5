// The records of a classic resource file, byte for byte. Offsets in the file header are from
// the start of the file; the map's type and name list offsets are from the start of the map;
// reference list offsets are from the start of the type list; data offsets are from the start
// of the data area; name offsets are from the start of the name list.
#pragma once

#include <cstddef>

#include "big_endian.h"

struct ResourceFileHeader {
  Be32 dataOffset;
  Be32 mapOffset;
  Be32 dataLength;
  Be32 mapLength;
};
static_assert(sizeof(ResourceFileHeader) == 16);
static_assert(offsetof(ResourceFileHeader, dataOffset) == 0);
static_assert(offsetof(ResourceFileHeader, mapOffset) == 4);
static_assert(offsetof(ResourceFileHeader, dataLength) == 8);
static_assert(offsetof(ResourceFileHeader, mapLength) == 12);

// Start of the map. The header copy, next-map field and file reference are reserved for the
// loader that has the file open; they are written as zero and ignored when read.
struct ResourceMapHeader {
  ResourceFileHeader headerCopy;
  Be32 nextMap;
  Be16 fileRef;
  Be16 attributes;
  Be16 typeListOffset;
  Be16 nameListOffset;
};
static_assert(sizeof(ResourceMapHeader) == 28);
static_assert(offsetof(ResourceMapHeader, headerCopy) == 0);
static_assert(offsetof(ResourceMapHeader, nextMap) == 16);
static_assert(offsetof(ResourceMapHeader, fileRef) == 20);
static_assert(offsetof(ResourceMapHeader, attributes) == 22);
static_assert(offsetof(ResourceMapHeader, typeListOffset) == 24);
static_assert(offsetof(ResourceMapHeader, nameListOffset) == 26);

// The type list starts with the number of types minus one (0xFFFF for none).
struct TypeListHeader {
  Be16 countMinusOne;
};
static_assert(sizeof(TypeListHeader) == 2);

struct TypeListEntry {
  Be32 type;
  Be16 countMinusOne;
  Be16 referenceListOffset;
};
static_assert(sizeof(TypeListEntry) == 8);
static_assert(offsetof(TypeListEntry, type) == 0);
static_assert(offsetof(TypeListEntry, countMinusOne) == 4);
static_assert(offsetof(TypeListEntry, referenceListOffset) == 6);

// nameOffset 0xFFFF: the resource has no name.
struct ReferenceListEntry {
  Be16 id;
  Be16 nameOffset;
  uint8_t attributes;
  Be24 dataOffset;
  Be32 reserved;
};
static_assert(sizeof(ReferenceListEntry) == 12);
static_assert(offsetof(ReferenceListEntry, id) == 0);
static_assert(offsetof(ReferenceListEntry, nameOffset) == 2);
static_assert(offsetof(ReferenceListEntry, attributes) == 4);
static_assert(offsetof(ReferenceListEntry, dataOffset) == 5);
static_assert(offsetof(ReferenceListEntry, reserved) == 8);

constexpr uint16_t kNoName = 0xFFFF;

// Each resource's data in the data area: a length, then that many bytes.
struct ResourceDataHeader {
  Be32 length;
};
static_assert(sizeof(ResourceDataHeader) == 4);

// Names in the name list: a length byte, then that many bytes.
struct NameHeader {
  uint8_t length;
};
static_assert(sizeof(NameHeader) == 1);
