// Conversions between UTF-8 text and the MacRoman length-prefixed strings of the toolbox.
#pragma once

#include <string>
#include <string_view>

#include "abi/types.h"

// MacRoman bytes of UTF-8 text. Throws std::invalid_argument naming the first character that
// MacRoman cannot hold, or a malformed UTF-8 sequence.
std::string Utf8ToMacRoman(std::string_view utf8);

// UTF-8 text of MacRoman bytes (every byte has a character).
std::string MacRomanToUtf8(std::string_view macRoman);

// A Str255 holding the first 255 bytes of macRoman.
Str255 MakeStr255(std::string_view macRoman);

// The characters of a Str255, as MacRoman bytes.
std::string Str255Bytes(const Str255& text);
