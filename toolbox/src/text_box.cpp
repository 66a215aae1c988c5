// TETextBox: erase a box and draw wrapped text in it with the current port's text settings.
#include "port_record.h"
#include "text_layout.h"
#include "toolbox/textedit.h"

void TETextBox(const void* text, int32_t length, const Rect* box, int16_t justification) {
  if (!text || !box || length < 0) return;
  OpaquePort& port = CurrentPort();
  port.canvas->EraseRect(*box);
  DrawWrappedText(*port.canvas, std::string_view(static_cast<const char*>(text), size_t(length)),
                  *box, justification, PortTextStyle(port));
}
