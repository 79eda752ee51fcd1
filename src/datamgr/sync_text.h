// Small text functions of the login synchronisation that the answer
// decoders share. Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// h := h * 131 + c over the bytes taken as signed characters, with 32-bit
// wrap-around; the result without its top bit. The front number is the hash
// of the front machine's name.
int32_t HashString(std::string_view text);

// An "HH:MM:SS" time shifted by `offsetSeconds` and wrapped into the day,
// written "%02d:%02d:%02d" into out (outSize at least 9). Nothing is written
// unless time and out are given, length is 8 and outSize at least 9.
void ShiftTime(const char* time, int length, int offsetSeconds, char* out, int outSize);

// The text without its first decimal digit ("SR1501" gives "SR501"); a
// text without digits comes back whole.
std::string RemoveFirstDigit(std::string_view text);

// The largest double for a blank text ("" or " "), else the text's decimal
// value: how the gateway leaves a price or limit unset.
double TextToDouble(std::string_view text);

}  // namespace ov
