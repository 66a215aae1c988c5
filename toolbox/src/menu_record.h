// What a menu holds.
#pragma once

#include <string>
#include <vector>

#include "toolbox/dialog_resources.h"
#include "toolbox/menus.h"

// The mark character of a checked item.
constexpr uint8_t kCheckMark = 0x12;

struct MenuEntry {
  std::string text;  // MacRoman
  bool enabled = true;
  uint8_t mark = 0;
};

struct OpaqueMenu {
  int16_t id = 0;
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> items;
};

// The live menu, or null.
OpaqueMenu* FindMenu(MenuRef menu);
// The item (from 1) of a live menu, or null.
MenuEntry* FindMenuEntry(MenuRef menu, int16_t item);
// A new menu holding what the template gives.
MenuRef NewMenuFromTemplate(const MenuTemplate& menu);
// Removes the menu from the menu list, wherever it is there.
void RemoveFromMenuList(MenuRef menu);
