// Resource files and the resource chain. Each open file is identified by a reference number;
// the current file and every file opened before it form the chain that GetResource searches.
// The most recently opened file becomes current.
#pragma once

#include <cstdint>
#include <string>

#include "abi/types.h"

constexpr OSType kStringListType = FourCharCode("STR#");
constexpr OSType kDialogType = FourCharCode("DLOG");
constexpr OSType kItemListType = FourCharCode("DITL");
constexpr OSType kMenuType = FourCharCode("MENU");
constexpr OSType kControlType = FourCharCode("CNTL");

// Opens a resource file read-only and makes it current; its contents are read whole, so the
// file itself is not kept open. Each call opens the file anew under a new reference number. Answers
// its reference number (> 0), or -1 with ResError() set and *error (when given) saying what is
// wrong with the file.
int16_t OpenResFile(const char* path, std::string* error = nullptr);

// Closes the file: its resources that were not detached are freed. When it was current, the
// file opened before it becomes current.
void CloseResFile(int16_t refNum);

// The current file's reference number, or -1 when none is open.
int16_t CurResFile();

// Makes an open file current; an unknown reference number sets ResError() = resFNotFound and
// changes nothing.
void UseResFile(int16_t refNum);

// The resource of the current file only; null (ResError() = resNotFound) when it has none.
Handle Get1Resource(OSType type, int16_t id);

// The resource from the current file or, failing that, from the files opened before it.
Handle GetResource(OSType type, int16_t id);

// Frees a loaded resource's handle (the next Get1Resource loads it again).
void ReleaseResource(Handle resource);

// Turns a loaded resource into a plain handle: the file forgets it, and closing the file or
// loading the resource again leaves this handle alone. The caller disposes of it.
void DetachResource(Handle resource);

// Result of the latest resource call.
OSErr ResError();

// Item index (from 1) of the STR# resource strListID found through the chain; an empty
// string when the list or the item is missing (ResError() = resNotFound for a missing list).
// The list is read in place: no handle is loaded.
void GetIndString(Str255& out, int16_t strListID, int16_t index);

// Item index (from 1) of a STR# held in a handle; an empty string for a null handle, a
// damaged list or a missing item.
void GetIndStringFromHandle(Str255& out, Handle list, int16_t index);
