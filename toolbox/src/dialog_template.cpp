// DLOG: the dialog window's template.
#include "record_io.h"
#include "toolbox/dialog_resources.h"

// Converts a dialog window's template to and from DLOG bytes: a fixed header, a title and an
// optional position code. The encoder writes flags as 0 or 1 while the decoder takes any nonzero
// byte as true, so a decoded template need not encode to the same bytes.
std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog) {
  DialogHeader header{};
  header.bounds.set(dialog.bounds);
  header.procID.set(uint16_t(dialog.procID));
  header.visible = dialog.visible ? 1 : 0;
  header.goAway = dialog.goAway ? 1 : 0;
  header.refCon.set(uint32_t(dialog.refCon));
  header.itemListID.set(uint16_t(dialog.itemListID));
  std::vector<uint8_t> data;
  AppendRecord(data, header);
  AppendPascalText(data, dialog.title, "the DLOG title");
  if (dialog.position) {
    // The position must start at an even offset. A 4-byte title ends at 20 + 1 + 4 = 25, so one
    // pad byte moves the position to 26.
    if (data.size() % 2 != 0) data.push_back(0);
    Be16 position;
    position.set(*dialog.position);
    AppendRecord(data, position);
  }
  return data;
}

DialogTemplate DecodeDialogTemplate(std::span<const uint8_t> data) {
  const ByteReader reader(data, "the DLOG data");
  const auto header = reader.Read<DialogHeader>(0, "the DLOG header");
  DialogTemplate dialog;
  dialog.bounds = header.bounds.get();
  dialog.procID = int16_t(header.procID.get());
  dialog.visible = header.visible != 0;
  dialog.goAway = header.goAway != 0;
  dialog.refCon = int32_t(header.refCon.get());
  dialog.itemListID = int16_t(header.itemListID.get());
  uint64_t at = sizeof(DialogHeader);
  dialog.title = ReadPascalText(reader, at, "the DLOG title");
  // What may follow the title: nothing, a pad byte to an even length, or that and a position.
  const uint64_t aligned = at + at % 2;
  // Total length alone reveals a position: for a title ending at 25, 28 bytes include one, while
  // 25 or 26 do not.
  if (reader.size() == aligned + sizeof(Be16)) {
    dialog.position = reader.Read<Be16>(aligned, "the DLOG position").get();
  } else if (reader.size() != at && reader.size() != aligned) {
    RequireEnd(reader, aligned, "the DLOG title");
  }
  return dialog;
}
