// MENU: a menu's template.
#include "record_io.h"
#include "toolbox/dialog_resources.h"

namespace {

// Translates between a MenuTemplate and the bytes of a MENU resource. Both directions walk the
// same layout: a header, the title as a length-prefixed text, then a text and a trailer per item,
// ended by a zero length byte. Enabled states travel apart from the items, in the header's 32
// flags: bit 0 for the menu, bit n for item n.
constexpr uint32_t kAllEnabled = 0xFFFFFFFF;

std::string ItemName(size_t index) {
  return "MENU item " + std::to_string(index + 1);
}

}  // namespace

std::vector<uint8_t> EncodeMenuTemplate(const MenuTemplate& menu) {
  // Starts with every bit set and clears one per disabled entry, so the bits of absent items stay
  // set. Disabling just the second item (i = 1) clears bit 2 and gives 0xFFFFFFFB.
  uint32_t flags = kAllEnabled;
  if (!menu.enabled) flags &= ~1u;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    if (menu.items[i].enabled) continue;
    if (i + 1 > kMenuFlagItems) {
      throw ResourceFormatError(ItemName(i) + " cannot be disabled: a MENU holds the enabled " +
                                "flags of items 1 to 31 only");
    }
    flags &= ~(1u << (i + 1));
  }
  MenuHeader header{};
  header.menuID.set(uint16_t(menu.menuID));
  header.width.set(uint16_t(menu.width));
  header.height.set(uint16_t(menu.height));
  header.procID.set(uint16_t(menu.procID));
  header.enableFlags.set(flags);
  std::vector<uint8_t> data;
  AppendRecord(data, header);
  AppendPascalText(data, menu.title, "the MENU title");
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItemTemplate& item = menu.items[i];
    if (item.text.empty()) {
      throw ResourceFormatError("the text of " + ItemName(i) +
                                " is empty; an empty text ends the items");
    }
    AppendPascalText(data, item.text, "the text of " + ItemName(i));
    AppendRecord(data, MenuItemTrailer{item.icon, item.key, item.mark, item.style});
  }
  data.push_back(0);
  return data;
}

MenuTemplate DecodeMenuTemplate(std::span<const uint8_t> data) {
  const ByteReader reader(data, "the MENU data");
  const auto header = reader.Read<MenuHeader>(0, "the MENU header");
  MenuTemplate menu;
  menu.menuID = int16_t(header.menuID.get());
  menu.width = int16_t(header.width.get());
  menu.height = int16_t(header.height.get());
  menu.procID = int16_t(header.procID.get());
  const uint32_t flags = header.enableFlags.get();
  menu.enabled = (flags & 1u) != 0;
  uint64_t at = sizeof(MenuHeader);
  menu.title = ReadPascalText(reader, at, "the MENU title");
  for (size_t i = 0;; ++i) {
    const std::string name = ItemName(i);
    // This only peeks: unless the byte is the zero that ends the items, at stays put and
    // ReadPascalText reads the same byte again.
    const uint8_t length =
        reader.Read<LengthByte>(at, "the end of the items, or " + name + ",").length;
    if (length == 0) {
      ++at;
      break;
    }
    // Tested after the terminator, so exactly 32767 items still decode.
    if (i == 0x7FFF) throw ResourceFormatError("the MENU holds more than 32767 items");
    MenuItemTemplate item;
    item.text = ReadPascalText(reader, at, "the text of " + name);
    const auto trailer = reader.Read<MenuItemTrailer>(at, "the marks of " + name);
    at += sizeof(MenuItemTrailer);
    item.icon = trailer.icon;
    item.key = trailer.key;
    item.mark = trailer.mark;
    item.style = trailer.style;
    // Items past the flags count as enabled. That test comes first, so the shift is not evaluated
    // for them; a count of 32 or more would be undefined.
    item.enabled = i + 1 > kMenuFlagItems || (flags & (1u << (i + 1))) != 0;
    menu.items.push_back(std::move(item));
  }
  RequireEnd(reader, at, "the zero byte that ends the MENU items");
  return menu;
}
