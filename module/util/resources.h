// Loading the module's resources, releasing working handles, and telling the user.
#pragma once

#include <cstdint>

#include "abi/types.h"

// The resource of the current resource file, detached from the file and handed to the host;
// null, after reporting the missing resource, when the file has none.
Handle LoadResourceHandle(OSType type, int16_t resourceID);

// A STR# string list, as LoadResourceHandle.
Handle LoadStringList(int16_t resourceID);

// Disposes of the handle the variable holds, if any, and empties the variable.
void DisposeHandleAndClear(Handle& variable);
