// Link between the handle registry and the resource files that loaded some of its handles.
#pragma once

#include "abi/types.h"

// Called by DisposeHandle before a handle dies: a resource file that loaded it forgets it, so
// that a later handle at the same address is never taken for that resource.
void ForgetLoadedResource(Handle handle);
