// Relocatable memory blocks. A handle points to a master pointer that points to the block.
// A block moves only when SetHandleSize resizes it while it is unlocked; a locked block never
// moves.
#pragma once

#include <cstdint>

#include "abi/types.h"

// A new zero-filled block of size bytes, or null (MemError() = memFullErr) when size is
// negative or memory is short. A block of 0 bytes is a valid handle with an empty block.
Handle NewHandle(int32_t size);

// Frees the block and the handle. Null does nothing; a handle that is not live (never made
// or already disposed of) is refused with MemError() = nilHandleErr and nothing is freed.
// A resource handle still attached to its file is freed and the file forgets it.
void DisposeHandle(Handle handle);

// Locks count; HUnlock of an unlocked handle does nothing. A dead handle is refused
// (MemError() = nilHandleErr).
void HLock(Handle handle);
void HUnlock(Handle handle);
bool HIsLocked(Handle handle);

// Size of the block in bytes; 0 for null or a dead handle (MemError() = nilHandleErr).
int32_t GetHandleSize(Handle handle);

// Resizes the block, keeping its first bytes and zero-filling new ones. Fails with
// memFullErr (size negative, memory short, or a locked block asked to grow beyond the size
// it was allocated with) and leaves the block unchanged; nilHandleErr for a dead handle.
void SetHandleSize(Handle handle, int32_t size);

// Result of the latest memory call.
OSErr MemError();

// Whether the handle was made by NewHandle (or loaded as a resource) and not disposed of.
bool IsLiveHandle(Handle handle);

// Number of live handles, for leak checks.
int32_t LiveHandleCount();
