// Releasing a dialog or a filter held in a variable, leaving the variable empty.
#pragma once

#include "abi/types.h"

void DisposeDialogAndClear(DialogRef& dialog);
void DisposeFilterAndClear(ModalFilterUPP& filter);
