// HostDrawText: a text in a box of the current port, in the port's font, size and text colour,
// broken into lines at spaces. Nothing is erased; lines that start below the box are left out.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "services/service_call.h"
#include "services/services.h"
#include "toolbox/quickdraw.h"
#include "toolbox/text.h"

namespace hostkit::services {

namespace {

constexpr int32_t kJustifyLeft = 0;
constexpr int32_t kJustifyCentre = 1;

// The lines of text within width, broken at spaces; a word wider than width has a line of
// its own and is cut at the box's edge when drawn.
std::vector<std::string> Lines(std::string_view text, int32_t width, Canvas& canvas,
                               const TextStyle& style) {
  std::vector<std::string> lines;
  std::string current;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string word(text.substr(start, end - start));
    const std::string joined = current.empty() ? word : current + " " + word;
    if (current.empty() || canvas.TextWidth(joined, style) <= width) {
      current = joined;
    } else {
      lines.push_back(current);
      current = word;
    }
    start = end + 1;
  }
  lines.push_back(current);
  return lines;
}

}  // namespace

void HostDrawText(const Str255* text, const Rect* box, int32_t justification) {
  ServiceCall call(kHostDrawText);
  if (!call) return;
  const int16_t justify = call.narrow("justification", justification);
  if (justify != kJustifyLeft && justify != kJustifyCentre) {
    call.breach(BreachKind::JustificationUnknown, "got justification " + std::to_string(justify) +
                                                      "; it draws with 0 (left) or " +
                                                      "1 (centred).");
    return;
  }
  if (text == nullptr || box == nullptr) return;
  GrafPtr port;
  GetPort(&port);
  Canvas* canvas = GetPortCanvas(port);
  if (canvas == nullptr) return;
  TextStyle style{GetPortTextFont(port), GetPortTextSize(port), {}};
  GetPortForeColor(port, &style.color);
  const int16_t lineHeight = std::max<int16_t>(1, canvas->LineHeight(style));
  int32_t top = box->top;
  for (const std::string& line :
       Lines(Str255Bytes(*text), box->right - box->left, *canvas, style)) {
    if (top >= box->bottom) break;
    const Rect lineBox{int16_t(top), box->left,
                       int16_t(std::min<int32_t>(top + lineHeight, box->bottom)), box->right};
    if (!line.empty()) canvas->DrawTextLine(line, lineBox, int16_t(justify), style);
    top += lineHeight;
  }
}

}  // namespace hostkit::services
