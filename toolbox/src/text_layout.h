// Wrapping text into the lines of a box, and drawing them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolbox/canvas.h"

// The lines of text within width pixels: broken at spaces, a word wider than width between
// characters, and after every carriage return or line feed (CR LF counts as one).
std::vector<std::string> WrapText(std::string_view text, int32_t width, Canvas& canvas,
                                  const TextStyle& style);

// Draws the wrapped lines of text from the top of box down, each in a box of one line's height
// cut to box; lines that start below box are left out. Nothing is erased.
void DrawWrappedText(Canvas& canvas, std::string_view text, const Rect& box, int16_t justification,
                     const TextStyle& style);
