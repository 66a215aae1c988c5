// Dialogs: a window with a numbered list of items, made from a DLOG resource and its DITL item
// list; modal filter routine descriptors; the four dialog text parameters; drawing.
//
// Items are numbered from 1 in the order of the item list. Calls given a dialog that does not
// exist (null, or disposed of) or an item number outside 1 to CountDITL do nothing and answer
// 0, false, null, an empty text or an empty rectangle. Texts are MacRoman.
#pragma once

#include <cstdint>
#include <string>

#include "abi/types.h"

// What an item is. A control item of the list becomes the control that its CNTL resource
// describes: a push button, check box, radio button or popup.
enum class DialogItemKind : uint8_t {
  kUser,  // drawn by its draw procedure, if any
  kButton,
  kCheckBox,
  kRadioButton,
  kPopup,  // a menu to choose from; value = the chosen menu item (0 for none)
  kStaticText,
  kEditText,
};

// A new dialog from DLOG dialogID, its DITL and the CNTL and MENU resources that its controls
// name, all found through the resource chain (the current file first). The window takes the
// DLOG's bounds, kind, title, visibility and reference constant; each popup gets its own menu
// from its MENU resource and starts on its first item (0 while the menu is empty). A control
// item takes its rectangle from the DITL, its kind, title, value and visibility from its CNTL. Item
// 1, when it is a push button, is the default item, and the first edit text has the keyboard focus
// with its whole text selected. A missing or damaged resource gives null, with *error (when given)
// naming the resource and the problem.
DialogRef GetNewDialog(int16_t dialogID, std::string* error = nullptr);
// Frees the dialog, its window, its items and their menus (taken out of the menu list first).
void DisposeDialog(DialogRef dialog);

WindowRef GetDialogWindow(DialogRef dialog);
DialogRef GetDialogFromWindow(WindowRef window);  // null for a window that is no dialog's
// Makes the dialog window's port current.
void SetPortDialogPort(DialogRef dialog);

int16_t CountDITL(DialogRef dialog);
DialogItemKind GetDialogItemKind(DialogRef dialog, int16_t item);
Rect* GetDialogItemRect(DialogRef dialog, int16_t item, Rect* rect);
// The first shown item whose rectangle holds point (local coordinates, PtInRect); 0 for none.
int16_t FindDialogItemAt(DialogRef dialog, Point point);

// The item's own text: a button's, check box's or radio button's title, a static text as
// written (with its ^0 to ^3 marks), an edit text's contents, a popup's own text (shown in
// place of the chosen menu item's text while it is not empty). User items have none.
void GetDialogItemText(DialogRef dialog, int16_t item, Str255& text);
void SetDialogItemText(DialogRef dialog, int16_t item, const Str255& text);
// The text as drawn: static texts with the dialog text parameters in place of ^0 to ^3, a
// popup's own text or else its chosen menu item's text, the own text of the others.
void GetDialogItemShownText(DialogRef dialog, int16_t item, Str255& text);

// Values of controls: 0 or 1 for check boxes and radio buttons, 0 for push buttons, the
// chosen menu item for popups (kept within 1 to the number of menu items, 0 while the menu is
// empty). Setting a value does not touch the menu's check marks. Other items have none.
int16_t GetDialogItemValue(DialogRef dialog, int16_t item);
void SetDialogItemValue(DialogRef dialog, int16_t item, int16_t value);
// A popup's menu, owned by the dialog; null for other items.
MenuRef GetDialogItemMenu(DialogRef dialog, int16_t item);

void EnableDialogItem(DialogRef dialog, int16_t item);
void DisableDialogItem(DialogRef dialog, int16_t item);
bool IsDialogItemEnabled(DialogRef dialog, int16_t item);
void ShowDialogItem(DialogRef dialog, int16_t item);
void HideDialogItem(DialogRef dialog, int16_t item);
bool IsDialogItemShown(DialogRef dialog, int16_t item);

// The draw procedure of a user item, called with (dialog, item) and the dialog's port
// current whenever the item is drawn. Refused for other kinds of item. Null removes it.
void SetDialogItemDrawProc(DialogRef dialog, int16_t item, UserItemProcPtr proc);
UserItemProcPtr GetDialogItemDrawProc(DialogRef dialog, int16_t item);

// Gives the keyboard focus to edit text item and selects its bytes start to end (cut to
// the text's length; end below start selects nothing at start). Refused for other items.
// SetDialogItemText on the focused item puts the caret after the new text.
void SelectDialogItemText(DialogRef dialog, int16_t item, int16_t start, int16_t end);
int16_t GetDialogKeyboardFocusItem(DialogRef dialog);  // 0 when no edit text has it
void GetDialogTextSelection(DialogRef dialog, int16_t* start, int16_t* end);

// The push button drawn as the default one (0: none).
void SetDialogDefaultItem(DialogRef dialog, int16_t item);
int16_t GetDialogDefaultItem(DialogRef dialog);

// The four dialog text parameters that stand for ^0 to ^3 in static texts. They belong to no
// dialog: they stay until ParamText is called again.
void ParamText(const Str255& param0, const Str255& param1, const Str255& param2,
               const Str255& param3);
// Text with every ^0 to ^3 replaced by its parameter (cut to 255 bytes).
void ExpandParamText(const Str255& text, Str255& expanded);

// Draws the window frame, erases the content and draws every shown item in list order onto
// the dialog port's canvas, calling user items' draw procedures. The current port is the
// dialog's while it draws, and is restored afterwards.
void DrawDialog(DialogRef dialog);
// Draws one shown item the same way.
void DrawDialogItem(DialogRef dialog, int16_t item);

// Modal filter routine descriptors. Invoking one calls its procedure and answers what it
// answers. A descriptor is disposed of once: a second dispose, and an invoke after the
// dispose, are refused (nothing is called, the invoke answers false) and counted.
ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc);
bool InvokeModalFilterUPP(DialogRef dialog, EventRecord* event, int16_t* itemHit,
                          ModalFilterUPP filter);
void DisposeModalFilterUPP(ModalFilterUPP filter);

struct ModalFilterCounts {
  int32_t created;
  int32_t disposed;
  int32_t refusedDisposals;    // disposals of a descriptor already disposed of, unknown, or null
  int32_t refusedInvocations;  // invocations of a descriptor disposed of, unknown, or null
};
ModalFilterCounts GetModalFilterCounts();

// Dialogs not yet disposed of, for leak checks.
int32_t LiveDialogCount();
