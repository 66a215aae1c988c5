// What the dialog machinery does with an event that the modal filter left alone, as the
// platform's modal dialog loop does: a click on an enabled item reports it (check boxes and
// radio buttons are left as they are: the module sets them), a click on a popup tracks its
// menu, a click on an edit text gives it the keyboard focus, keys go into the focused edit text,
// and an update event draws the dialog.
#pragma once

#include <cstdint>

#include "abi/types.h"

namespace hostkit {

// What a person does beyond the event itself.
struct EventIntent {
  int16_t popupEntry = 0;        // the menu entry chosen when a popup is clicked; 0 for none
  bool selectWholeText = false;  // a click into an edit text selects all of its text
};

struct MachineryAnswer {
  int16_t itemHit = 0;
  bool trackedPopup = false;  // a popup's menu was popped up
};

// The dialog's port must be current: clicks are found through its coordinates.
MachineryAnswer HandleUnfilteredEvent(DialogRef dialog, const EventRecord& event,
                                      const EventIntent& intent);

}  // namespace hostkit
