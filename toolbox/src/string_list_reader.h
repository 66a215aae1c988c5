// Reading one item of STR# data without trusting them.
#pragma once

#include <cstdint>
#include <span>

#include "abi/types.h"

// Copies item index (from 1) into out and answers true; answers false, with out empty, when
// the index is below 1, the list has fewer items, or the data end before the item does.
bool ReadStringListItem(std::span<const uint8_t> list, int index, Str255& out);
