// Controls as rounded, lightly shaded shapes with one accent colour: push buttons (the default
// one filled with the accent), check boxes, radio buttons as circles, popups as rounded boxes
// with a small arrow, and edit texts as white fields with a focus ring.
#include "control_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cairo_style.h"

namespace {

// Paints a control or a window frame from its look, back to front, into a context that the caller
// owns. PaintControl selects the system font once and hands over to the painter for the kind,
// which builds paths, picks shades from the enabled and active flags, and places its text by
// measuring in that font. PaintWindowFrame works separately, from the shadow inwards to the title.
// Both restore the caller's colour, font, clip and line settings before they return.
constexpr double kMarkSize = 14.0;    // check boxes and radio buttons
constexpr double kTitleGap = 6.0;     // between a mark and its title
constexpr double kTextInset = 8.0;    // text inside push buttons and popups
constexpr double kArrowWidth = 18.0;  // the arrow part of a popup

struct Box {
  double x, y, width, height;
};

Box BoxOf(const Rect& rect) {
  return {double(rect.left), double(rect.top), double(rect.right - rect.left),
          double(rect.bottom - rect.top)};
}

// Only a disabled control gets grey text; an inactive window alone leaves it dark, unlike the
// accent, which needs both flags.
const Shade& TextShade(const ControlLook& look) {
  return look.enabled ? style::kText : style::kDisabledText;
}

const Shade& AccentShade(const ControlLook& look) {
  return look.active && look.enabled ? style::kAccent : style::kInactiveAccent;
}

// The colour here has no effect on the result, since SelectFont reads only font and size and the
// painters set their own shades.
TextStyle SystemStyle() {
  return {0, 0, kBlackColor};
}

void FillAndStroke(cairo_t* cairo, const Shade& fill, const Shade& stroke) {
  SetShade(cairo, fill);
  // The path is kept for the outline, which goes on second so that the fill does not cover its
  // inner half. The stroke then clears the path, so the next shape starts from nothing.
  cairo_fill_preserve(cairo);
  SetShade(cairo, stroke);
  cairo_set_line_width(cairo, 1.0);
  cairo_stroke(cairo);
}

// A soft shadow under a control's face.
void Shadow(cairo_t* cairo, const Box& box, double radius) {
  RoundedRectangle(cairo, box.x, box.y + 1, box.width, box.height, radius);
  SetShade(cairo, {0, 0, 0, 0.10});
  cairo_fill(cairo);
}

// The title right of a check box's or radio button's mark.
void MarkTitle(cairo_t* cairo, const ControlLook& look, const Box& box) {
  SetShade(cairo, TextShade(look));
  ShowText(cairo, box.x + kMarkSize + kTitleGap, CentredBaseline(cairo, box.y, box.y + box.height),
           look.text);
}

void PushButton(cairo_t* cairo, const ControlLook& look, const Box& box) {
  // The half-pixel inset keeps the outline sharp, and the extra pixel taken from the height leaves
  // room for the shadow: in a box 20 high the outline ends at 19 and the shadow at 19.5.
  const Box face = {box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 2};
  Shadow(cairo, face, style::kControlRadius);
  RoundedRectangle(cairo, face.x, face.y, face.width, face.height, style::kControlRadius);
  // A default button that is disabled or in an inactive window falls back to the white face, but
  // its darker border still tells it from the others.
  const bool accented = look.isDefault && look.enabled && look.active;
  if (accented) {
    FillAndStroke(cairo, style::kAccent, {0.12, 0.38, 0.85});
  } else {
    FillAndStroke(cairo, style::kControlFace,
                  look.isDefault ? style::kInactiveAccent : style::kControlBorder);
  }
  SetShade(cairo, accented ? style::kOnAccent : TextShade(look));
  const double width = TextAdvance(cairo, look.text);
  ShowText(cairo, std::round(face.x + (face.width - width) / 2),
           CentredBaseline(cairo, face.y, face.y + face.height), look.text);
}

void CheckBox(cairo_t* cairo, const ControlLook& look, const Box& box) {
  // In a box 18 high the mark starts 2 down, at 2.5 with the half pixel. Its path is 13 wide, and
  // the outline brings it to the full 14.
  const double top = std::round(box.y + (box.height - kMarkSize) / 2) + 0.5;
  const double left = box.x + 0.5;
  RoundedRectangle(cairo, left, top, kMarkSize - 1, kMarkSize - 1, 3.5);
  if (look.on) {
    FillAndStroke(cairo, AccentShade(look), AccentShade(look));
    cairo_move_to(cairo, left + 3, top + 7);
    cairo_line_to(cairo, left + 5.5, top + 9.5);
    cairo_line_to(cairo, left + 10, top + 3.5);
    SetShade(cairo, style::kOnAccent);
    // Width, cap and join stay set after the tick; PaintControl's restore undoes them.
    cairo_set_line_width(cairo, 2.0);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cairo);
  } else {
    FillAndStroke(cairo, style::kControlFace, style::kControlBorder);
  }
  MarkTitle(cairo, look, box);
}

void RadioButton(cairo_t* cairo, const ControlLook& look, const Box& box) {
  // A whole-numbered centre and a radius of 6.5 put the outer edge of the outline exactly 7 from
  // the centre, matching the check box's size.
  const double centreY = std::round(box.y + box.height / 2);
  const double centreX = box.x + kMarkSize / 2;
  cairo_new_sub_path(cairo);
  cairo_arc(cairo, centreX, centreY, kMarkSize / 2 - 0.5, 0, 2 * M_PI);
  if (look.on) {
    FillAndStroke(cairo, AccentShade(look), AccentShade(look));
    cairo_arc(cairo, centreX, centreY, 2.75, 0, 2 * M_PI);
    SetShade(cairo, style::kOnAccent);
    cairo_fill(cairo);
  } else {
    FillAndStroke(cairo, style::kControlFace, style::kControlBorder);
  }
  MarkTitle(cairo, look, box);
}

void Popup(cairo_t* cairo, const ControlLook& look, const Box& box) {
  // A negative label width counts as 0 and one wider than the control as its full width. The
  // label's space is reserved even when the label is empty.
  const double labelWidth = std::clamp<double>(look.labelWidth, 0, box.width);
  if (labelWidth > 0 && !look.label.empty()) {
    SetShade(cairo, TextShade(look));
    ShowText(cairo, box.x, CentredBaseline(cairo, box.y, box.y + box.height), look.label);
  }
  // A box 200 wide with a label width of 60 gets a face starting at 60.5 and 139 wide.
  const Box face = {box.x + labelWidth + 0.5, box.y + 0.5, box.width - labelWidth - 1,
                    box.height - 2};
  Shadow(cairo, face, style::kControlRadius);
  RoundedRectangle(cairo, face.x, face.y, face.width, face.height, style::kControlRadius);
  FillAndStroke(cairo, style::kControlFace, style::kControlBorder);

  cairo_save(cairo);
  // Long text is cut where the arrow part begins, 121 into a face 139 wide. The restore below
  // lifts this clip again, or the arrow would be cut away too.
  cairo_rectangle(cairo, face.x, face.y, face.width - kArrowWidth, face.height);
  cairo_clip(cairo);
  SetShade(cairo, TextShade(look));
  ShowText(cairo, face.x + kTextInset, CentredBaseline(cairo, face.y, face.y + face.height),
           look.text);
  cairo_restore(cairo);

  // The arrow: a small rounded accent pill holding a downward chevron.
  const Box pill = {face.x + face.width - kArrowWidth + 2, face.y + 2, kArrowWidth - 4,
                    face.height - 4};
  // The pill is 14 wide and ends 2 short of the face's right edge, so the white face shows around
  // it.
  RoundedRectangle(cairo, pill.x, pill.y, pill.width, pill.height, 3.5);
  SetShade(cairo, AccentShade(look));
  cairo_fill(cairo);
  const double middleX = pill.x + pill.width / 2;
  const double middleY = pill.y + pill.height / 2;
  cairo_move_to(cairo, middleX - 3.5, middleY - 1.5);
  cairo_line_to(cairo, middleX, middleY + 2);
  cairo_line_to(cairo, middleX + 3.5, middleY - 1.5);
  SetShade(cairo, style::kOnAccent);
  cairo_set_line_width(cairo, 1.6);
  cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cairo);
}

// The selection is painted before the text so that the letters stay readable on it. Drawing
// reaches beyond the box: the field's outline ends 3 pixels outside, and the focus ring fills the
// next 3, so a focused field needs 6 free pixels around it.
void EditText(cairo_t* cairo, const ControlLook& look, const Box& box) {
  // Classic edit texts are drawn 3 pixels outside their rectangle.
  const Box field = {box.x - 2.5, box.y - 2.5, box.width + 5, box.height + 5};
  if (look.focused && look.active) {
    RoundedRectangle(cairo, field.x - 2, field.y - 2, field.width + 4, field.height + 4, 3);
    SetShade(cairo, style::kFocusRing);
    cairo_set_line_width(cairo, 3.0);
    cairo_stroke(cairo);
  }
  cairo_rectangle(cairo, field.x, field.y, field.width, field.height);
  FillAndStroke(cairo, style::kControlFace, style::kControlBorder);

  const std::string& text = look.text;
  // Negative values are raised to 0 before the cast, because -1 as size_t would be huge and put
  // the start at the end of the text.
  const size_t start =
      std::min<size_t>(size_t(std::max<int16_t>(look.selectionStart, 0)), text.size());
  // The end never falls before the start: with 5 bytes of text, start 4 and end 2 give end 4, an
  // empty selection shown as a caret.
  const size_t end =
      std::clamp<size_t>(size_t(std::max<int16_t>(look.selectionEnd, 0)), start, text.size());
  // Offsets count MacRoman bytes, one to a character, so cutting the text here cannot split a
  // character before it is converted.
  const double before = TextAdvance(cairo, std::string_view(text).substr(0, start));
  const double selected = TextAdvance(cairo, std::string_view(text).substr(start, end - start));
  if (look.focused && look.active) {
    SetShade(cairo, style::kSelection);
    if (end > start) {
      cairo_rectangle(cairo, box.x + before, box.y, selected, box.height);
      cairo_fill(cairo);
    } else {
      SetShade(cairo, style::kText);
      // Rounding puts the one-point caret on whole coordinates, as a fractional position would
      // blur it.
      cairo_rectangle(cairo, std::round(box.x + before), box.y + 1, 1, box.height - 2);
      cairo_fill(cairo);
    }
  }
  SetShade(cairo, TextShade(look));
  ShowText(cairo, box.x, CentredBaseline(cairo, box.y, box.y + box.height), text);
}

}  // namespace

void PaintControl(cairo_t* cairo, const ControlLook& look) {
  const Box box = BoxOf(look.rect);
  cairo_save(cairo);
  // This has to come before the switch, as the painters measure and centre their text in the
  // current font without selecting one.
  SelectFont(cairo, SystemStyle());
  switch (look.kind) {
    case ControlKind::kPushButton:
      PushButton(cairo, look, box);
      break;
    case ControlKind::kCheckBox:
      CheckBox(cairo, look, box);
      break;
    case ControlKind::kRadioButton:
      RadioButton(cairo, look, box);
      break;
    case ControlKind::kPopup:
      Popup(cairo, look, box);
      break;
    case ControlKind::kEditText:
      EditText(cairo, look, box);
      break;
  }
  cairo_restore(cairo);
}

namespace {

// A rectangle path whose top corners are rounded and bottom corners square, as windows are.
void WindowShape(cairo_t* cairo, double x, double y, double width, double height, double radius) {
  cairo_new_sub_path(cairo);
  cairo_move_to(cairo, x, y + height);
  // Each arc is joined to the previous point by a straight line, which draws the left side and the
  // top. The radius is not capped here as it is in RoundedRectangle, so the shape must be large
  // enough for it.
  cairo_arc(cairo, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_arc(cairo, x + width - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_line_to(cairo, x + width, y + height);
  cairo_close_path(cairo);
}

}  // namespace

// The body is filled over the content area too, so the frame has to be painted before anything
// inside the window.
void PaintWindowFrame(cairo_t* cairo, const WindowFrameLook& look) {
  constexpr double kTitleBar = 22.0;
  constexpr double kRadius = 8.0;
  const Box content = BoxOf(look.content);
  // With content at y = 0 and 100 high, a title bar puts the top at -23 and makes the frame 124
  // high, borders included.
  const double top = content.y - (look.hasTitleBar ? kTitleBar : 0) - 1;
  const Box frame = {content.x - 1, top, content.width + 2, content.y + content.height + 1 - top};
  cairo_save(cairo);
  // Eight faint layers overlap near the frame and thin out to one at the edge, which makes the
  // shadow soft. Moved down by 3, it reaches 5 above the frame, 8 to each side and 11 below.
  for (int spread = 8; spread >= 1; spread -= 1) {
    RoundedRectangle(cairo, frame.x - spread, frame.y - spread + 3, frame.width + 2 * spread,
                     frame.height + 2 * spread, kRadius + spread);
    SetShade(cairo, {0, 0, 0, 0.018});
    cairo_fill(cairo);
  }
  WindowShape(cairo, frame.x + 0.5, frame.y + 0.5, frame.width - 1, frame.height - 1, kRadius);
  FillAndStroke(cairo, style::kWindowBackground, style::kWindowBorder);
  if (look.hasTitleBar) {
    cairo_save(cairo);
    // The clip lies one pixel inside the frame with a radius of 7, so the gradient follows the
    // rounded corners and leaves the border visible.
    WindowShape(cairo, frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2, kRadius - 1);
    cairo_clip(cairo);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, frame.y, 0, content.y);
    // An inactive window has the same shade at both ends, which gives a flat bar.
    const Shade top = look.active ? style::kTitleBarTop : style::kWindowBackground;
    const Shade bottom = look.active ? style::kTitleBarBottom : style::kWindowBackground;
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.red, top.green, top.blue);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.red, bottom.green, bottom.blue);
    cairo_rectangle(cairo, frame.x, frame.y, frame.width, content.y - frame.y);
    cairo_set_source(cairo, gradient);
    cairo_fill(cairo);
    // The context holds its own reference to the pattern, so only the one from its creation is
    // dropped here.
    cairo_pattern_destroy(gradient);
    cairo_restore(cairo);
    // The line fills the last row above the content, from content.y - 1 to content.y.
    cairo_move_to(cairo, content.x, content.y - 0.5);
    cairo_line_to(cairo, content.x + content.width, content.y - 0.5);
    SetShade(cairo, {0.78, 0.78, 0.78});
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // This call is needed for the size; the next one changes only the face to bold, and both must
    // precede the measuring of the title.
    SelectFont(cairo, SystemStyle());
    cairo_select_font_face(cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    SetShade(cairo, look.active ? style::kText : style::kDisabledText);
    const double width = TextAdvance(cairo, look.title);
    ShowText(cairo, std::round(content.x + (content.width - width) / 2),
             CentredBaseline(cairo, frame.y, content.y), look.title);
  }
  cairo_restore(cairo);
}
