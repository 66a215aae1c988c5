// The types both sides of the module contract speak: memory handles, length-prefixed strings,
// geometry, four-character codes, events and the opaque references of windows, dialogs and menus.
#pragma once

#include <cstddef>
#include <cstdint>

// A pointer to a relocatable block, and a handle: a pointer to the block's master pointer.
using Ptr = char*;
using Handle = char**;

// Result code of toolbox calls; 0 is success.
using OSErr = int16_t;
constexpr OSErr noErr = 0;
constexpr OSErr memFullErr = -108;
constexpr OSErr nilHandleErr = -109;
constexpr OSErr resNotFound = -192;
constexpr OSErr resFNotFound = -193;
constexpr OSErr mapReadErr = -199;
constexpr OSErr eofErr = -39;

// Four-character code, first character in the most significant byte.
using OSType = uint32_t;
constexpr OSType FourCharCode(const char (&code)[5]) {
  return (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16) |
         (OSType(uint8_t(code[2])) << 8) | OSType(uint8_t(code[3]));
}

// A length-prefixed string: bytes[0] holds the length 0..255, bytes[1..length] the MacRoman
// characters. No terminating zero. Kept as a struct so that it can be returned by value.
struct Str255 {
  uint8_t bytes[256];
};
static_assert(sizeof(Str255) == 256);

// Rectangle and point in QuickDraw order (vertical first).
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};
static_assert(sizeof(Rect) == 8);

struct Point {
  int16_t v;
  int16_t h;
};
static_assert(sizeof(Point) == 4);

// Event record handed to modal filter procedures.
struct EventRecord {
  uint16_t what;
  uint32_t message;
  uint32_t when;
  Point where;
  uint16_t modifiers;
};

constexpr uint16_t nullEvent = 0;
constexpr uint16_t mouseDown = 1;
constexpr uint16_t mouseUp = 2;
constexpr uint16_t keyDown = 3;
constexpr uint16_t updateEvt = 6;

// Opaque references of the window, dialog, menu and drawing-port layer.
struct OpaqueWindow;
struct OpaqueDialog;
struct OpaqueMenu;
struct OpaquePort;
struct OpaqueModalFilter;
struct OpaqueThemeDrawingState;
using WindowRef = OpaqueWindow*;
using DialogRef = OpaqueDialog*;
using MenuRef = OpaqueMenu*;
using GrafPtr = OpaquePort*;
using CGrafPtr = OpaquePort*;
using ThemeDrawingState = OpaqueThemeDrawingState*;

// A modal filter procedure: true when it handled the event (and set *itemHit).
using ModalFilterProcPtr = uint8_t (*)(DialogRef dialog, EventRecord* event, int16_t* itemHit);
// A routine descriptor wrapping a filter procedure; made and disposed of by the toolbox.
using ModalFilterUPP = OpaqueModalFilter*;

// Drawing procedure of a dialog's user item.
using UserItemProcPtr = void (*)(DialogRef dialog, int16_t item);
