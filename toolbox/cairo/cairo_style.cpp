// Shared pieces of the Cairo rendering.
#include "cairo_style.h"

#include <cmath>

#include "toolbox/text.h"

// Wraps the Cairo steps for colour, fonts, text and rounded shapes that the rest of the rendering
// shares. The helpers keep nothing themselves and work on the context's current state, so
// SelectFont has to run before text is measured, centred or shown. Measuring and showing both
// convert through CairoText, which keeps their widths in agreement.
void SetShade(cairo_t* cairo, const Shade& shade) {
  cairo_set_source_rgba(cairo, shade.red, shade.green, shade.blue, shade.alpha);
}

Shade ShadeOf(const RGBColor& color) {
  return {color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0};
}

// Replaces both face and size; size 0 counts as 12 and ends up as 11.04.
void SelectFont(cairo_t* cairo, const TextStyle& style) {
  constexpr int16_t kMonaco = 4;
  constexpr int16_t kCourier = 22;
  const bool mono = style.font == kMonaco || style.font == kCourier;
  cairo_select_font_face(cairo, mono ? "monospace" : "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  // Sans-serif faces run wider than the fonts dialog layouts are measured for.
  cairo_set_font_size(cairo, EffectiveTextSize(style.size) * 0.92);
}

std::string CairoText(std::string_view macRoman) {
  return MacRomanToUtf8(macRoman);
}

void RoundedRectangle(cairo_t* cairo, double x, double y, double width, double height,
                      double radius) {
  radius = std::fmin(radius, std::fmin(width, height) / 2);
  // Without a fresh sub-path, the first arc would be joined by a line to a point left by earlier
  // drawing, such as the end of shown text.
  cairo_new_sub_path(cairo);
  cairo_arc(cairo, x + width - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cairo, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
  cairo_arc(cairo, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cairo, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cairo);
}

void ShowText(cairo_t* cairo, double x, double y, std::string_view macRoman) {
  cairo_move_to(cairo, x, y);
  cairo_show_text(cairo, CairoText(macRoman).c_str());
}

double TextAdvance(cairo_t* cairo, std::string_view macRoman) {
  cairo_text_extents_t extents;
  cairo_text_extents(cairo, CairoText(macRoman).c_str(), &extents);
  // The advance includes trailing spaces, which the inked width would leave out.
  return extents.x_advance;
}

double CentredBaseline(cairo_t* cairo, double top, double bottom) {
  cairo_font_extents_t font;
  cairo_font_extents(cairo, &font);
  // With top 0, bottom 20, ascent 11 and descent 3 the baseline is 14, so the line spans 3 to 17.
  return std::round((top + bottom + font.ascent - font.descent) / 2);
}
