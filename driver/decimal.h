// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading and writing signed 32-bit decimal numbers as a "%d" conversion does
// (reading refuses numbers that do not fit instead of leaving them undefined),
// and the 32-bit wrapping arithmetic of the driver's numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace blindscan {

// Reads one number at `cursor`: optional white space, an optional sign, then
// one or more decimal digits, stopping at the first non-digit. On success
// stores it in `value`, moves `cursor` past the digits and returns true. A
// missing number or one outside the int32 range returns false and leaves both
// `cursor` and `value` untouched.
// REQUIRES: `cursor` points into a NUL-terminated text.
bool read_decimal(const char*& cursor, int32_t& value);

// Reads all of `text` as one number: an optional '-', then decimal digits,
// nothing else (no white space, no '+'). False, leaving `value` untouched,
// for anything else or a number outside the int32 range.
bool read_whole_decimal(std::string_view text, int32_t& value);

// `a` times `b` modulo 2^32, read as signed; computed without signed overflow.
int32_t wrapping_multiply(int32_t a, int32_t b);
int32_t wrapping_add(int32_t a, int32_t b);
int32_t wrapping_subtract(int32_t a, int32_t b);

// Builds a NUL-terminated text in a fixed buffer, the way snprintf fills it:
// what does not fit is cut, and the text always ends in a NUL. It takes the
// place of the printf family, whose floating-point formatting would be linked
// into the receiver binaries.
class text_builder {
 public:
  template <size_t N>
  explicit text_builder(char (&buffer)[N])
      : next_(buffer), last_(buffer + N - 1) {
    *next_ = '\0';
  }
  text_builder& append(const char* text);
  // As "%d" prints it.
  text_builder& append_decimal(int32_t value);

 private:
  char* next_;  // where the NUL is now
  char* last_;  // the buffer's last byte, kept for the NUL
};

}  // namespace blindscan
