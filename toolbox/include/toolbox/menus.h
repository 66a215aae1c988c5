// Menus: a titled list of items with texts, enabled flags and check marks; the menu list;
// popping a menu up. Items are numbered from 1. Calls given a menu that does not exist (null,
// or disposed of) or an item outside 1 to CountMenuItems do nothing and answer 0, false or an
// empty text. Texts are MacRoman.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "abi/types.h"

// A new menu from MENU resource resourceID found through the resource chain, with the ID, title
// and items that the resource gives; null when it is missing or damaged, with *error (when
// given) saying which. Each call makes a new menu, disposed of with DisposeMenu.
MenuRef GetMenu(int16_t resourceID, std::string* error = nullptr);
// A new empty, enabled menu.
MenuRef NewMenu(int16_t menuID, const Str255& title);
// Frees the menu, taking it out of the menu list first.
void DisposeMenu(MenuRef menu);

int16_t GetMenuID(MenuRef menu);
void GetMenuTitle(MenuRef menu, Str255& title);

int16_t CountMenuItems(MenuRef menu);
// Adds an enabled, unmarked item at the end; InsertMenuItemText after item afterItem (0: at the
// start; beyond the last: at the end).
void AppendMenuItemText(MenuRef menu, const Str255& text);
void InsertMenuItemText(MenuRef menu, const Str255& text, int16_t afterItem);
void DeleteMenuItem(MenuRef menu, int16_t item);
void GetMenuItemText(MenuRef menu, int16_t item, Str255& text);
void SetMenuItemText(MenuRef menu, int16_t item, const Str255& text);

// Item 0 stands for the whole menu.
void EnableMenuItem(MenuRef menu, int16_t item);
void DisableMenuItem(MenuRef menu, int16_t item);
bool IsMenuItemEnabled(MenuRef menu, int16_t item);

// The check mark beside an item.
void CheckMenuItem(MenuRef menu, int16_t item, bool checked);
bool IsMenuItemChecked(MenuRef menu, int16_t item);

// The menu list. beforeID: the ID of the menu to insert before, 0 (or an ID not in the list)
// for the end of the menu bar, hierMenu for the hierarchical and popup menus. A menu whose ID
// is already in the list is not inserted again.
constexpr int16_t hierMenu = -1;
void InsertMenu(MenuRef menu, int16_t beforeID);
void DeleteMenu(int16_t menuID);
// The menu of that ID in the menu list, or null.
MenuRef GetMenuHandle(int16_t menuID);
bool IsMenuHierarchical(int16_t menuID);  // in the list as a hierarchical menu

// Who chooses from popped-up menus: given the menu, where its top left corner is to be (global
// coordinates) and the item it opens on, it answers the chosen item, or 0 for none.
using PopUpMenuTracker = std::function<int16_t(MenuRef menu, Point where, int16_t openOn)>;
// Installs the tracker (an empty one removes it).
void SetPopUpMenuTracker(PopUpMenuTracker tracker);

// Pops the menu up with item popUpItem at (top, left) and answers the choice: the menu ID in the
// high word and the item in the low word, or 0 when nothing was chosen. Nothing is chosen when
// no tracker is installed, when the menu is not in the menu list, or when the tracker answers
// 0, an item that does not exist, or a disabled item (or the whole menu is disabled).
// A menu of ID 0 gives 0 in the high word either way: give popped-up menus nonzero IDs.
int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem);

// Menus not yet disposed of (a dialog's popup menus included), for leak checks.
int32_t LiveMenuCount();
