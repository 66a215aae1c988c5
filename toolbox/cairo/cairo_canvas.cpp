// The Cairo canvas: an image surface in port coordinates, scaled for sharp pictures.
#include "toolbox/cairo_canvas.h"

#include <cairo.h>

#include <cmath>

#include "cairo_style.h"
#include "control_painter.h"

// Turns each drawing call into Cairo paths painted on one image that lives as long as the object.
// The constructor puts a scale and an offset into the context, so the other methods pass port
// coordinates straight through. The clip from SetClip stays in force between calls, while methods
// that change the font or narrow the clip do so between cairo_save and cairo_restore.
CairoCanvas::CairoCanvas(const Rect& area, double scale) {
  // Rounded up to keep a partly covered pixel: 101 points at scale 1.5 give 152 pixels. An empty
  // area still gets one.
  const int width = std::max(1, int(std::ceil((area.right - area.left) * scale)));
  const int height = std::max(1, int(std::ceil((area.bottom - area.top) * scale)));
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_ = cairo_create(surface_);
  // Scaling comes first so that the offset counts in points: with left -12 and scale 2, x = 0
  // lands on pixel 24; the other order would give 12.
  cairo_scale(cairo_, scale, scale);
  cairo_translate(cairo_, -area.left, -area.top);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cairo_, options);
  cairo_font_options_destroy(options);
}

CairoCanvas::~CairoCanvas() {
  cairo_destroy(cairo_);
  cairo_surface_destroy(surface_);
}

bool CairoCanvas::WritePng(const std::string& path, std::string* error) const {
  cairo_surface_flush(surface_);
  const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
  if (status == CAIRO_STATUS_SUCCESS) return true;
  if (error) *error = path + ": cannot write the picture: " + cairo_status_to_string(status);
  return false;
}

void CairoCanvas::SetClip(const Rect& clip) {
  // cairo_clip can only narrow the present clip, so the old one must go before a new one can
  // replace it.
  cairo_reset_clip(cairo_);
  cairo_rectangle(cairo_, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cairo_);
}

void CairoCanvas::EraseRect(const Rect& rect) {
  cairo_rectangle(cairo_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  SetShade(cairo_, style::kWindowBackground);
  cairo_fill(cairo_);
}

void CairoCanvas::FrameRect(const Rect& rect, const RGBColor& color) {
  // A line is centred on its path, so the half-pixel inset keeps it sharp and inside: edges 10 and
  // 20 give a path from 10.5 to 19.5 and ink from 10 to 20.
  cairo_rectangle(cairo_, rect.left + 0.5, rect.top + 0.5, rect.right - rect.left - 1,
                  rect.bottom - rect.top - 1);
  SetShade(cairo_, ShadeOf(color));
  cairo_set_line_width(cairo_, 1.0);
  cairo_stroke(cairo_);
}

void CairoCanvas::FillRect(const Rect& rect, const RGBColor& color) {
  cairo_rectangle(cairo_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  SetShade(cairo_, ShadeOf(color));
  cairo_fill(cairo_);
}

void CairoCanvas::DrawTextLine(std::string_view text, const Rect& box, int16_t justification,
                               const TextStyle& style) {
  cairo_save(cairo_);
  cairo_rectangle(cairo_, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cairo_);
  SelectFont(cairo_, style);
  const double width = TextAdvance(cairo_, text);
  const double room = box.right - box.left;
  double x = box.left;
  // Room 100 and width 61 shift the text by 20. Text wider than the box gets a negative shift and
  // is cut at both ends.
  if (justification == teCenter) x += std::round((room - width) / 2);
  if (justification == teFlushRight) x += room - width;
  cairo_font_extents_t font;
  cairo_font_extents(cairo_, &font);
  SetShade(cairo_, ShadeOf(style.color));
  ShowText(cairo_, x, box.top + std::round(font.ascent), text);
  cairo_restore(cairo_);
}

void CairoCanvas::DrawWindowFrame(const WindowFrameLook& look) {
  // The frame lies outside the port, beyond any clip of its content.
  cairo_save(cairo_);
  cairo_reset_clip(cairo_);
  PaintWindowFrame(cairo_, look);
  cairo_restore(cairo_);
}

void CairoCanvas::DrawControl(const ControlLook& look) {
  PaintControl(cairo_, look);
}

int32_t CairoCanvas::TextWidth(std::string_view text, const TextStyle& style) {
  cairo_save(cairo_);
  SelectFont(cairo_, style);
  const double width = TextAdvance(cairo_, text);
  cairo_restore(cairo_);
  // Rounded up so that a box of this width holds the whole line: 40.2 becomes 41.
  return int32_t(std::ceil(width));
}

int16_t CairoCanvas::LineHeight(const TextStyle& style) {
  cairo_save(cairo_);
  SelectFont(cairo_, style);
  cairo_font_extents_t font;
  cairo_font_extents(cairo_, &font);
  cairo_restore(cairo_);
  return int16_t(std::ceil(font.ascent + font.descent));
}
