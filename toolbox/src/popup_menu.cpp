// PopUpMenuSelect: the choice comes from the tracker that the host installs.
#include "menu_record.h"

namespace {

// Asks an installed callback for the popup choice and packs the answer. The result is 0 unless the
// menu is live and listed, and both it and the chosen item are enabled.
PopUpMenuTracker& TheTracker() {
  static auto* tracker = new PopUpMenuTracker;
  return *tracker;
}

}  // namespace

void SetPopUpMenuTracker(PopUpMenuTracker tracker) {
  TheTracker() = std::move(tracker);
}

int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem) {
  if (!TheTracker() || !FindMenu(menu) || GetMenuHandle(GetMenuID(menu)) != menu) return 0;
  const int16_t chosen = TheTracker()(menu, Point{top, left}, popUpItem);
  if (chosen < 1 || !IsMenuItemEnabled(menu, 0) || !IsMenuItemEnabled(menu, chosen)) return 0;
  // The casts to uint16_t keep a negative ID from spreading its sign. ID 128 and item 3 give
  // 0x00800003.
  return int32_t(uint32_t(uint16_t(GetMenuID(menu))) << 16 | uint16_t(chosen));
}
