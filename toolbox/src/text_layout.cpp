// Word wrapping and line placement of text boxes.
#include "text_layout.h"

#include <algorithm>

namespace {

// Breaks a word that is wider than width into lines of as many characters as fit (at least one).
void BreakLongWord(std::string& current, std::vector<std::string>& lines, int32_t width,
                   Canvas& canvas, const TextStyle& style) {
  // Moves full lines from the front of current to lines and leaves the rest in current, so that
  // following words can join it. If four characters fit, a word of ten gives two lines and leaves
  // two characters.
  while (current.size() > 1 && canvas.TextWidth(current, style) > width) {
    // Starting at one guarantees that each pass shortens current, even when not a single character
    // fits in width.
    size_t fits = 1;
    while (fits + 1 < current.size() &&
           canvas.TextWidth(std::string_view(current).substr(0, fits + 1), style) <= width) {
      ++fits;
    }
    lines.push_back(current.substr(0, fits));
    current.erase(0, fits);
  }
}

void WrapParagraph(std::string_view paragraph, int32_t width, Canvas& canvas,
                   const TextStyle& style, std::vector<std::string>& lines) {
  std::string current;
  bool first = true;
  // The comparison includes the end, so an empty paragraph still makes one pass and gives one
  // empty line, and a trailing space is kept as an empty last word.
  for (size_t start = 0; start <= paragraph.size();) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string_view::npos) end = paragraph.size();
    const std::string_view word = paragraph.substr(start, end - start);
    // A flag is used instead of testing whether current is empty; otherwise leading spaces would
    // be lost, as the word before a leading space is empty.
    std::string candidate = first ? std::string(word) : current + " " + std::string(word);
    if (first || canvas.TextWidth(candidate, style) <= width) {
      current = std::move(candidate);
    } else {
      // The space at the break is dropped: it belongs neither to the finished line nor to the new
      // one.
      lines.push_back(current);
      current = std::string(word);
    }
    BreakLongWord(current, lines, width, canvas, style);
    first = false;
    start = end + 1;
  }
  lines.push_back(current);
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int32_t width, Canvas& canvas,
                                  const TextStyle& style) {
  std::vector<std::string> lines;
  // Each break ends a paragraph and the text after the last one is always wrapped too, so "a\r"
  // gives "a" and an empty line.
  for (size_t start = 0;;) {
    const size_t end = text.find_first_of("\r\n", start);
    WrapParagraph(text.substr(start, end == std::string_view::npos ? end : end - start), width,
                  canvas, style, lines);
    if (end == std::string_view::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

void DrawWrappedText(Canvas& canvas, std::string_view text, const Rect& box, int16_t justification,
                     const TextStyle& style) {
  // At least one pixel, so that top advances and the loop reaches the bottom of the box.
  const int16_t lineHeight = std::max<int16_t>(1, canvas.LineHeight(style));
  // Kept in 32 bits because adding line heights could exceed the 16-bit range of a Rect.
  int32_t top = box.top;
  for (const std::string& line : WrapText(text, box.right - box.left, canvas, style)) {
    if (top >= box.bottom) break;
    const Rect lineBox = {int16_t(top), box.left,
                          int16_t(std::min<int32_t>(top + lineHeight, box.bottom)), box.right};
    if (!line.empty()) canvas.DrawTextLine(line, lineBox, justification, style);
    top += lineHeight;
  }
}
