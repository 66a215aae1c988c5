/*
 * Turns three keys into item hits, after showing the event to the living host's dialogs, even when
 * it is then declined.
 */
#include "standard_filter.h"

#include "hostkit/dialog_script.h"
#include "hostkit/host.h"

namespace hostkit {

uint8_t StandardFilter(DialogRef, EventRecord* event, int16_t* itemHit) {
  if (event == nullptr || itemHit == nullptr) return false;
  if (Host* host = Host::living()) host->dialogs().sawInStandardFilter(*event);
  if (event->what != keyDown) return false;
  // The low byte of a key event's message is the character code.
  switch (uint8_t(event->message & 0xFF)) {
    case kReturnKey:
    case kEnterKey:
      *itemHit = 1;
      return true;
    case kEscapeKey:
      *itemHit = 2;
      return true;
    default:
      return false;
  }
}

}  // namespace hostkit
