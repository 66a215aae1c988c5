// A canvas that renders with Cairo into an image, and pictures of dialogs as PNG files.
// Native builds only (library toolbox_cairo).
#pragma once

#include <string>

#include "toolbox/canvas.h"

struct _cairo;
struct _cairo_surface;

class CairoCanvas : public Canvas {
 public:
  // An image of area (in the local coordinates of the port it will draw for), scale device
  // pixels per point, transparent until drawn on.
  explicit CairoCanvas(const Rect& area, double scale = 2.0);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // Writes the image as a PNG file; false with *error (when given) saying why when it cannot.
  bool WritePng(const std::string& path, std::string* error = nullptr) const;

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

 private:
  _cairo_surface* surface_;
  _cairo* cairo_;
};

// Draws the dialog (DrawDialog) onto a CairoCanvas that covers its window with a margin for
// the shadow, and writes it to path as a PNG. The port's own canvas is put back afterwards.
// False with *error (when given) saying why when the dialog does not exist or the file cannot
// be written.
bool WriteDialogPng(DialogRef dialog, const std::string& path, std::string* error = nullptr,
                    double scale = 2.0);
