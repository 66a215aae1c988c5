// The STR# format: a big-endian 16-bit item count, then the items as length-prefixed strings.
#include <cstring>

#include "big_endian.h"
#include "byte_reader.h"
#include "string_list_reader.h"
#include "toolbox/resource_file.h"

namespace {

struct StringListHeader {
  Be16 count;
};
static_assert(sizeof(StringListHeader) == 2);

struct ItemHeader {
  uint8_t length;
};
static_assert(sizeof(ItemHeader) == 1);

}  // namespace

// Refuses what the format cannot express: the count has 16 bits and each length 8. One item "Hi"
// becomes the bytes 00 01 02 48 69.
std::vector<uint8_t> EncodeStringList(const std::vector<std::string>& macRomanItems) {
  if (macRomanItems.size() > 0xFFFF) {
    throw ResourceFormatError("a STR# holds at most 65535 items, not " +
                              std::to_string(macRomanItems.size()));
  }
  // Starts with room for the header, so the items are appended right after it.
  std::vector<uint8_t> data(sizeof(StringListHeader));
  StringListHeader header;
  header.count.set(uint16_t(macRomanItems.size()));
  std::memcpy(data.data(), &header, sizeof header);
  for (size_t i = 0; i < macRomanItems.size(); ++i) {
    const std::string& item = macRomanItems[i];
    if (item.size() > 255) {
      throw ResourceFormatError("STR# item " + std::to_string(i + 1) + " is " +
                                std::to_string(item.size()) + " bytes; at most 255 fit");
    }
    data.push_back(uint8_t(item.size()));
    data.insert(data.end(), item.begin(), item.end());
  }
  return data;
}

// Decodes all the announced items in order. Bytes after the last one are ignored without an error,
// so a caller that must not lose them has to compare sizes or encode again.
std::vector<std::string> DecodeStringList(const std::vector<uint8_t>& data) {
  const ByteReader list(data, "the STR# data");
  const unsigned count = list.Read<StringListHeader>(0, "the STR# item count").count.get();
  std::vector<std::string> items;
  uint64_t at = sizeof(StringListHeader);
  for (unsigned i = 1; i <= count; ++i) {
    const std::string what =
        "STR# item " + std::to_string(i) + " of the " + std::to_string(count) + " announced";
    const uint8_t length = list.Read<ItemHeader>(at, what).length;
    auto text = list.Bytes(at + sizeof(ItemHeader), length, what);
    items.emplace_back(text.begin(), text.end());
    // Items have no index and can only be found by stepping over the earlier ones: from 2, an item
    // of length 5 leads to 8.
    at += sizeof(ItemHeader) + length;
  }
  return items;
}

bool ReadStringListItem(std::span<const uint8_t> data, int index, Str255& out) {
  // Emptied first, so that each return of false below leaves out empty.
  out.bytes[0] = 0;
  const ByteReader list(data, "the STR# data");
  // Each read in this function comes after a Holds test of the same range, so short data give
  // false.
  if (index < 1 || !list.Holds(0, sizeof(StringListHeader))) return false;
  const unsigned count = list.Read<StringListHeader>(0, "the STR# item count").count.get();
  if (unsigned(index) > count) return false;
  uint64_t at = sizeof(StringListHeader);
  // Needs no end condition: index is known to be between 1 and count, and every pass returns or
  // moves one item nearer to it.
  for (int i = 1;; ++i) {
    if (!list.Holds(at, sizeof(ItemHeader))) return false;
    const uint8_t length = list.Read<ItemHeader>(at, "a STR# item").length;
    if (!list.Holds(at + sizeof(ItemHeader), length)) return false;
    if (i == index) {
      auto text = list.Bytes(at + sizeof(ItemHeader), length, "a STR# item");
      // Byte 0 of a Str255 holds the length, so the text goes in from byte 1; a length of at most
      // 255 fits.
      std::memcpy(out.bytes + 1, text.data(), length);
      out.bytes[0] = length;
      return true;
    }
    at += sizeof(ItemHeader) + length;
  }
}
