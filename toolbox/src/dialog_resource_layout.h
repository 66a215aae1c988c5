// The fixed parts of DLOG, DITL, CNTL and MENU resources, byte for byte. Each is followed by
// the variable parts that the comments name.
#pragma once

#include <cstddef>

#include "abi/types.h"
#include "big_endian.h"

struct BeRect {
  Be16 top;
  Be16 left;
  Be16 bottom;
  Be16 right;

  Rect get() const {
    return {int16_t(top.get()), int16_t(left.get()), int16_t(bottom.get()), int16_t(right.get())};
  }
  void set(const Rect& rect) {
    top.set(uint16_t(rect.top));
    left.set(uint16_t(rect.left));
    bottom.set(uint16_t(rect.bottom));
    right.set(uint16_t(rect.right));
  }
};
static_assert(sizeof(BeRect) == 8);
static_assert(offsetof(BeRect, top) == 0);
static_assert(offsetof(BeRect, left) == 2);
static_assert(offsetof(BeRect, bottom) == 4);
static_assert(offsetof(BeRect, right) == 6);

// Then the title (length byte and text), a pad byte when that leaves the length odd, and an
// optional 16-bit position code.
struct DialogHeader {
  BeRect bounds;
  Be16 procID;
  uint8_t visible;
  uint8_t filler1;
  uint8_t goAway;
  uint8_t filler2;
  Be32 refCon;
  Be16 itemListID;
};
static_assert(sizeof(DialogHeader) == 20);
static_assert(offsetof(DialogHeader, bounds) == 0);
static_assert(offsetof(DialogHeader, procID) == 8);
static_assert(offsetof(DialogHeader, visible) == 10);
static_assert(offsetof(DialogHeader, goAway) == 12);
static_assert(offsetof(DialogHeader, refCon) == 14);
static_assert(offsetof(DialogHeader, itemListID) == 18);

// The item count minus one (0xFFFF for none), then the items.
struct ItemListHeader {
  Be16 countMinusOne;
};
static_assert(sizeof(ItemListHeader) == 2);

// Then dataLength bytes (a text, or a 16-bit resource ID for control items), and a pad byte
// when dataLength is odd.
struct ItemHeader {
  Be32 placeholder;  // room for the item's handle or procedure once loaded; 0 in files
  BeRect rect;
  uint8_t kind;  // high bit: disabled
  uint8_t dataLength;
};
static_assert(sizeof(ItemHeader) == 14);
static_assert(offsetof(ItemHeader, placeholder) == 0);
static_assert(offsetof(ItemHeader, rect) == 4);
static_assert(offsetof(ItemHeader, kind) == 12);
static_assert(offsetof(ItemHeader, dataLength) == 13);

constexpr uint8_t kItemDisabled = 0x80;

struct ControlItemData {
  Be16 controlID;
};
static_assert(sizeof(ControlItemData) == 2);

// Then the title (length byte and text).
struct ControlHeader {
  BeRect rect;
  Be16 value;
  uint8_t visible;
  uint8_t filler;
  Be16 max;
  Be16 min;
  Be16 procID;
  Be32 refCon;
};
static_assert(sizeof(ControlHeader) == 22);
static_assert(offsetof(ControlHeader, rect) == 0);
static_assert(offsetof(ControlHeader, value) == 8);
static_assert(offsetof(ControlHeader, visible) == 10);
static_assert(offsetof(ControlHeader, max) == 12);
static_assert(offsetof(ControlHeader, min) == 14);
static_assert(offsetof(ControlHeader, procID) == 16);
static_assert(offsetof(ControlHeader, refCon) == 18);

// Then the title (length byte and text), the items, and a zero byte.
struct MenuHeader {
  Be16 menuID;
  Be16 width;
  Be16 height;
  Be16 procID;
  Be16 filler;
  Be32 enableFlags;
};
static_assert(sizeof(MenuHeader) == 14);
static_assert(offsetof(MenuHeader, menuID) == 0);
static_assert(offsetof(MenuHeader, width) == 2);
static_assert(offsetof(MenuHeader, height) == 4);
static_assert(offsetof(MenuHeader, procID) == 6);
static_assert(offsetof(MenuHeader, filler) == 8);
static_assert(offsetof(MenuHeader, enableFlags) == 10);

// Follows each item's text (length byte and text).
struct MenuItemTrailer {
  uint8_t icon;
  uint8_t key;
  uint8_t mark;
  uint8_t style;
};
static_assert(sizeof(MenuItemTrailer) == 4);

struct LengthByte {
  uint8_t length;
};
static_assert(sizeof(LengthByte) == 1);
