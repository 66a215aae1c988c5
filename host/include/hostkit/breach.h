// A breach of the module's side of the contract: which rule it broke, and the sentence that
// names it for a person.
#pragma once

#include <string>

namespace hostkit {

enum class BreachKind {
  // Data blocks.
  BlockNotReleased,     // a block got in the call was still held at its end
  BlockReleasedUnheld,  // a block was released that the module did not hold
  OwnDataReleased,      // the ownData of selector 8 was released
  // Handles.
  HandleLeaked,           // a handle from HostNewHandle outlived the call it belongs to
  ForeignHandleDisposed,  // a handle the module did not make was disposed of
  HandleNotLive,          // a service was given a handle that is not live
  SettingsHandleNotLive,  // selector 6 answered a settings handle that is not live
  LockUnbalanced,         // locks and unlocks of the call do not pair up
  // Brackets.
  BusyUnbalanced,                 // HostBeginBusy and HostEndBusy do not pair up
  BusyCursorOutsideBracket,       // a busy cursor service outside a busy bracket
  ResourceBracketUnbalanced,      // extension resource brackets do not pair up
  ResourceBracketWrongExtension,  // a resource bracket named the wrong extension
  // Services and their arguments.
  ServiceOutsideCall,      // a service was called with no entry call running
  UnlistedService,         // an index of the table that the host does not offer
  ArgumentOutOfRange,      // an argument outside the range of its type
  ValueNotOffered,         // HostGetValue asked for a value the host does not offer
  JustificationUnknown,    // text drawn with a justification the host does not draw
  UnknownDocument,         // a document reference the host never handed out
  UnknownExtension,        // an extension reference the host did not assign
  NoHostCodeLeft,          // HostSettingCode ran out of host codes
  UnknownSettingCode,      // a setting message with a code never handed out
  SettingChannelMismatch,  // a setting message to a channel not showing the code's function
  SettingMessagesEndless,  // setting messages kept coming while they were delivered
  // Dialogs.
  DialogDisposedUsed,        // a service was given a dialog the module has disposed of
  UnknownDialog,             // a dialog the host did not give out, or none was loaded
  UnknownDialogWindow,       // a window that is not one of a dialog the host gave out
  ItemOutOfRange,            // an item number beyond the items of the dialog
  ItemWrongKind,             // an item of another kind than the service works on
  MinimumAboveMaximum,       // HostGetItemNumber bounds in the wrong order
  ItemHitPlaceMissing,       // HostModalDialog given no place for the item hit
  ModalWithoutDialog,        // HostModalDialog with no dialog shown
  DialogShownTwice,          // HostShowDialog of a dialog that is shown
  DialogNotShown,            // HostHideDialog of a dialog that is not shown
  DialogLeftShown,           // a dialog shown and never hidden
  DialogDisposedWhileShown,  // a dialog disposed of while it was shown
  DialogLeft,                // a dialog from HostLoadDialog not disposed of by the call's end
  FilterLeaked,              // filter descriptors made and not disposed of
  FilterDisposedTwice,       // a filter descriptor disposed of twice, or never made
  FilterInvokedDisposed,     // a disposed of or never made filter descriptor was invoked
  // Drawing.
  ThemeStateLeft,       // saved theme drawing states left undisposed
  PortSwitched,         // a drawing procedure left another port current
  DrawingStateChanged,  // the port's drawing state was left changed
  ForeColourChanged,    // a drawing procedure left the text colour changed
};

struct Breach {
  BreachKind kind;
  std::string sentence;
};

}  // namespace hostkit
