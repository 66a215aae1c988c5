// Unit texts of the host as plain text. The host's unit texts are MacRoman with marks: "^2_"
// is a superscript 2, ended by "_"; the exponent mark (byte 0xC5) followed by a power up to
// "_" says the values are in units of ten to that power; the no-unit mark (byte 0xCA) alone
// means no unit.
#pragma once

#include <string>
#include <string_view>

#include "abi/records.h"

namespace modhost {

// UTF-8 plain text: "mV^2_" gives "mV^2", 0xC5 "3_" "mV^2_" gives "10^3 mV^2".
std::string PlainUnitText(std::string_view macRoman);

// The plain text of the unit text field of a units record.
std::string PlainUnitText(const UnitsInfo& units);

}  // namespace modhost
