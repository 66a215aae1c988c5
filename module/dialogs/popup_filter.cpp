/*
 * Handles a mouse press in the window popup by running the menu itself, and passes each other
 * event to the standard filter, whose address the host supplies as a value. The choice goes into
 * the item's value, and the dialog loop learns of it through itemHit.
 */
#include "dialogs/popup_filter.h"

#include "abi/host_values.h"
#include "dialogs/shared_items.h"
#include "framework/host_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "util/resources.h"

namespace {
constexpr int16_t kHierarchicalMenu = -1;
constexpr int16_t kWindowPopup = shared_items::settings::kWindowPopup;
}  // namespace

uint8_t WindowPopupFilter(DialogRef dialog, EventRecord* event, int16_t* itemHit) {
  if (event->what == mouseDown) {
    const Rect box = HostGetItemRect(dialog, kWindowPopup);
    Point where = event->where;
    // The event's point is global and the item's box is local to the port, so they can be compared
    // only after this.
    GlobalToLocal(&where);
    if (PtInRect(where, &box)) {
      if (MenuRef menu = HostGetItemMenu(dialog, kWindowPopup)) {
        // PopUpMenuSelect needs the menu in the menu list; DeleteMenu takes it out again below,
        // whether or not something was chosen.
        InsertMenu(menu, kHierarchicalMenu);
        const int16_t current = HostGetItemValue(dialog, kWindowPopup);
        Point corner{box.top, box.left};
        LocalToGlobal(&corner);
        const int32_t result = PopUpMenuSelect(menu, corner.v, corner.h, current);
        // The high word is the menu ID and the low word the item: 0x00800003 means item 3 of menu
        // 128. A high word of 0 means nothing was chosen; itemHit is then 0, which the settings
        // dialog's loop ignores.
        if ((result >> 16) != 0) {
          const int16_t chosen = int16_t(result & 0xFFFF);
          HostSetItemValue(dialog, kWindowPopup, chosen);
          if (chosen != current) {
            CheckMenuItem(menu, current, false);
            CheckMenuItem(menu, chosen, true);
          }
          *itemHit = kWindowPopup;
        } else {
          *itemHit = 0;
        }
        DeleteMenu(GetMenuID(menu));
        return true;
      }
    }
  }
  return CallStandardFilter(dialog, event, itemHit);
}

bool CallStandardFilter(DialogRef dialog, EventRecord* event, int16_t* itemHit) {
  const auto standard = reinterpret_cast<ModalFilterUPP>(HostGetValue(kValueStandardFilter));
  return InvokeModalFilterUPP(dialog, event, itemHit, standard);
}
