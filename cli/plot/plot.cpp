/*
 * Draws the channels of a recording as stacked rows over one time axis and saves the picture as
 * SVG or PNG. DrawPlot takes the format from a name, settles the time range and the height, and
 * hands a Cairo context to Draw, which paints the background, the rows and then the axis. Colour,
 * line width and font are state of that shared context and carry over from one drawing step to the
 * next, so the order of the calls matters. Rows and axis divide by the length of the time range,
 * which PictureRange makes sure is positive.
 */
#include "plot/plot.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli_error.h"

namespace modhost {

namespace {

// The margins leave 1200 - 120 - 24 = 1056 units for the plotted width.
constexpr double kWidth = 1200;
constexpr double kRowHeight = 150;
constexpr double kLeft = 120;
constexpr double kRight = 24;
constexpr double kTop = 16;
constexpr double kBottom = 48;
constexpr double kRowGap = 14;

bool IsSvg(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (extension == ".svg") return true;
  if (extension == ".png") return false;
  throw CliError(name + ": a picture is .png or .svg");
}

std::string Number(double value) {
  char text[32];
  // Stepping along an axis can leave a tiny remainder where zero is meant; it is printed as 0 and
  // not as something like 1e-17.
  std::snprintf(text, sizeof text, "%.4g", std::fabs(value) < 1e-12 ? 0.0 : value);
  return text;
}

// A step of 1, 2 or 5 times a power of ten that cuts the span into about `parts` pieces.
double NiceStep(double span, int parts) {
  // For a span of 7.3 in 4 parts, raw is 1.825 and power is 1, so the step is 2. A raw step of 7
  // passes all three factors and gives 10. The span must be positive for the logarithm.
  const double raw = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (raw <= factor * power) return factor * power;
  }
  return 10 * power;
}

struct Frame {
  double left, top, width, height;
};

// Borrows the context; whoever created it destroys it.
class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {}

  void text(double x, double y, const std::string& s, double size, double alignX = 0) {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, s.c_str(), &extents);
    // alignX is the share of the text's width that lies left of x: 0 starts the text at x, 0.5
    // centres it and 1 ends it there.
    cairo_move_to(cr_, x - alignX * extents.x_advance, y);
    cairo_show_text(cr_, s.c_str());
  }
  void line(double x0, double y0, double x1, double y1) {
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_stroke(cr_);
  }
  void colour(double r, double g, double b) { cairo_set_source_rgb(cr_, r, g, b); }
  cairo_t* cr() { return cr_; }

 private:
  cairo_t* cr_;
};

// Goes over the visible samples twice: first for the range of values that scales the row, then to
// draw them. The row's scale therefore depends on the time range shown.
void DrawRow(Painter& p, const Recording& recording, size_t channel, const Frame& f, double from,
             double to) {
  const RecordingChannel& c = recording.channels[channel];
  double low = INFINITY;
  double high = -INFINITY;
  for (const RecordingStretch& stretch : recording.stretches) {
    const std::vector<float>& samples = stretch.samples[channel];
    // Indices stay doubles until they are used, so a stretch outside the range gives an empty loop
    // and not a wrapped index. With from 10, to 12, onset 4 and a rate of 100, samples 600 to 800
    // are scanned.
    const double first = std::max(0.0, std::floor((from - stretch.onset) * c.rate));
    const double last =
        std::min(double(samples.size()), std::ceil((to - stretch.onset) * c.rate) + 1);
    for (double i = first; i < last; ++i) {
      const float v = samples[size_t(i)];
      // One infinite or NaN sample would otherwise spoil the scale of the whole row.
      if (std::isfinite(v)) {
        low = std::min(low, double(v));
        high = std::max(high, double(v));
      }
    }
  }
  // With no finite sample in view, low is still above high; the row falls back to zero and is
  // widened just below.
  if (!(low <= high)) low = high = 0;
  // A flat row would make y divide by zero. A constant 5 becomes 4 to 6 here, and 3.9 to 6.1 with
  // the padding.
  if (high - low < 1e-12 * std::max(1.0, std::fabs(high))) {
    low -= 1;
    high += 1;
  }
  const double pad = (high - low) * 0.05;
  low -= pad;
  high += pad;
  auto x = [&](double t) { return f.left + (t - from) / (to - from) * f.width; };
  // Cairo's y grows downwards, so the highest value maps to the top of the frame.
  auto y = [&](double v) { return f.top + (high - v) / (high - low) * f.height; };

  // The frame, the gaps between stretches shaded, and the value axis.
  cairo_set_line_width(p.cr(), 1);
  p.colour(0.93, 0.93, 0.93);
  for (size_t s = 0; s + 1 < recording.stretches.size(); ++s) {
    const RecordingStretch& a = recording.stretches[s];
    const double end = a.onset + double(a.samples[channel].size()) / c.rate;
    const double next = recording.stretches[s + 1].onset;
    // Clamped to the frame; a gap outside the time range ends up with x1 not above x0 and is
    // skipped.
    const double x0 = std::max(f.left, x(end));
    const double x1 = std::min(f.left + f.width, x(next));
    if (x1 > x0) {
      cairo_rectangle(p.cr(), x0, f.top, x1 - x0, f.height);
      cairo_fill(p.cr());
    }
  }
  p.colour(0.5, 0.5, 0.5);
  cairo_rectangle(p.cr(), f.left, f.top, f.width, f.height);
  cairo_stroke(p.cr());
  const double step = NiceStep(high - low, 4);
  // Starts at the first multiple of the step inside the range: 3.9 to 6.1 has a step of 1 and
  // ticks at 4, 5 and 6.
  for (double v = std::ceil(low / step) * step; v <= high; v += step) {
    p.colour(0.85, 0.85, 0.85);
    p.line(f.left, y(v), f.left + f.width, y(v));
    p.colour(0.2, 0.2, 0.2);
    p.text(f.left - 6, y(v) + 4, Number(v), 11, 1);
  }
  p.colour(0.1, 0.1, 0.1);
  p.text(f.left + 6, f.top + 15, c.label, 13);
  p.colour(0.3, 0.3, 0.3);
  p.text(12, f.top + f.height / 2 + 4, c.unit.empty() ? "(no unit)" : c.unit, 12);

  // The samples: a line through them, or where several fall on one column, their extent.
  cairo_save(p.cr());
  cairo_rectangle(p.cr(), f.left, f.top, f.width, f.height);
  cairo_clip(p.cr());
  p.colour(0.05, 0.3, 0.65);
  cairo_set_line_width(p.cr(), 1.2);
  // Samples per unit of width: 60 s at 1000 per second over 1056 units is about 56.8, drawn below
  // in groups of 57.
  const double perColumn = (to - from) * c.rate / f.width;
  for (const RecordingStretch& stretch : recording.stretches) {
    const std::vector<float>& samples = stretch.samples[channel];
    // Reaches one sample further on each side than the scan above, so that the line crosses the
    // frame's edges instead of starting inside them.
    const double first = std::max(0.0, std::floor((from - stretch.onset) * c.rate) - 1);
    const double last =
        std::min(double(samples.size()), std::ceil((to - stretch.onset) * c.rate) + 2);
    if (first >= last) continue;
    auto time = [&](double i) { return stretch.onset + i / c.rate; };
    if (perColumn <= 2) {
      cairo_move_to(p.cr(), x(time(first)), y(samples[size_t(first)]));
      for (double i = first + 1; i < last; ++i)
        cairo_line_to(p.cr(), x(time(i)), y(samples[size_t(i)]));
      cairo_stroke(p.cr());
      continue;
    }
    const double step = std::ceil(perColumn);
    for (double i = first; i < last; i += step) {
      float lo = samples[size_t(i)];
      float hi = lo;
      for (double k = i; k < std::min(last, i + step); ++k) {
        lo = std::min(lo, samples[size_t(k)]);
        hi = std::max(hi, samples[size_t(k)]);
      }
      const double column = x(time(i));
      cairo_move_to(p.cr(), column, y(hi));
      // The half unit keeps a group of equal samples visible, as a line of no length would draw
      // nothing.
      cairo_line_to(p.cr(), column, y(lo) + 0.5);
    }
    cairo_stroke(p.cr());
  }
  cairo_restore(p.cr());
}

void DrawTimeAxis(Painter& p, double left, double width, double bottom, double from, double to) {
  p.colour(0.2, 0.2, 0.2);
  const double step = NiceStep(to - from, 8);
  // The small allowance keeps a last tick that repeated addition has pushed just past the end.
  // From 0 to 60 the step is 10, with ticks from 0 to 60.
  for (double t = std::ceil(from / step) * step; t <= to + step * 1e-9; t += step) {
    const double x = left + (t - from) / (to - from) * width;
    p.line(x, bottom, x, bottom + 5);
    p.text(x, bottom + 18, Number(t), 11, 0.5);
  }
  p.text(left + width / 2, bottom + 38, "time (s)", 12, 0.5);
}

void Draw(cairo_t* cr, const Recording& recording, double from, double to, double height) {
  Painter p(cr);
  p.colour(1, 1, 1);
  // Painted first because it covers the whole surface; a new RGB24 image is black.
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  const double width = kWidth - kLeft - kRight;
  for (size_t c = 0; c < recording.channels.size(); ++c) {
    // Rows start 164 units apart: at 16, 180, 344 and so on.
    const Frame frame{kLeft, kTop + double(c) * (kRowHeight + kRowGap), width, kRowHeight};
    DrawRow(p, recording, c, frame, from, to);
  }
  DrawTimeAxis(p, kLeft, width, height - kBottom, from, to);
}

// Cairo and fontconfig keep caches for the life of the process; they are given back at its
// end, so that leak checkers see none.
void ReleaseCachesAtExit() {
  // The static's initialiser runs once, so repeated pictures register a single exit handler.
  static const bool registered = [] {
    std::atexit([] {
      // Cairo goes first, since its font caches can still refer to fontconfig's objects.
      cairo_debug_reset_static_data();
      FcFini();
    });
    return true;
  }();
  (void)registered;
}

}  // namespace

void CheckPictureName(const std::string& path) {
  IsSvg(path);
}

std::pair<double, double> PictureRange(const Recording& recording, const PlotRange& range) {
  return PictureRange(LayoutOf(recording), range);
}

std::pair<double, double> PictureRange(const RecordingLayout& layout, const PlotRange& range) {
  double start = INFINITY;
  double end = -INFINITY;
  for (const SourceStretch& stretch : layout.stretches) {
    start = std::min(start, stretch.onset);
    for (size_t c = 0; c < layout.channels.size(); ++c) {
      // Channels may differ in rate and length, so the latest end among them counts: 1000 samples
      // at 100 per second from onset 5 end at 15.
      end = std::max(end, stretch.onset + double(stretch.lengths[c]) / layout.channels[c].rate);
    }
  }
  const double from = range.from.value_or(start);
  const double to = range.to.value_or(end);
  // Written as a negation so that NaN is refused too, and so is a layout without stretches, whose
  // start stays above its end.
  if (!(to > from)) {
    throw CliError("the picture's time range is empty: --from " + Number(from) +
                   " is not before --to " + Number(to));
  }
  // A range that overlaps the recording only in part is accepted.
  if (from >= end || to <= start) {
    throw CliError("the picture's time range " + Number(from) + " to " + Number(to) +
                   " s lies outside the recording, which runs from " + Number(start) + " to " +
                   Number(end) + " s");
  }
  return {from, to};
}

void DrawPlot(const Recording& recording, const PlotRange& range, const std::string& path,
              const std::string& formatName) {
  // A bad name throws here, before any surface is made. The format comes from formatName, so path
  // may end differently.
  const bool svg = IsSvg(formatName);
  ReleaseCachesAtExit();
  if (recording.channels.empty() || recording.stretches.empty())
    throw CliError(path + ": nothing to draw");
  const auto [from, to] = PictureRange(recording, range);
  // Two channels give 16 + 2 * 164 + 48 = 392.
  const double height = kTop + double(recording.channels.size()) * (kRowHeight + kRowGap) + kBottom;
  cairo_surface_t* surface =
      svg ? cairo_svg_surface_create(path.c_str(), kWidth, height)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kWidth), int(height));
  cairo_t* cr = cairo_create(surface);
  Draw(cr, recording, from, to, height);
  cairo_destroy(cr);
  // Cairo's objects keep their first error and ignore later calls, so one look after the drawing
  // is enough.
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS && !svg)
    status = cairo_surface_write_to_png(surface, path.c_str());
  // An SVG may still be written out while finishing, so the status is read once more afterwards.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  // Released before the throw below, so that a failure does not leak the surface.
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw CliError(path + ": cannot draw the picture: " + cairo_status_to_string(status));
  }
}

}  // namespace modhost
