// The menu list: the menu bar's menus in order, and the hierarchical and popup menus.
#include <algorithm>
#include <vector>

#include "menu_record.h"

namespace {

// Keeps one ordered list of menu references, each flagged as hierarchical or not, and looks
// entries up by menu ID. InsertMenu takes only live menus and refuses an ID that is already
// listed. The entries do not own their menus, so DisposeMenu has RemoveFromMenuList drop the entry
// before the record is destroyed.
struct ListedMenu {
  MenuRef menu;
  bool hierarchical;
};

std::vector<ListedMenu>& TheList() {
  static auto* list = new std::vector<ListedMenu>;
  return *list;
}

std::vector<ListedMenu>::iterator FindListed(int16_t menuID) {
  auto& list = TheList();
  return std::find_if(list.begin(), list.end(), [menuID](const ListedMenu& listed) {
    return GetMenuID(listed.menu) == menuID;
  });
}

}  // namespace

void RemoveFromMenuList(MenuRef menu) {
  std::erase_if(TheList(), [menu](const ListedMenu& listed) { return listed.menu == menu; });
}

void InsertMenu(MenuRef menu, int16_t beforeID) {
  if (!FindMenu(menu) || FindListed(GetMenuID(menu)) != TheList().end()) return;
  if (beforeID == hierMenu) {
    TheList().push_back({menu, true});
    return;
  }
  auto before = beforeID == 0 ? TheList().end() : FindListed(beforeID);
  // A new bar menu is not placed in front of a hierarchical entry; such a beforeID, like one that
  // is not listed, appends.
  if (before != TheList().end() && before->hierarchical) before = TheList().end();
  TheList().insert(before, {menu, false});
}

void DeleteMenu(int16_t menuID) {
  if (auto listed = FindListed(menuID); listed != TheList().end()) TheList().erase(listed);
}

MenuRef GetMenuHandle(int16_t menuID) {
  auto listed = FindListed(menuID);
  return listed == TheList().end() ? nullptr : listed->menu;
}

bool IsMenuHierarchical(int16_t menuID) {
  auto listed = FindListed(menuID);
  return listed != TheList().end() && listed->hierarchical;
}
