// Pictures of dialogs: DrawDialog onto a Cairo canvas that covers the window and its shadow.
#include <memory>

#include "toolbox/cairo_canvas.h"
#include "toolbox/dialogs.h"
#include "toolbox/quickdraw.h"
#include "toolbox/windows.h"

namespace {

// Room around the window for its shadow.
constexpr int16_t kShadowMargin = 12;

// Puts the port's own canvas back when the picture is done.
class CanvasSwap {
 public:
  CanvasSwap(CGrafPtr port, std::shared_ptr<Canvas> canvas)
      : port_(port), saved_(SetPortCanvas(port, std::move(canvas))) {}
  ~CanvasSwap() { SetPortCanvas(port_, std::move(saved_)); }
  CanvasSwap(const CanvasSwap&) = delete;
  CanvasSwap& operator=(const CanvasSwap&) = delete;

 private:
  CGrafPtr port_;
  std::shared_ptr<Canvas> saved_;
};

}  // namespace

bool WriteDialogPng(DialogRef dialog, const std::string& path, std::string* error, double scale) {
  WindowRef window = GetDialogWindow(dialog);
  if (!window) {
    if (error) *error = "there is no such dialog to draw";
    return false;
  }
  Rect area;
  GetWindowStructureBounds(window, &area);
  area = {int16_t(area.top - kShadowMargin), int16_t(area.left - kShadowMargin),
          int16_t(area.bottom + kShadowMargin), int16_t(area.right + kShadowMargin)};
  auto picture = std::make_shared<CairoCanvas>(area, scale);
  {
    CanvasSwap swap(GetWindowPort(window), picture);
    DrawDialog(dialog);
  }
  return picture->WritePng(path, error);
}
