// Dialogs made from their DLOG, DITL, CNTL and MENU resources, and their disposal.
#include <stdexcept>

#include "dialog_record.h"
#include "menu_record.h"
#include "registry.h"
#include "resource_data.h"
#include "toolbox/dialog_resources.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"
#include "window_record.h"

namespace {

// Why a dialog could not be made.
class DialogBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Name(const char* type, int16_t id) {
  return std::string(type) + " " + std::to_string(id);
}

// The decoded resource; throws DialogBuildError when it is missing (needed names who asks
// for it) or damaged.
template <typename Template>
Template LoadTemplate(OSType type, const char* typeName, int16_t id, const std::string& neededBy,
                      Template (*decode)(std::span<const uint8_t>)) {
  const std::string name = Name(typeName, id);
  auto data = ResourceDataInChain(type, id);
  if (!data) {
    // An empty neededBy means that the caller asked for this resource directly, as BuildDialog
    // does for the DLOG, so the message names no referrer.
    throw DialogBuildError(
        neededBy + (neededBy.empty() ? "there is no " : " names ") + name +
        (neededBy.empty() ? " in the resource chain" : ", which is not in the resource chain"));
  }
  try {
    return decode(*data);
  } catch (const ResourceFormatError& damaged) {
    // Format errors are turned into DialogBuildError, the one type that GetNewDialog catches and
    // reports.
    throw DialogBuildError(name + " is damaged: " + damaged.what());
  }
}

DialogItemKind ControlKindOf(const ControlTemplate& control, int16_t controlID) {
  switch (control.procID) {
    case kPushButtonProcID:
      return DialogItemKind::kButton;
    case kCheckBoxProcID:
      return DialogItemKind::kCheckBox;
    case kRadioButtonProcID:
      return DialogItemKind::kRadioButton;
  }
  // The variation is the distance from the popup base, and its resource-menu bit must be clear:
  // 1009 is variation 1 and accepted, 1012 is variation 4 and refused.
  if (IsPopupProcID(control.procID) &&
      ((control.procID - kPopupProcID) & kPopupAddResourceMenu) == 0) {
    return DialogItemKind::kPopup;
  }
  throw DialogBuildError(Name("CNTL", controlID) + " has the procID " +
                         std::to_string(control.procID) +
                         "; dialogs make push buttons (0), check boxes (1), radio buttons (2) "
                         "and popups (1008 to 1023 without the resource-menu variation 4)");
}

// Item from a control item: the control that its CNTL describes, in the item's rectangle.
void BuildControl(DialogItemRecord& item, int16_t controlID, const std::string& itemName) {
  const auto control =
      LoadTemplate(kControlType, "CNTL", controlID, itemName, &DecodeControlTemplate);
  item.kind = ControlKindOf(control, controlID);
  item.shown = control.visible;
  if (item.kind != DialogItemKind::kPopup) {
    item.text = control.title;
    // Push buttons hold no state, so their value starts at 0. For check boxes and radio buttons
    // any nonzero value in the CNTL counts as 1.
    item.value = item.kind == DialogItemKind::kButton ? 0 : control.value != 0 ? 1 : 0;
    return;
  }
  // For a popup the CNTL fields carry other meanings: the title is the label, max is the label's
  // width and min is the ID of the MENU. Its value field is not used.
  item.label = control.title;
  item.labelWidth = control.max;
  const auto menu =
      LoadTemplate(kMenuType, "MENU", control.min, Name("CNTL", controlID), &DecodeMenuTemplate);
  item.menu = NewMenuFromTemplate(menu);
  // A popup starts on its first menu item, or at 0 when the menu is empty, which matches the range
  // that PinnedPopupValue keeps.
  item.value = menu.items.empty() ? 0 : 1;
}

// The rectangle and the enabled state come from the DITL item for every kind. For a control item
// the CNTL supplies the rest, and its own rectangle is ignored.
DialogItemRecord BuildItem(const ItemTemplate& source, const std::string& itemName) {
  DialogItemRecord item;
  item.rect = source.rect;
  item.enabled = source.enabled;
  switch (source.kind) {
    case ItemTemplateKind::kUser:
      item.kind = DialogItemKind::kUser;
      break;
    case ItemTemplateKind::kButton:
      item.kind = DialogItemKind::kButton;
      break;
    case ItemTemplateKind::kCheckBox:
      item.kind = DialogItemKind::kCheckBox;
      break;
    case ItemTemplateKind::kRadioButton:
      item.kind = DialogItemKind::kRadioButton;
      break;
    case ItemTemplateKind::kStaticText:
      item.kind = DialogItemKind::kStaticText;
      break;
    case ItemTemplateKind::kEditText:
      item.kind = DialogItemKind::kEditText;
      break;
    case ItemTemplateKind::kControl:
      BuildControl(item, source.controlID, itemName);
      // Returning here keeps the title that BuildControl stored from being overwritten by
      // source.text.
      return item;
  }
  item.text = source.text;
  return item;
}

// Item records do not free their menus themselves, so both the failed build and DisposeDialog come
// through here. Clearing each pointer lets a second pass do nothing.
void DisposeItemMenus(OpaqueDialog& dialog) {
  for (DialogItemRecord& item : dialog.items) {
    if (item.menu) DisposeMenu(item.menu);
    item.menu = nullptr;
  }
}

// Loads and checks the resources first, then creates the window, then sets the initial default
// item and focus. The result is not yet registered; GetNewDialog does that.
std::unique_ptr<OpaqueDialog> BuildDialog(int16_t dialogID) {
  const auto window = LoadTemplate(kDialogType, "DLOG", dialogID, "", &DecodeDialogTemplate);
  const std::string dialogName = Name("DLOG", dialogID);
  // Equal edges count as empty too: a top of 40 with a bottom of 40 is refused.
  if (window.bounds.bottom <= window.bounds.top || window.bounds.right <= window.bounds.left) {
    throw DialogBuildError(dialogName + " has empty bounds");
  }
  const auto items =
      LoadTemplate(kItemListType, "DITL", window.itemListID, dialogName, &DecodeItemList);
  auto dialog = std::make_unique<OpaqueDialog>();
  try {
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string itemName =
          "item " + std::to_string(i + 1) + " of " + Name("DITL", window.itemListID);
      dialog->items.push_back(BuildItem(items[i], itemName));
    }
  } catch (const DialogBuildError&) {
    // Items built before the failing one may already own menus, and dropping the dialog would not
    // dispose of them.
    DisposeItemMenus(*dialog);
    throw;
  }
  // The window comes after the last step that can throw DialogBuildError, so a build refused for
  // its resources has no window to take down.
  dialog->window = NewWindow(window.bounds, MakeStr255(window.title), window.visible, window.procID,
                             window.goAway, window.refCon);
  // Only the first item is considered as the initial default. When it is not a push button,
  // defaultItem stays 0, meaning none.
  if (!dialog->items.empty() && dialog->items[0].kind == DialogItemKind::kButton) {
    dialog->defaultItem = 1;
  }
  for (size_t i = 0; i < dialog->items.size(); ++i) {
    if (dialog->items[i].kind != DialogItemKind::kEditText) continue;
    // The first edit text receives the focus with its whole text selected: selectionStart is still
    // 0, so "Name" gives the range 0 to 4. Without an edit text, focusItem stays 0.
    dialog->focusItem = int16_t(i + 1);
    dialog->selectionEnd = int16_t(dialog->items[i].text.size());
    break;
  }
  return dialog;
}

}  // namespace

OpaqueDialog* FindDialog(DialogRef dialog) {
  return RegistryOf<OpaqueDialog>().Find(dialog);
}

DialogItemRecord* FindItem(DialogRef dialog, int16_t item) {
  OpaqueDialog* found = FindDialog(dialog);
  if (!found || item < 1 || size_t(item) > found->items.size()) return nullptr;
  // The pointer leads into the dialog's item vector, so it must not be kept past the dialog's
  // disposal or a change to the number of items.
  return &found->items[size_t(item) - 1];
}

DialogRef GetNewDialog(int16_t dialogID, std::string* error) {
  try {
    DialogRef dialog = RegistryOf<OpaqueDialog>().Add(BuildDialog(dialogID));
    // The window can point back to its dialog only once the registry has issued the reference.
    // GetDialogFromWindow relies on this link.
    FindWindow(FindDialog(dialog)->window)->dialog = dialog;
    return dialog;
  } catch (const DialogBuildError& failure) {
    // The message is written on failure only; after a success the caller's string is unchanged.
    if (error) *error = failure.what();
    return nullptr;
  }
}

void DisposeDialog(DialogRef dialog) {
  OpaqueDialog* found = FindDialog(dialog);
  if (!found) return;
  // Menus and window are reached through the record, so the record leaves the registry last.
  // Disposing of the same dialog again then finds nothing and returns.
  DisposeItemMenus(*found);
  DisposeWindow(found->window);
  RegistryOf<OpaqueDialog>().Remove(dialog);
}

WindowRef GetDialogWindow(DialogRef dialog) {
  const OpaqueDialog* found = FindDialog(dialog);
  return found ? found->window : nullptr;
}

DialogRef GetDialogFromWindow(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found ? found->dialog : nullptr;
}

void SetPortDialogPort(DialogRef dialog) {
  if (const OpaqueDialog* found = FindDialog(dialog)) SetPort(GetWindowPort(found->window));
}

void SetDialogDefaultItem(DialogRef dialog, int16_t item) {
  OpaqueDialog* found = FindDialog(dialog);
  // Item 0 is accepted and means no default. The item's kind is not checked, so the caller may
  // name something other than a button.
  if (found && item >= 0 && size_t(item) <= found->items.size()) found->defaultItem = item;
}

int16_t GetDialogDefaultItem(DialogRef dialog) {
  const OpaqueDialog* found = FindDialog(dialog);
  return found ? found->defaultItem : 0;
}

int32_t LiveDialogCount() {
  return RegistryOf<OpaqueDialog>().size();
}
