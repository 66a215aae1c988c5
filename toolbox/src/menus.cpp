// Menus and their items.
#include <algorithm>

#include "menu_record.h"
#include "registry.h"
#include "resource_data.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

// Creates menus, edits their items and reads their state through references that the registry
// resolves to live records. A reference it does not know makes edits do nothing and queries give
// zero, false or an empty text. GetMenu and NewMenu both build their record in
// NewMenuFromTemplate. Items are numbered from 1, and 0 means the menu itself in the enabling
// calls.
OpaqueMenu* FindMenu(MenuRef menu) {
  return RegistryOf<OpaqueMenu>().Find(menu);
}

// The result points into the items vector, so inserting or deleting an item of this menu can
// invalidate it.
MenuEntry* FindMenuEntry(MenuRef menu, int16_t item) {
  OpaqueMenu* found = FindMenu(menu);
  if (!found || item < 1 || size_t(item) > found->items.size()) return nullptr;
  return &found->items[size_t(item) - 1];
}

// Carries over what OpaqueMenu has room for; the template's size and procID, and each item's icon,
// key and style, are dropped.
MenuRef NewMenuFromTemplate(const MenuTemplate& menu) {
  auto made = std::make_unique<OpaqueMenu>();
  made->id = menu.menuID;
  made->title = menu.title;
  made->enabled = menu.enabled;
  for (const MenuItemTemplate& item : menu.items) {
    made->items.push_back({item.text, item.enabled, item.mark});
  }
  return RegistryOf<OpaqueMenu>().Add(std::move(made));
}

// A missing and a damaged resource both give null and differ in the message alone. The error text
// may be null, and it is left untouched on success.
MenuRef GetMenu(int16_t resourceID, std::string* error) {
  const std::string name = "MENU " + std::to_string(resourceID);
  auto data = ResourceDataInChain(kMenuType, resourceID);
  if (!data) {
    if (error) *error = "there is no " + name + " in the resource chain";
    return nullptr;
  }
  try {
    return NewMenuFromTemplate(DecodeMenuTemplate(*data));
  } catch (const ResourceFormatError& damaged) {
    if (error) *error = name + " is damaged: " + damaged.what();
    return nullptr;
  }
}

// The menu starts enabled, without items and outside the menu list, so GetMenuHandle finds it only
// after InsertMenu.
MenuRef NewMenu(int16_t menuID, const Str255& title) {
  return NewMenuFromTemplate({menuID, 0, 0, 0, true, Str255Bytes(title), {}});
}

void DisposeMenu(MenuRef menu) {
  if (!FindMenu(menu)) return;
  // The list entry must go while the menu is still live: FindListed asks each listed menu for its
  // ID, and a stale entry would answer 0.
  RemoveFromMenuList(menu);
  RegistryOf<OpaqueMenu>().Remove(menu);
}

int16_t GetMenuID(MenuRef menu) {
  const OpaqueMenu* found = FindMenu(menu);
  return found ? found->id : 0;
}

void GetMenuTitle(MenuRef menu, Str255& title) {
  const OpaqueMenu* found = FindMenu(menu);
  title = MakeStr255(found ? found->title : "");
}

int16_t CountMenuItems(MenuRef menu) {
  const OpaqueMenu* found = FindMenu(menu);
  return found ? int16_t(found->items.size()) : 0;
}

void AppendMenuItemText(MenuRef menu, const Str255& text) {
  InsertMenuItemText(menu, text, CountMenuItems(menu));
}

void InsertMenuItemText(MenuRef menu, const Str255& text, int16_t afterItem) {
  OpaqueMenu* found = FindMenu(menu);
  if (!found || found->items.size() >= 0x7FFF) return;
  // A negative position inserts in front and one past the end appends. With three items, afterItem
  // 1 makes the new item number 2, and afterItem 9 makes it number 4.
  const size_t at =
      std::clamp<size_t>(afterItem < 0 ? 0 : size_t(afterItem), 0, found->items.size());
  found->items.insert(found->items.begin() + ptrdiff_t(at), MenuEntry{Str255Bytes(text)});
}

void DeleteMenuItem(MenuRef menu, int16_t item) {
  // A non-null entry also proves that the menu is live, so the next lookup can be dereferenced.
  if (!FindMenuEntry(menu, item)) return;
  auto& items = FindMenu(menu)->items;
  items.erase(items.begin() + (item - 1));
}

void GetMenuItemText(MenuRef menu, int16_t item, Str255& text) {
  const MenuEntry* entry = FindMenuEntry(menu, item);
  text = MakeStr255(entry ? entry->text : "");
}

void SetMenuItemText(MenuRef menu, int16_t item, const Str255& text) {
  if (MenuEntry* entry = FindMenuEntry(menu, item)) entry->text = Str255Bytes(text);
}

namespace {

// Item 0 switches the menu's own flag and leaves the items' flags alone, so enabling the menu
// again brings back their earlier states.
void SetEnabled(MenuRef menu, int16_t item, bool enabled) {
  if (item == 0) {
    if (OpaqueMenu* found = FindMenu(menu)) found->enabled = enabled;
  } else if (MenuEntry* entry = FindMenuEntry(menu, item)) {
    entry->enabled = enabled;
  }
}

}  // namespace

void EnableMenuItem(MenuRef menu, int16_t item) {
  SetEnabled(menu, item, true);
}

void DisableMenuItem(MenuRef menu, int16_t item) {
  SetEnabled(menu, item, false);
}

bool IsMenuItemEnabled(MenuRef menu, int16_t item) {
  if (item == 0) {
    const OpaqueMenu* found = FindMenu(menu);
    return found && found->enabled;
  }
  const MenuEntry* entry = FindMenuEntry(menu, item);
  return entry && entry->enabled;
}

void CheckMenuItem(MenuRef menu, int16_t item, bool checked) {
  // Unchecking clears whatever mark the item had, including a different one that came from its
  // template.
  if (MenuEntry* entry = FindMenuEntry(menu, item)) entry->mark = checked ? kCheckMark : 0;
}

bool IsMenuItemChecked(MenuRef menu, int16_t item) {
  const MenuEntry* entry = FindMenuEntry(menu, item);
  return entry && entry->mark == kCheckMark;
}

int32_t LiveMenuCount() {
  return RegistryOf<OpaqueMenu>().size();
}
