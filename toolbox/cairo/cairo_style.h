// Colours, fonts and shapes of the Cairo rendering: a light window, clear sans-serif text and
// rounded controls with one accent colour.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "toolbox/canvas.h"

struct Shade {
  double red;
  double green;
  double blue;
  double alpha = 1.0;
};

namespace style {
constexpr Shade kWindowBackground = {0.925, 0.925, 0.925};
constexpr Shade kTitleBarTop = {0.965, 0.965, 0.965};
constexpr Shade kTitleBarBottom = {0.890, 0.890, 0.890};
constexpr Shade kWindowBorder = {0.62, 0.62, 0.62};
constexpr Shade kControlFace = {1.0, 1.0, 1.0};
constexpr Shade kControlBorder = {0.70, 0.70, 0.70};
constexpr Shade kAccent = {0.18, 0.47, 0.96};
constexpr Shade kInactiveAccent = {0.62, 0.62, 0.62};
constexpr Shade kText = {0.11, 0.11, 0.11};
constexpr Shade kDisabledText = {0.60, 0.60, 0.60};
constexpr Shade kOnAccent = {1.0, 1.0, 1.0};
constexpr Shade kSelection = {0.70, 0.84, 1.0};
constexpr Shade kFocusRing = {0.18, 0.47, 0.96, 0.45};
constexpr double kControlRadius = 5.0;
}  // namespace style

void SetShade(cairo_t* cairo, const Shade& shade);
Shade ShadeOf(const RGBColor& color);

// Selects the face and size of a port text style: the system font (0) bold-free sans-serif,
// the others too, monospace for Monaco (4) and Courier (22).
void SelectFont(cairo_t* cairo, const TextStyle& style);
// UTF-8 of MacRoman bytes, as Cairo takes text.
std::string CairoText(std::string_view macRoman);

// A rounded rectangle path.
void RoundedRectangle(cairo_t* cairo, double x, double y, double width, double height,
                      double radius);

// Shows text with its baseline at y and starting at x, in the current colour and font.
void ShowText(cairo_t* cairo, double x, double y, std::string_view macRoman);
// The width of text in the current font.
double TextAdvance(cairo_t* cairo, std::string_view macRoman);
// The baseline that centres one line of the current font vertically in top to bottom.
double CentredBaseline(cairo_t* cairo, double top, double bottom);
