/*
 * Disposes of a dialog or filter and nulls the caller's variable, so no dangling reference stays
 * there.
 */
#include "dialogs/dialog_disposal.h"

#include "toolbox/dialogs.h"

void DisposeDialogAndClear(DialogRef& dialog) {
  if (dialog != nullptr) DisposeDialog(dialog);
  dialog = nullptr;
}

void DisposeFilterAndClear(ModalFilterUPP& filter) {
  DisposeModalFilterUPP(filter);
  filter = nullptr;
}
