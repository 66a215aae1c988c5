// A canvas that keeps every operation in order, for tests and for hosts that compare drawings.
// Its text metrics are fixed so that layouts are the same everywhere: every character is half
// the point size wide, rounded down and at least 1 (6 pixels at 12 points, 4 at 9), and lines
// are four thirds of the size apart (16 pixels at 12 points, 12 at 9).
#pragma once

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "toolbox/canvas.h"

struct ClipOperation {
  Rect clip;
};
struct EraseOperation {
  Rect rect;
};
struct FrameOperation {
  Rect rect;
  RGBColor color;
};
struct FillOperation {
  Rect rect;
  RGBColor color;
};
struct TextOperation {
  std::string text;  // MacRoman
  Rect box;
  int16_t justification;
  TextStyle style;
};
struct WindowFrameOperation {
  WindowFrameLook look;
};
struct ControlOperation {
  ControlLook look;
};

using CanvasOperation = std::variant<ClipOperation, EraseOperation, FrameOperation, FillOperation,
                                     TextOperation, WindowFrameOperation, ControlOperation>;

class RecordingCanvas : public Canvas {
 public:
  void SetClip(const Rect& clip) override;
  void EraseRect(const Rect& rect) override;
  void FrameRect(const Rect& rect, const RGBColor& color) override;
  void FillRect(const Rect& rect, const RGBColor& color) override;
  void DrawTextLine(std::string_view text, const Rect& box, int16_t justification,
                    const TextStyle& style) override;
  void DrawWindowFrame(const WindowFrameLook& look) override;
  void DrawControl(const ControlLook& look) override;
  int32_t TextWidth(std::string_view text, const TextStyle& style) override;
  int16_t LineHeight(const TextStyle& style) override;

  const std::deque<CanvasOperation>& operations() const { return operations_; }
  void Clear() { operations_.clear(); }

  // The operations of one kind, in order.
  template <typename Operation>
  std::vector<Operation> OperationsOf() const {
    std::vector<Operation> found;
    for (const CanvasOperation& operation : operations_) {
      if (const auto* match = std::get_if<Operation>(&operation)) found.push_back(*match);
    }
    return found;
  }

 private:
  std::deque<CanvasOperation> operations_;
};
