// The selector dispatch shared by both entries.
#pragma once

#include <cstdint>

#include "abi/selectors.h"
#include "abi/services.h"
#include "framework/computed_function_base.h"

// Stores the table and answers selectors 0 to 4; 0 for every other selector.
intptr_t DispatchCommon(TessaryExtensionBase& extension, int16_t selector, SelectorParams* params,
                        const HostServiceTable* table);

// The whole dispatch: DispatchCommon, then selectors 5 to 17. Catches every exception that
// escapes an operation, reports it and answers 0.
intptr_t ExtensionDispatch(ComputedFunction& extension, int16_t selector, SelectorParams* params,
                           const HostServiceTable* table);
