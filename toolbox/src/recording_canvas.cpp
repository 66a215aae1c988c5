// The recording canvas: every operation kept in order, with fixed text metrics.
#include "toolbox/recording_canvas.h"

#include <algorithm>

// Records each drawing call as a typed operation appended to operations_, so a reader can replay
// or compare them in call order. Text measurements come from the style's effective size alone,
// whatever the font or the characters, which makes layouts built on them repeatable.
void RecordingCanvas::SetClip(const Rect& clip) {
  operations_.emplace_back(std::in_place_type<ClipOperation>, ClipOperation{clip});
}

void RecordingCanvas::EraseRect(const Rect& rect) {
  operations_.emplace_back(std::in_place_type<EraseOperation>, EraseOperation{rect});
}

void RecordingCanvas::FrameRect(const Rect& rect, const RGBColor& color) {
  operations_.emplace_back(std::in_place_type<FrameOperation>, FrameOperation{rect, color});
}

void RecordingCanvas::FillRect(const Rect& rect, const RGBColor& color) {
  operations_.emplace_back(std::in_place_type<FillOperation>, FillOperation{rect, color});
}

void RecordingCanvas::DrawTextLine(std::string_view text, const Rect& box, int16_t justification,
                                   const TextStyle& style) {
  // The text is copied into a string because the operation outlives the call, and the viewed
  // characters may not.
  operations_.emplace_back(std::in_place_type<TextOperation>,
                           TextOperation{std::string(text), box, justification, style});
}

void RecordingCanvas::DrawWindowFrame(const WindowFrameLook& look) {
  operations_.emplace_back(std::in_place_type<WindowFrameOperation>, WindowFrameOperation{look});
}

void RecordingCanvas::DrawControl(const ControlLook& look) {
  operations_.emplace_back(std::in_place_type<ControlOperation>, ControlOperation{look});
}

int32_t RecordingCanvas::TextWidth(std::string_view text, const TextStyle& style) {
  // Each byte is half the effective size wide, rounded down but at least 1. At size 12, five bytes
  // measure 5 * 6 = 30.
  return int32_t(text.size()) * std::max(1, EffectiveTextSize(style.size) / 2);
}

int16_t RecordingCanvas::LineHeight(const TextStyle& style) {
  // Multiplying first loses less to integer division: size 10 gives 40 / 3 = 13, where dividing
  // first would give 12.
  return int16_t(EffectiveTextSize(style.size) * 4 / 3);
}
