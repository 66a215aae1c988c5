/*
 * Defines the table pointer that HostService dereferences, which must be set before any service
 * call.
 */
#include "framework/host_table.h"

const HostServiceTable* gHostTable = nullptr;
