/*
 * Checks the resource file codec from both sides. A file assembled byte by byte shows that
 * decoding follows the layout itself and not merely whatever the encoder writes, and copies of it
 * with single fields damaged show that each inconsistency is refused with a message naming the
 * place. The encoder is then tested by decoding its output and by input the format has no room
 * for. The damage cases address bytes through the offsets below, so those must change together
 * with the hand-made file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Numbers are stored high byte first on every host: 128 becomes 00 80.
void Put16(Bytes& out, uint16_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}
void Put32(Bytes& out, uint32_t value) {
  Put16(out, uint16_t(value >> 16));
  Put16(out, uint16_t(value));
}
void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Byte positions of the hand-made file below, for the damage cases.
constexpr size_t kDataStart = 16;
// The 16-byte header and 16 bytes of data come first, the data being 4 + 5 for the list and 4 + 3
// for the text.
constexpr size_t kMapStart = 32;
constexpr size_t kTypeList = kMapStart + 28;
// The type list is a 2-byte count and two 8-byte entries, 2 + 2 * 8 = 18, after which the
// references begin.
constexpr size_t kStrRef = kTypeList + 18;
// One reference takes 12 bytes, so the second is at 18 + 12 = 30.
constexpr size_t kTextRef = kTypeList + 30;

// A file laid out by hand: STR# 128 named "Hi" holding one item "ab", and TEXT -1 without a
// name, attributes 0x20, holding "xyz". The data follow the 16-byte header directly.
Bytes HandMadeFile() {
  Bytes data;
  // Each block of data starts with its length. The list takes 4 + 5 = 9 bytes, which is why the
  // TEXT reference gives 9 as its data offset.
  Put32(data, 5);
  // The list itself: a 2-byte count of 1, a length byte of 2, and the two characters.
  data.insert(data.end(), {0x00, 0x01, 0x02, 'a', 'b'});
  Put32(data, 3);
  PutText(data, "xyz");

  Bytes map(16, 0);  // header copy, ignored
  Put32(map, 0);     // next map
  Put16(map, 0);     // file reference
  Put16(map, 0);     // attributes
  // Counted from the start of the map: 16 + 4 + 2 + 2 + 2 + 2 = 28, just past these fixed fields.
  Put16(map, 28);    // type list
  // 28 of fixed fields, 18 of type list and 2 * 12 of references make 70.
  Put16(map, 70);    // name list
  // Counts are stored less one, so 1 stands for two types, and the 0 after each type name for one
  // reference.
  Put16(map, 1);     // two types
  PutText(map, "STR#");
  Put16(map, 0);
  // Offsets of reference lists are counted from the type list, not from the map: 18 here and 30
  // for TEXT.
  Put16(map, 18);
  PutText(map, "TEXT");
  Put16(map, 0);
  Put16(map, 30);
  Put16(map, 128);  // STR# 128: name at 0, attributes 0, data at 0
  Put16(map, 0);
  map.push_back(0);
  // The data offset has three bytes because it shares a 4-byte field with the attributes byte
  // before it.
  map.insert(map.end(), {0, 0, 0});
  Put32(map, 0);
  // IDs are signed, so FFFF is -1. In the name field that follows, the same FFFF marks a resource
  // without a name.
  Put16(map, 0xFFFF);  // TEXT -1: no name, attributes 0x20, data at 9
  Put16(map, 0xFFFF);
  map.push_back(0x20);
  map.insert(map.end(), {0, 0, 9});
  Put32(map, 0);
  // A name is a length byte and its characters, so the map ends at 70 + 3 = 73.
  map.push_back(2);
  PutText(map, "Hi");

  Bytes file;
  Put32(file, kDataStart);
  Put32(file, kMapStart);
  Put32(file, uint32_t(data.size()));
  Put32(file, uint32_t(map.size()));
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), map.begin(), map.end());
  return file;
}

TEST(ResourceFileDecode, ReadsAHandMadeFile) {
  ASSERT_EQ(HandMadeFile().size(), kMapStart + 73);
  const auto resources = DecodeResourceFile(HandMadeFile());
  ASSERT_EQ(resources.size(), 2u);

  EXPECT_EQ(resources[0].type, kStringListType);
  EXPECT_EQ(resources[0].id, 128);
  EXPECT_TRUE(resources[0].hasName);
  EXPECT_EQ(resources[0].name, "Hi");
  EXPECT_EQ(resources[0].attributes, 0);
  EXPECT_EQ(DecodeStringList(resources[0].data), std::vector<std::string>{"ab"});

  EXPECT_EQ(resources[1].type, FourCharCode("TEXT"));
  EXPECT_EQ(resources[1].id, -1);
  EXPECT_FALSE(resources[1].hasName);
  EXPECT_EQ(resources[1].attributes, 0x20);
  EXPECT_EQ(resources[1].data, (Bytes{'x', 'y', 'z'}));
}

TEST(ResourceFileDecode, RefusesDamagedFilesNamingTheProblem) {
  // Each case damages a fresh copy, and the message has to contain the given text. With the map
  // offset at 0xFFFFFFFF, adding the map's 73 bytes in 32 bits would wrap to 72, inside the
  // 105-byte file, so the check must not overflow. The type count of 0x7F01 is 32513, reported as
  // 32514 because counts are stored less one.
  const struct {
    const char* damage;
    std::function<void(Bytes&)> apply;
    const char* message;
  } cases[] = {
      {"truncated inside the header", [](Bytes& f) { f.resize(10); },
       "10 bytes long, shorter than the 16-byte resource file header"},
      {"truncated inside the map", [](Bytes& f) { f.pop_back(); }, "the map"},
      {"map beyond the end", [](Bytes& f) { f[7] = 0xF0; }, "the map"},
      {"map offset overflowing", [](Bytes& f) { f[4] = f[5] = f[6] = f[7] = 0xFF; }, "the map"},
      {"data area beyond the end", [](Bytes& f) { f[10] = 0x01; }, "the data area"},
      {"map shorter than its header",
       [](Bytes& f) {
         // The map's length becomes 20, less than its 28 bytes of fixed fields. The file is cut to
         // match, so the map still fits in it and the check of the map header is the one that
         // fails.
         f[15] = 20;
         f.resize(kMapStart + 20);
       },
       "the map header"},
      {"type list outside the map", [](Bytes& f) { f[kMapStart + 24] = 0x7F; }, "the type list"},
      {"more types than the map holds", [](Bytes& f) { f[kTypeList] = 0x7F; },
       "the type list of 32514 types"},
      {"name list outside the map", [](Bytes& f) { f[kMapStart + 26] = 0x7F; },
       "the name list offset"},
      {"reference list outside the map", [](Bytes& f) { f[kTypeList + 8] = 0x7F; },
       "the reference list of type STR#"},
      {"more references than the map holds", [](Bytes& f) { f[kTypeList + 14] = 0x40; },
       "the reference list of type TEXT"},
      {"data offset outside the data area", [](Bytes& f) { f[kStrRef + 6] = 0x01; },
       "the length of STR# 128"},
      {"data longer than the data area", [](Bytes& f) { f[kDataStart + 3] = 200; },
       "the data of STR# 128"},
      {"name outside the map", [](Bytes& f) { f[kStrRef + 3] = 200; }, "the name of STR# 128"},
      {"name longer than the map", [](Bytes& f) { f[f.size() - 3] = 9; }, "the name of STR# 128"},
      {"a type listed twice",
       [](Bytes& f) {
         // The second type entry starts at 2 + 8 = 10; its TEXT becomes STR#, the same as the
         // first.
         f[kTypeList + 10] = 'S', f[kTypeList + 11] = 'T', f[kTypeList + 12] = 'R',
                       f[kTypeList + 13] = '#';
       },
       "type STR# appears twice"},
      {"an ID given twice",
       [](Bytes& f) {
         // A stored 1 means two references. The list of STR# at 18 then runs on into the one at
         // 30, whose ID is changed from -1 to 128 to make the duplicate.
         f[kTypeList + 7] = 1;  // STR# now has both references
         f[kTextRef] = 0, f[kTextRef + 1] = 128;
       },
       "STR# 128 appears twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    Bytes file = HandMadeFile();
    c.apply(file);
    try {
      DecodeResourceFile(file);
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const ResourceFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(ResourceFileEncode, RoundTripsEveryField) {
  // The values sit at the edges: the lowest and highest ID, a name that is present but empty,
  // empty data, and 70000 bytes, more than a 16-bit length could express.
  const std::vector<Resource> resources = {
      {kStringListType, 3900, true, "RMS texts", 0, EncodeStringList({"RMS", "\xB0"})},
      {kDialogType, -32768, false, "", 0x30, {1, 2, 3}},
      {kStringListType, -1, true, "", 0, {}},
      {FourCharCode("DATA"), 32767, false, "", 0xFF, Bytes(70000, 0x5A)},
  };
  const auto decoded = DecodeResourceFile(EncodeResourceFile(resources));
  // Grouped by type in the order types first appear.
  const int order[] = {0, 2, 1, 3};
  ASSERT_EQ(decoded.size(), resources.size());
  for (size_t i = 0; i < decoded.size(); ++i) {
    // The second STR# moves up next to the first, so decoded[1] is compared with resources[2] and
    // decoded[2] with resources[1].
    const Resource& want = resources[order[i]];
    SCOPED_TRACE(i);
    EXPECT_EQ(decoded[i].type, want.type);
    EXPECT_EQ(decoded[i].id, want.id);
    EXPECT_EQ(decoded[i].hasName, want.hasName);
    EXPECT_EQ(decoded[i].name, want.name);
    EXPECT_EQ(decoded[i].attributes, want.attributes);
    EXPECT_EQ(decoded[i].data, want.data);
  }
  EXPECT_TRUE(DecodeResourceFile(EncodeResourceFile({})).empty());
}

TEST(ResourceFileEncode, RefusesWhatTheFormatCannotHold) {
  // Given twice, this breaks the rule that a type and ID occur once; the copy below has an ID of
  // its own, so only its name is at fault.
  const Resource a{kStringListType, 5, false, "", 0, {}};
  Resource named = a;
  named.id = 6;
  named.hasName = true;
  // One more than the single length byte of a name can count.
  named.name = std::string(256, 'n');
  EXPECT_THROW(EncodeResourceFile({a, a}), ResourceFormatError);
  EXPECT_THROW(EncodeResourceFile({named}), ResourceFormatError);
}

}  // namespace
