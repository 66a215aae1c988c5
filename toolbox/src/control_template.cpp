// CNTL: a control's template.
#include "record_io.h"
#include "toolbox/dialog_resources.h"

// Turns a control's template into bytes and back: a fixed ControlHeader, then the title. Both
// directions must treat the header's fields alike.
std::vector<uint8_t> EncodeControlTemplate(const ControlTemplate& control) {
  ControlHeader header{};
  header.rect.set(control.rect);
  // Signed numbers travel as unsigned bit patterns: -1 is stored as 0xFFFF, and the decoder's
  // int16_t cast restores it.
  header.value.set(uint16_t(control.value));
  header.visible = control.visible ? 1 : 0;
  header.max.set(uint16_t(control.max));
  header.min.set(uint16_t(control.min));
  header.procID.set(uint16_t(control.procID));
  header.refCon.set(uint32_t(control.refCon));
  std::vector<uint8_t> data;
  AppendRecord(data, header);
  AppendPascalText(data, control.title, "the CNTL title");
  return data;
}

ControlTemplate DecodeControlTemplate(std::span<const uint8_t> data) {
  const ByteReader reader(data, "the CNTL data");
  const auto header = reader.Read<ControlHeader>(0, "the CNTL header");
  ControlTemplate control;
  control.rect = header.rect.get();
  control.value = int16_t(header.value.get());
  // Any nonzero value counts as visible, so re-encoding a 2 gives 1.
  control.visible = header.visible != 0;
  control.max = int16_t(header.max.get());
  control.min = int16_t(header.min.get());
  control.procID = int16_t(header.procID.get());
  control.refCon = int32_t(header.refCon.get());
  // The title begins directly after the header.
  uint64_t at = sizeof(ControlHeader);
  control.title = ReadPascalText(reader, at, "the CNTL title");
  RequireEnd(reader, at, "the CNTL title");
  return control;
}
