// Item services: one item of a dialog the host gave out, its rectangle, text, number, value,
// state, menu and draw procedure.
#include <algorithm>

#include "hostkit/number_text.h"
#include "item_drawing.h"
#include "services/dialog_access.h"
#include "services/service_call.h"
#include "services/services.h"
#include "toolbox/menus.h"
#include "toolbox/text.h"

namespace hostkit::services {

namespace {

using Kind = DialogItemKind;

}  // namespace

Rect HostGetItemRect(DialogRef dialog, int32_t item) {
  ServiceCall call(kHostGetItemRect);
  // Zeroed first, so a refused call returns an empty rectangle at the origin.
  Rect rect{};
  int16_t number;
  if (call && UsableItem(call, dialog, item, number)) GetDialogItemRect(dialog, number, &rect);
  return rect;
}

void HostSetItemText(DialogRef dialog, int32_t item, const Str255* text) {
  ServiceCall call(kHostSetItemText);
  int16_t number;
  if (!call || !UsableItem(call, dialog, item, number)) return;
  // A null text empties the item instead of leaving its old text.
  SetDialogItemText(dialog, number, text ? *text : Str255{});
}

Str255 HostGetItemText(DialogRef dialog, int32_t item) {
  ServiceCall call(kHostGetItemText);
  // Starts empty, so a refused call answers a string of length 0.
  Str255 text{};
  int16_t number;
  if (call && UsableItem(call, dialog, item, number)) GetDialogItemText(dialog, number, text);
  return text;
}

void HostEnableItem(DialogRef dialog, int32_t item, int32_t enable) {
  ServiceCall call(kHostEnableItem);
  int16_t number;
  if (!call) return;
  // The test is made on the narrowed value, before the item is checked, so a bad flag is reported
  // even when the item is bad too. Any value other than 0 enables.
  const bool on = call.narrow("enable", enable) != 0;
  if (!UsableItem(call, dialog, item, number)) return;
  on ? EnableDialogItem(dialog, number) : DisableDialogItem(dialog, number);
}

void HostSetItemOn(DialogRef dialog, int32_t item, int32_t on) {
  ServiceCall call(kHostSetItemOn);
  int16_t number;
  if (!call) return;
  const bool value = call.narrow("on", on) != 0;
  // Limited to the two kinds that have an on and off state; a push button or popup is a breach.
  if (!UsableItem(call, dialog, item, number, {Kind::kRadioButton, Kind::kCheckBox})) return;
  // The item gets exactly 1 or 0, so 5 from the module turns it on with the value 1.
  SetDialogItemValue(dialog, number, value ? 1 : 0);
}

void HostSetItemValue(DialogRef dialog, int32_t item, int32_t value) {
  ServiceCall call(kHostSetItemValue);
  int16_t number;
  if (!call) return;
  const int16_t narrowed = call.narrow("value", value);
  // No kinds are listed, so this takes an item of any kind, where HostSetPopupValue accepts popups
  // alone.
  if (!UsableItem(call, dialog, item, number)) return;
  SetDialogItemValue(dialog, number, narrowed);
}

int32_t HostGetItemValue(DialogRef dialog, int32_t item) {
  ServiceCall call(kHostGetItemValue);
  int16_t number;
  // Refusal answers 0, which an item may also truly hold; the recorded breach is what tells them
  // apart.
  if (!call || !UsableItem(call, dialog, item, number)) return 0;
  return GetDialogItemValue(dialog, number);
}

void HostShowItem(DialogRef dialog, int32_t item, int32_t show) {
  ServiceCall call(kHostShowItem);
  int16_t number;
  if (!call) return;
  const bool shown = call.narrow("show", show) != 0;
  if (!UsableItem(call, dialog, item, number)) return;
  shown ? ShowDialogItem(dialog, number) : HideDialogItem(dialog, number);
}

void HostSetItemDrawProc(DialogRef dialog, int32_t item, ItemDrawProc proc) {
  ServiceCall call(kHostSetItemDrawProc);
  int16_t number;
  if (!call || !UsableItem(call, dialog, item, number, {Kind::kUser})) return;
  // The ledger keeps the module's procedure and the toolbox gets the host's DrawModuleItem in its
  // place. The ledger comes first, so the procedure is on record before the toolbox can draw the
  // item. A null procedure clears both.
  call.host().dialogs().ledger().setDrawProc(dialog, number, proc);
  SetDialogItemDrawProc(dialog, number, proc ? DrawModuleItem : nullptr);
}

MenuRef HostGetItemMenu(DialogRef dialog, int32_t item) {
  ServiceCall call(kHostGetItemMenu);
  int16_t number;
  if (!call || !UsableItem(call, dialog, item, number)) return nullptr;
  return GetDialogItemMenu(dialog, number);
}

void HostSetPopupValue(DialogRef dialog, int32_t item, int32_t value) {
  ServiceCall call(kHostSetPopupValue);
  int16_t number;
  if (!call) return;
  const int16_t narrowed = call.narrow("value", value);
  // The kind is checked because the value is meant as a choice in the popup's menu.
  if (!UsableItem(call, dialog, item, number, {Kind::kPopup})) return;
  SetDialogItemValue(dialog, number, narrowed);
}

// Text that is not a number gives the minimum.
double HostGetItemNumber(DialogRef dialog, int32_t item, double minimum, double maximum) {
  ServiceCall call(kHostGetItemNumber);
  int16_t number;
  if (!call || !UsableItem(call, dialog, item, number)) return minimum;
  // Written as a negation so that a NaN bound is refused as well, since it compares false with
  // everything. std::clamp needs bounds in order; equal bounds pass.
  if (!(minimum <= maximum)) {
    call.breach(BreachKind::MinimumAboveMaximum,
                "was given the minimum " + NumberText(minimum, 17) + " above the maximum " +
                    NumberText(maximum, 17) + ".");
    return minimum;
  }
  Str255 text;
  GetDialogItemText(dialog, number, text);
  const std::optional<double> typed = ParseNumber(Str255Bytes(text));
  // With bounds 0 and 10, typed 12 gives 10, -3 gives 0, and a word gives 0.
  return typed ? std::clamp(*typed, minimum, maximum) : minimum;
}

// The source channel popup: one entry per channel of the document, by name, from channel 1.
// The module passes 1, 0 and 0 for the first, flag and last arguments.
void HostFillChannelPopup(DialogRef dialog, int32_t item, int32_t first, int32_t flag,
                          int32_t last) {
  ServiceCall call(kHostFillChannelPopup);
  int16_t number;
  if (!call) return;
  // These three are narrowed for their range checks alone; the filling below does not use them.
  call.narrow("first", first);
  call.narrow("flag", flag);
  call.narrow("last", last);
  if (!UsableItem(call, dialog, item, number, {Kind::kPopup})) return;
  // The old entries are deleted from the top until none is left, as each deletion moves the rest
  // up. Without this, filling the popup twice would list the channels twice.
  const MenuRef menu = GetDialogItemMenu(dialog, number);
  while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
  const Document& document = call.document();
  // Appending in channel order to an empty menu puts channel 3 at entry 3, so the popup's value is
  // the channel number.
  for (int16_t channel = 1; channel <= document.channelCount(); ++channel) {
    AppendMenuItemText(menu, MakeStr255(document.name(channel)));
  }
}

}  // namespace hostkit::services
