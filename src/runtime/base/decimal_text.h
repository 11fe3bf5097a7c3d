// Whole numbers as text: the one way the program writes a number for people to read (the score
// caption, the flight frames' file names, the allocation-failure message).
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace rt {

// Plain decimal, no sign for zero or positive numbers, no padding: "0", "-12", "-2147483648".
template <std::integral T>
std::string IntToText(T n) {
  char digits[24];  // the longest 64-bit value with its sign is 20 characters
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  return std::string(digits, end);
}

}  // namespace rt
