// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "driver/decimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace blindscan {
namespace {

// The table pins read_decimal to how %d reads: blanks, tabs and newlines before the number are
// skipped and one sign is taken. Digits stop at the first other character, so "0x10" yields 0
// after one character. A value outside int32_t is a failure, and so is text with no digit after
// the optional sign.
TEST(Decimal, ReadsLikeAPercentDConversion) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    size_t consumed;
  };
  const Case cases[] = {
      {"7", true, 7, 1},
      {" \t\n7", true, 7, 4},
      {"+12", true, 12, 3},
      {"-12", true, -12, 3},
      {"12abc", true, 12, 2},
      {"0x10", true, 0, 1},
      {"007", true, 7, 3},
      {"12 34", true, 12, 2},
      {"2147483647", true, 2147483647, 10},
      {"-2147483648", true, INT32_MIN, 11},
      {"2147483648", false, 0, 0},
      {"-2147483649", false, 0, 0},
      {"99999999999999999999", false, 0, 0},
      {"", false, 0, 0},
      {"   ", false, 0, 0},
      {"abc", false, 0, 0},
      {"-", false, 0, 0},
      {"+ 5", false, 0, 0},
      {"--5", false, 0, 0},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    // No case reads 55, so the check below shows that a failed read leaves the output as it was.
    // The consumed count of 0 likewise shows that the cursor is not moved on failure.
    int32_t value = 55;
    EXPECT_EQ(read_decimal(cursor, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 55) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<size_t>(cursor - c.text), c.consumed)
        << '"' << c.text << '"';
  }
}

// Unlike read_decimal, the whole text must be the number: no leading blank, no plus sign and
// nothing after the last digit. A minus sign and leading zeros are still taken.
TEST(Decimal, AWholeTextIsOneNumberAndNothingElse) {
  struct Case {
    const char* text;
    bool read;
    int32_t value;
  };
  const Case cases[] = {
      {"235", true, 235},          {"-50", true, -50},
      {"007", true, 7},            {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},    {"", false, 0},
      {"-", false, 0},             {" 5", false, 0},
      {"\t5", false, 0},           {"+5", false, 0},
      {"5 ", false, 0},            {"5x", false, 0},
      {"--5", false, 0},           {"12345678901234567", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(blindscan::read_whole_decimal(c.text, value), c.read) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int32_t value = 0;
  // The literal is split so that \0 is not read together with the 6 as one octal escape. The
  // three-byte view must be refused even though the digit before the NUL forms a number.
  EXPECT_FALSE(blindscan::read_whole_decimal(std::string_view("5\0" "6", 3), value))
      << "a NUL within the text";
}

// Each expected value is the exact result reduced into int32_t. For example, 2150 * 1000000 =
// 2150000000, less 4294967296, gives -2144967296, and 5000 * 1000000 = 5000000000 gives 705032704.
// INT32_MIN times -1 wraps back to itself.
TEST(Decimal, ArithmeticWrapsModulo2To32) {
  struct Case {
    int32_t a, b, product, sum, difference;
  };
  const Case cases[] = {
      {2150, 1000000, -2144967296, 1002150, -997850},
      {4294, 1000000, -967296, 1004294, -995706},
      {-2150, 1000000, 2144967296, 997850, -1002150},
      {5000, 1000000, 705032704, 1005000, -995000},
      {INT32_MAX, 1, INT32_MAX, INT32_MIN, INT32_MAX - 1},
      {INT32_MIN, -1, INT32_MIN, INT32_MAX, INT32_MIN + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrapping_multiply(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(wrapping_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(wrapping_subtract(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

// The values cover zero, sign changes, each step in digit count and both ends of int32_t.
// INT32_MIN is the one value whose magnitude int32_t cannot hold.
TEST(TextBuilder, WritesDecimalsAsPercentDDoes) {
  const int32_t values[] = {0,         1,          -1,        9,
                            10,        -10,        999,       1000000,
                            -2144967296, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (const int32_t value : values) {
    // Sixteen bytes hold the longest text, "-2147483648", with its NUL.
    char expected[16];
    (void)std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
    char text[16];
    text_builder(text).append_decimal(value);
    EXPECT_STREQ(text, expected) << value;
  }
}

struct CutCase {
  const char* before;
  int32_t value;
  const char* after;
};

// A buffer of N bytes with guard bytes right behind it.
template <size_t N>
struct Guarded {
  char text[N];
  // The known pattern directly after text changes if the builder writes any byte past its N bytes.
  char guard[4] = {'#', '#', '#', '#'};
};

// The builder must cut as snprintf would: keep the first N - 1 characters, end them with a NUL and
// write nothing beyond N bytes. For N = 5 and "ab", INT32_MIN, "cd", the whole text
// "ab-2147483648cd" becomes "ab-2".
template <size_t N>
void ExpectCutAsSnprintfCuts(const char* before, int32_t value,
                             const char* after) {
  // The oracle is the whole text cut by hand, as snprintf would cut it.
  char whole[64];
  (void)std::snprintf(whole, sizeof whole, "%s%d%s", before,
                      static_cast<int>(value), after);
  // With N = 1 this is empty, since the one byte holds only the NUL.
  const std::string expected = std::string(whole).substr(0, N - 1);
  Guarded<N> out;
  text_builder(out.text).append(before).append_decimal(value).append(after);
  const std::string name = std::string(before) + "|" + std::to_string(value) +
                           "|" + after + " in " + std::to_string(N) + " bytes";
  EXPECT_EQ(std::string(out.text), expected) << name;
  EXPECT_EQ(std::string(out.guard, sizeof out.guard), "####") << name;
}

// The sizes put the cut at the start, inside the first part, inside the number, inside the tail
// and past the end. For "abcdef", 12345, "gh" (13 characters), a size of 13 drops only the final
// "h" and 32 keeps it all.
TEST(TextBuilder, CutsWhatDoesNotFitAsSnprintfDoes) {
  const CutCase cases[] = {
      {"", 0, ""},
      {"ab", INT32_MIN, "cd"},
      {"abcdef", 12345, "gh"},
      {"abcdefghijkl", 7, "z"},
      {"", -12345678, "xyz"},
  };
  for (const CutCase& c : cases) {
    ExpectCutAsSnprintfCuts<1>(c.before, c.value, c.after);
    ExpectCutAsSnprintfCuts<2>(c.before, c.value, c.after);
    ExpectCutAsSnprintfCuts<5>(c.before, c.value, c.after);
    ExpectCutAsSnprintfCuts<8>(c.before, c.value, c.after);
    ExpectCutAsSnprintfCuts<13>(c.before, c.value, c.after);
    ExpectCutAsSnprintfCuts<32>(c.before, c.value, c.after);
  }
}

}  // namespace
}  // namespace blindscan
