// The module's two exported entries: Main1 serves the RMS function, Main2 the Noise function.
#pragma once

#include <cstdint>

#include "abi/selectors.h"
#include "abi/services.h"

// selector: only its low 16 bits count, sign-extended. params: the block of this selector
// (may be null for selectors 1 to 5). table: the host's services for this call and after.
// The answer is pointer-wide; selector 6 answers the new settings handle.
using ModuleEntry = intptr_t (*)(int32_t selector, SelectorParams* params,
                                 const HostServiceTable* table);
