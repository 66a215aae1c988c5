// The surface a port draws on. Ports, text boxes and dialogs describe what they draw in these
// few operations; a canvas records them (RecordingCanvas) or renders them (CairoCanvas, in the
// native build). Coordinates are the port's local coordinates; texts are MacRoman bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "abi/types.h"

// A colour with 16-bit channels.
struct RGBColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;

  bool operator==(const RGBColor&) const = default;
};

constexpr RGBColor kBlackColor = {0, 0, 0};

// Text justification of text boxes: default (left), centred, right, left.
constexpr int16_t teFlushDefault = 0;
constexpr int16_t teCenter = 1;
constexpr int16_t teFlushRight = -1;
constexpr int16_t teFlushLeft = -2;

// Font number and size as the port holds them (0 and 0: the system font at 12), and colour.
struct TextStyle {
  int16_t font;
  int16_t size;
  RGBColor color;

  bool operator==(const TextStyle&) const = default;
};

// The window frame around a port's content: title bar (when the kind has one) and border.
struct WindowFrameLook {
  Rect content;  // the port's bounds; the frame lies outside them
  std::string title;
  bool hasTitleBar;
  bool active;  // highlighted, the front window
};

enum class ControlKind : uint8_t { kPushButton, kCheckBox, kRadioButton, kPopup, kEditText };

// A control of a dialog as it is to be drawn.
struct ControlLook {
  ControlKind kind;
  Rect rect;
  std::string text;        // title, a popup's shown text, or the contents of an edit text
  std::string label;       // a popup's own label, left of its box (labelWidth wide)
  int16_t labelWidth;      //
  bool on;                 // a check box or radio button that is on
  bool enabled;            //
  bool active;             // its window is highlighted
  bool isDefault;          // the dialog's default push button
  bool focused;            // an edit text that has the keyboard focus
  int16_t selectionStart;  // of a focused edit text, in bytes of text
  int16_t selectionEnd;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Later drawing stays inside clip.
  virtual void SetClip(const Rect& clip) = 0;
  // rect in the background colour.
  virtual void EraseRect(const Rect& rect) = 0;
  // The outline of rect, one pixel inside it.
  virtual void FrameRect(const Rect& rect, const RGBColor& color) = 0;
  virtual void FillRect(const Rect& rect, const RGBColor& color) = 0;
  // One line of text whose top is box.top, placed across box's width by justification, and
  // cut to box.
  virtual void DrawTextLine(std::string_view text, const Rect& box, int16_t justification,
                            const TextStyle& style) = 0;
  virtual void DrawWindowFrame(const WindowFrameLook& look) = 0;
  virtual void DrawControl(const ControlLook& look) = 0;

  // Width in pixels of text on one line, and the distance between two lines, in style.
  virtual int32_t TextWidth(std::string_view text, const TextStyle& style) = 0;
  virtual int16_t LineHeight(const TextStyle& style) = 0;
};

// The point size that a size of 0 stands for.
constexpr int16_t kStandardTextSize = 12;
inline int16_t EffectiveTextSize(int16_t size) {
  return size > 0 ? size : kStandardTextSize;
}
