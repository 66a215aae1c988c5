// Ports: the current port, its text settings, colours, clip and canvas.
#include "port_record.h"
#include "registry.h"
#include "toolbox/recording_canvas.h"

namespace {

// Keeps a screen port and a current port, and sends drawing and text settings to the current one.
// Drawing passes rectangles unchanged to that port's canvas, adding the foreground colour where it
// is needed. The screen port is made on first use and DisposePort refuses to remove it, so there
// is a live port to fall back on. Queries that take a port give defaults when it is not live.
constexpr int16_t kScreenWidth = 1024;
constexpr int16_t kScreenHeight = 768;

struct Ports {
  GrafPtr screen = nullptr;
  GrafPtr current = nullptr;
};

// NewPort must not call ThePorts, because it runs inside this static's initialiser and would enter
// it again.
Ports& ThePorts() {
  static auto* ports = [] {
    auto* made = new Ports;
    made->screen = NewPort(kScreenWidth, kScreenHeight, Point{0, 0});
    made->current = made->screen;
    return made;
  }();
  return *ports;
}

}  // namespace

GrafPtr NewPort(int16_t width, int16_t height, Point origin) {
  auto port = std::make_unique<OpaquePort>();
  port->bounds = {0, 0, height, width};
  port->origin = origin;
  port->clip = port->bounds;
  port->canvas = std::make_shared<RecordingCanvas>();
  // The canvas gets the clip as well as the port, so the two agree from the start. The new port
  // does not become current.
  port->canvas->SetClip(port->clip);
  return RegistryOf<OpaquePort>().Add(std::move(port));
}

void DisposePort(GrafPtr port) {
  if (port == ThePorts().screen) return;
  // Moves off the port before its record goes, since CurrentPort dereferences its lookup without a
  // null check.
  if (ThePorts().current == port) ThePorts().current = ThePorts().screen;
  RegistryOf<OpaquePort>().Remove(port);
}

OpaquePort* FindPort(GrafPtr port) {
  return RegistryOf<OpaquePort>().Find(port);
}

OpaquePort& CurrentPort() {
  return *FindPort(ThePorts().current);
}

void GetPort(GrafPtr* port) {
  if (port) *port = ThePorts().current;
}

void SetPort(GrafPtr port) {
  // An unknown reference leaves the current port unchanged, which keeps CurrentPort valid.
  if (FindPort(port)) ThePorts().current = port;
}

GrafPtr GetScreenPort() {
  return ThePorts().screen;
}

void TextFont(int16_t font) {
  CurrentPort().font = font;
}

void TextSize(int16_t size) {
  CurrentPort().size = size;
}

void RGBForeColor(const RGBColor* color) {
  if (color) CurrentPort().foreColor = *color;
}

void GetForeColor(RGBColor* color) {
  if (color) *color = CurrentPort().foreColor;
}

void ClipRect(const Rect* rect) {
  if (!rect) return;
  OpaquePort& port = CurrentPort();
  // The port keeps its own copy because SetPortCanvas applies it to a canvas installed later.
  port.clip = *rect;
  port.canvas->SetClip(port.clip);
}

void EraseRect(const Rect* rect) {
  if (rect) CurrentPort().canvas->EraseRect(*rect);
}

void FrameRect(const Rect* rect) {
  if (rect) CurrentPort().canvas->FrameRect(*rect, CurrentPort().foreColor);
}

void PaintRect(const Rect* rect) {
  if (rect) CurrentPort().canvas->FillRect(*rect, CurrentPort().foreColor);
}

void GlobalToLocal(Point* point) {
  if (!point) return;
  // With the origin at v 40, h 100, the global point v 50, h 130 becomes v 10, h 30; LocalToGlobal
  // adds the same origin back.
  const Point origin = CurrentPort().origin;
  point->v = int16_t(point->v - origin.v);
  point->h = int16_t(point->h - origin.h);
}

void LocalToGlobal(Point* point) {
  if (!point) return;
  const Point origin = CurrentPort().origin;
  point->v = int16_t(point->v + origin.v);
  point->h = int16_t(point->h + origin.h);
}

int16_t GetPortTextFont(CGrafPtr port) {
  const OpaquePort* found = FindPort(port);
  return found ? found->font : 0;
}

int16_t GetPortTextSize(CGrafPtr port) {
  const OpaquePort* found = FindPort(port);
  return found ? found->size : 0;
}

void GetPortForeColor(CGrafPtr port, RGBColor* color) {
  if (!color) return;
  const OpaquePort* found = FindPort(port);
  *color = found ? found->foreColor : kBlackColor;
}

Rect* GetPortClipRect(CGrafPtr port, Rect* clip) {
  if (!clip) return clip;
  const OpaquePort* found = FindPort(port);
  *clip = found ? found->clip : Rect{};
  return clip;
}

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  if (!bounds) return bounds;
  const OpaquePort* found = FindPort(port);
  *bounds = found ? found->bounds : Rect{};
  return bounds;
}

bool IsPortColor(CGrafPtr port) {
  const OpaquePort* found = FindPort(port);
  return found && found->isColor;
}

PixMapHandle GetPortPixMap(CGrafPtr port) {
  OpaquePort* found = FindPort(port);
  // The handle is the address of a field inside the port record, so it must not be used after the
  // port is disposed of.
  return found ? &found->pixMapMaster : nullptr;
}

int16_t GetPixDepth(PixMapHandle pixMap) {
  return pixMap && *pixMap ? (*pixMap)->pixelSize : 0;
}

void SetPortPixelFormat(CGrafPtr port, bool isColor, int16_t depth) {
  OpaquePort* found = FindPort(port);
  // A depth outside 1 to 32 refuses the whole call, so isColor keeps its value too.
  if (!found || depth < 1 || depth > 32) return;
  found->isColor = isColor;
  found->pixMap.pixelSize = depth;
}

// The pointer is borrowed: the port holds the shared ownership, and replacing the canvas or
// disposing of the port may end its life.
Canvas* GetPortCanvas(CGrafPtr port) {
  const OpaquePort* found = FindPort(port);
  return found ? found->canvas.get() : nullptr;
}

std::shared_ptr<Canvas> SetPortCanvas(CGrafPtr port, std::shared_ptr<Canvas> canvas) {
  OpaquePort* found = FindPort(port);
  if (!found) return nullptr;
  std::shared_ptr<Canvas> replaced = std::move(found->canvas);
  // Null installs a fresh RecordingCanvas, because the drawing calls use the canvas without
  // checking it.
  found->canvas = canvas ? std::move(canvas) : std::make_shared<RecordingCanvas>();
  // The incoming canvas does not know the port's clip yet. The old canvas is returned so that the
  // caller can put it back later.
  found->canvas->SetClip(found->clip);
  return replaced;
}
