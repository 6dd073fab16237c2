// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Decimal number reading and writing, and 32-bit wrapping arithmetic.
#include "driver/decimal.h"

namespace blindscan {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool read_decimal(const char*& cursor, int32_t& value) {
  const char* p = cursor;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (!is_digit(*p)) return false;
  // The magnitude may reach 2^31 for a negative number.
  const uint32_t limit = negative ? 0x80000000u : 0x7fffffffu;
  uint32_t magnitude = 0;
  for (; is_digit(*p); ++p) {
    const auto digit = static_cast<uint32_t>(*p - '0');
    if (magnitude > (limit - digit) / 10u) return false;
    magnitude = magnitude * 10u + digit;
  }
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  cursor = p;
  return true;
}

bool read_whole_decimal(std::string_view text, int32_t& value) {
  char digits[16];  // "-2147483648" and its NUL, with room to spare
  if (text.empty() || text.size() >= sizeof digits) return false;
  if (text.front() != '-' && !is_digit(text.front())) return false;
  for (size_t i = 0; i < text.size(); ++i) digits[i] = text[i];
  digits[text.size()] = '\0';
  const char* cursor = digits;
  int32_t read = 0;
  // Up to the text's end, which a NUL within it would hide.
  if (!read_decimal(cursor, read) || cursor != digits + text.size()) return false;
  value = read;
  return true;
}

int32_t wrapping_multiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) *
                              static_cast<uint32_t>(b));
}

int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) +
                              static_cast<uint32_t>(b));
}

int32_t wrapping_subtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) -
                              static_cast<uint32_t>(b));
}

text_builder& text_builder::append(const char* text) {
  for (; *text != '\0' && next_ != last_; ++text) *next_++ = *text;
  *next_ = '\0';
  return *this;
}

text_builder& text_builder::append_decimal(int32_t value) {
  // The magnitude of INT32_MIN does not fit in int32, so it is unsigned.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  char digits[12];  // "-2147483648" and its NUL
  char* first = digits + sizeof digits - 1;
  *first = '\0';
  do {
    *--first = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  return append(first);
}

}  // namespace blindscan
