// DITL: a dialog's item list.
#include "record_io.h"
#include "toolbox/dialog_resources.h"

namespace {

// Converts a dialog's item list between ItemTemplate records and DITL bytes. After the count, each
// item is a 14-byte header, its data and a pad byte when the data is odd, so headers start at even
// offsets. The kind decides what the data means: a 2-byte control ID, a text, or nothing for a
// user item. The decoder checks each kind and its data before keeping the item, names the item's
// number in its errors, and finally requires the data to end after the last item.
bool IsKnownKind(uint8_t kind) {
  switch (ItemTemplateKind(kind)) {
    case ItemTemplateKind::kUser:
    case ItemTemplateKind::kButton:
    case ItemTemplateKind::kCheckBox:
    case ItemTemplateKind::kRadioButton:
    case ItemTemplateKind::kControl:
    case ItemTemplateKind::kStaticText:
    case ItemTemplateKind::kEditText:
      return true;
  }
  return false;
}

// Everything but user and control items counts as text, so a decoded kind has to pass IsKnownKind
// first.
bool HasText(ItemTemplateKind kind) {
  return kind != ItemTemplateKind::kUser && kind != ItemTemplateKind::kControl;
}

std::string ItemName(size_t index) {
  return "DITL item " + std::to_string(index + 1);
}

}  // namespace

std::vector<uint8_t> EncodeItemList(const std::vector<ItemTemplate>& items) {
  if (items.size() > 0x7FFF) {
    throw ResourceFormatError("a DITL holds at most 32767 items, not " +
                              std::to_string(items.size()));
  }
  std::vector<uint8_t> data;
  ItemListHeader header;
  // For an empty list the subtraction wraps and its low 16 bits are 0xFFFF, the mark for no items.
  // Three items are stored as 2.
  header.countMinusOne.set(uint16_t(items.size() - 1));
  AppendRecord(data, header);
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemTemplate& item = items[i];
    ItemHeader itemHeader{};
    itemHeader.rect.set(item.rect);
    // The disabled flag shares the byte with the kind: a disabled button, kind 4, is written as
    // 0x84.
    itemHeader.kind = uint8_t(uint8_t(item.kind) | (item.enabled ? 0 : kItemDisabled));
    std::vector<uint8_t> content;
    if (item.kind == ItemTemplateKind::kControl) {
      ControlItemData control;
      control.controlID.set(uint16_t(item.controlID));
      AppendRecord(content, control);
    } else if (HasText(item.kind)) {
      if (item.text.size() > 255) {
        throw ResourceFormatError("the text of " + ItemName(i) + " is " +
                                  std::to_string(item.text.size()) + " bytes; at most 255 fit");
      }
      content.assign(item.text.begin(), item.text.end());
    }
    // The length leaves out the pad byte: a 5-byte text is recorded as 5 but takes up 6 bytes. The
    // 255 limit above makes it fit one byte.
    itemHeader.dataLength = uint8_t(content.size());
    AppendRecord(data, itemHeader);
    data.insert(data.end(), content.begin(), content.end());
    if (content.size() % 2 != 0) data.push_back(0);
  }
  return data;
}

std::vector<ItemTemplate> DecodeItemList(std::span<const uint8_t> data) {
  const ByteReader reader(data, "the DITL data");
  const uint16_t countMinusOne =
      reader.Read<ItemListHeader>(0, "the DITL item count").countMinusOne.get();
  // The mark for none is tested before adding one. 0x7FFE gives 32767, the most that is allowed;
  // 0x7FFF gives 32768 and is refused below.
  const size_t count = countMinusOne == 0xFFFF ? 0 : size_t(countMinusOne) + 1;
  if (count > 0x7FFF) {
    throw ResourceFormatError("the DITL announces " + std::to_string(count) +
                              " items; at most 32767 are allowed");
  }
  std::vector<ItemTemplate> items;
  uint64_t at = sizeof(ItemListHeader);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = ItemName(i) + " of the " + std::to_string(count) + " announced";
    const auto header = reader.Read<ItemHeader>(at, name);
    const uint8_t kind = header.kind & uint8_t(~kItemDisabled);
    if (!IsKnownKind(kind)) {
      throw ResourceFormatError(ItemName(i) + " has the kind " + std::to_string(kind) +
                                ", which is none of user (0), button (4), check box (5), "
                                "radio button (6), control (7), static text (8), edit text (16)");
    }
    ItemTemplate item{};
    item.kind = ItemTemplateKind(kind);
    item.rect = header.rect.get();
    item.enabled = (header.kind & kItemDisabled) == 0;
    auto content = reader.Bytes(at + sizeof(ItemHeader), header.dataLength, "the data of " + name);
    if (item.kind == ItemTemplateKind::kControl) {
      // The exact length is required before the ID is read, so the 2-byte read stays within this
      // item's own data.
      if (content.size() != sizeof(ControlItemData)) {
        throw ResourceFormatError(ItemName(i) + " is a control item with " +
                                  std::to_string(content.size()) +
                                  " bytes of data; it holds a 2-byte CNTL ID");
      }
      item.controlID =
          int16_t(reader.Read<ControlItemData>(at + sizeof(ItemHeader), name).controlID.get());
    } else if (HasText(item.kind)) {
      item.text.assign(content.begin(), content.end());
    } else if (!content.empty()) {
      throw ResourceFormatError(ItemName(i) + " is a user item with " +
                                std::to_string(content.size()) + " bytes of data; it has none");
    }
    at += sizeof(ItemHeader) + header.dataLength;
    if (header.dataLength % 2 != 0) {
      // The pad byte is requested but its value is ignored. It comes right after the data, so at
      // has to be moved past the data first.
      reader.Bytes(at, 1, "the pad byte of " + name);
      ++at;
    }
    items.push_back(std::move(item));
  }
  RequireEnd(reader, at, "the last DITL item");
  return items;
}
