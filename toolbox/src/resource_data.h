// Reading a resource's data in place, without loading a handle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "abi/types.h"

// A copy of the data of the resource found through the chain (the current file first), or
// nothing (ResError() = resNotFound) when no file of the chain has it.
std::optional<std::vector<uint8_t>> ResourceDataInChain(OSType type, int16_t id);
