// Small text helpers of the configuration utility.
#pragma once
#include <cstdint>
#include <string>

namespace oxsetup {

// Every byte from 60h to 7Fh has 20h taken off (so "{" becomes "[" and "~" becomes "^"),
// every other byte stays.
void upperCase(std::string& text);
// Decimal digits, with a leading "-" when negative.
std::string numberText(int16_t n);

}  // namespace oxsetup
