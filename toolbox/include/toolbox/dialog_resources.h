// The resources that dialogs are made of, decoded and encoded in their classic layouts:
// DLOG (the dialog window), DITL (its item list), CNTL (a control) and MENU (a menu). Every
// number is big-endian; texts are length-prefixed MacRoman. Decoders throw ResourceFormatError
// naming the problem for data that are short, long, or hold values the layout does not allow;
// encoders throw it for values that the layout cannot hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "abi/types.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

// DLOG: bounds, window kind, flags, reference constant, the DITL's ID and the window title;
// then, word-aligned, an optional position code (kept, not applied: the host places dialogs).
struct DialogTemplate {
  Rect bounds;  // global coordinates of the content
  int16_t procID;
  bool visible;
  bool goAway;
  int32_t refCon;
  int16_t itemListID;
  std::string title;
  std::optional<uint16_t> position;
};

// Item kinds as a DITL stores them (the low seven bits of the kind byte; the high bit marks a
// disabled item).
enum class ItemTemplateKind : uint8_t {
  kUser = 0,
  kButton = 4,
  kCheckBox = 5,
  kRadioButton = 6,
  kControl = 7,  // a control made from the CNTL resource that the item names
  kStaticText = 8,
  kEditText = 16,
};

struct ItemTemplate {
  ItemTemplateKind kind;
  Rect rect;  // local coordinates of the dialog window
  bool enabled;
  std::string text;   // buttons, check boxes, radio buttons, static and edit texts
  int16_t controlID;  // control items: the CNTL resource
};

// CNTL: rectangle, value, visibility, maximum, minimum, procID, reference constant, title.
// A popup (procIDs kPopupProcID to kPopupProcID + 15) keeps its MENU ID in min and the width
// of its title, drawn left of the box, in max.
struct ControlTemplate {
  Rect rect;
  int16_t value;
  bool visible;
  int16_t max;
  int16_t min;
  int16_t procID;
  int32_t refCon;
  std::string title;
};

constexpr int16_t kPushButtonProcID = 0;
constexpr int16_t kCheckBoxProcID = 1;
constexpr int16_t kRadioButtonProcID = 2;
constexpr int16_t kPopupProcID = 1008;
// The popup variation that adds resource names to the menu; not supported by dialogs here.
constexpr int16_t kPopupAddResourceMenu = 4;

inline bool IsPopupProcID(int16_t procID) {
  return procID >= kPopupProcID && procID < kPopupProcID + 16;
}

// MENU: ID, width, height, procID (of the menu definition), enabled flags (bit 0 the menu,
// bit i item i, for items 1 to 31; later items are always enabled; the encoder sets the bits of
// positions after the last item), title, then the items (text, icon, key equivalent, mark,
// style) up to a zero byte.
struct MenuItemTemplate {
  std::string text;
  bool enabled = true;
  uint8_t icon = 0;
  uint8_t key = 0;
  uint8_t mark = 0;
  uint8_t style = 0;
};

struct MenuTemplate {
  int16_t menuID;
  int16_t width;
  int16_t height;
  int16_t procID;
  bool enabled;
  std::string title;
  std::vector<MenuItemTemplate> items;
};

constexpr int kMenuFlagItems = 31;

std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog);
DialogTemplate DecodeDialogTemplate(std::span<const uint8_t> data);

std::vector<uint8_t> EncodeItemList(const std::vector<ItemTemplate>& items);
std::vector<ItemTemplate> DecodeItemList(std::span<const uint8_t> data);

std::vector<uint8_t> EncodeControlTemplate(const ControlTemplate& control);
ControlTemplate DecodeControlTemplate(std::span<const uint8_t> data);

std::vector<uint8_t> EncodeMenuTemplate(const MenuTemplate& menu);
MenuTemplate DecodeMenuTemplate(std::span<const uint8_t> data);
