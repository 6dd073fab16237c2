// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/duplicate_filter.h"

#include <gtest/gtest.h>

#include <memory>

namespace blindscan_export {
namespace {

// Sets only the three fields seen_before reads; the rest keep whatever found_transponder gives
// them.
found_transponder at(bool vertical, int32_t frequency_khz,
                     int32_t symbol_rate) {
  found_transponder t;
  t.vertical = vertical;
  t.frequency_khz = frequency_khz;
  t.symbol_rate = symbol_rate;
  return t;
}

// Each case follows the first carrier at 11,778,000 kHz and 27,500,000 S/s, whose rate is the
// reference. Rates: 26,950,000 is 550,000 off, and 550,000 × 50 = 27,500,000 is not above
// 27,500,000, so they agree; 26,949,999 gives 27,500,050 and does not. Band: 11,791,749 is 13,749
// kHz off, and 13,749 × 2,000 = 27,498,000 is below 27,500,000, so it is a duplicate; at
// 11,791,750 the product equals the rate, which is not below it.
TEST(DuplicateFilter, SameCarrierWithinHalfTheSymbolRate) {
  struct Case {
    const char* name;
    found_transponder later;
    bool duplicate;
  };
  // The first: 11,778 MHz horizontal at 27.5 Msym/s, 13,750 kHz either side.
  const Case cases[] = {
      {"same frequency", at(false, 11778000, 27500000), true},
      {"same frequency, a symbol rate of another carrier (a spot beam)",
       at(false, 11778000, 2000000), false},
      {"the Ku low band's estimate of the high band's carrier (0.05 %)",
       at(false, 11778100, 27486250), true},
      {"symbol rates 2 % apart", at(false, 11778000, 26950000), true},
      {"symbol rates more than 2 % apart", at(false, 11778000, 26949999), false},
      {"same frequency, 21,500 beside 20,000 kS/s", at(false, 11778000, 29562500), false},
      {"other polarisation", at(true, 11778000, 27500000), false},
      {"3 MHz off, as a second LNB's oscillator gives it",
       at(false, 11781000, 27500000), true},
      {"just inside the band", at(false, 11791749, 27500000), true},
      {"at the band's edge", at(false, 11791750, 27500000), false},
      {"below, just inside", at(false, 11764251, 27500000), true},
      {"the neighbouring transponder", at(false, 11817000, 27500000), false},
      {"a narrow carrier in the band, the first outside its own",
       at(false, 11780000, 2000000), false},
      {"a narrow carrier within its own band of the first",
       at(false, 11778999, 2000000), false},
      {"a wide carrier whose band covers the first",
       at(false, 11800000, 45000000), false},
  };
  for (const Case& c : cases) {
    // A fresh filter per case keeps earlier cases' entries from matching, and make_unique keeps
    // the fixed table off the stack.
    auto filter = std::make_unique<duplicate_filter>();
    EXPECT_FALSE(filter->seen_before(at(false, 11778000, 27500000))) << c.name;
    EXPECT_EQ(filter->seen_before(c.later), c.duplicate) << c.name;
  }
}

// Published lists hold distinct carriers that overlap, with other symbol
// rates: Eutelsat 16A's 11,041 MHz at 4,167 kS/s beside 11,043 MHz at 7,120.
TEST(DuplicateFilter, OverlappingCarriersOfOtherSymbolRatesAreDistinct) {
  struct Case {
    const char* name;
    found_transponder first, later;
  };
  const Case cases[] = {
      {"narrow, then wide", at(false, 11041000, 4167000), at(false, 11043000, 7120000)},
      {"wide, then narrow", at(false, 11043000, 7120000), at(false, 11041000, 4167000)},
      {"one frequency, 20,000 then 21,500 kS/s", at(true, 12224000, 20000000),
       at(true, 12224000, 21500000)},
  };
  for (const Case& c : cases) {
    auto filter = std::make_unique<duplicate_filter>();
    EXPECT_FALSE(filter->seen_before(c.first)) << c.name;
    EXPECT_FALSE(filter->seen_before(c.later)) << c.name;
    // The second call stored `later`, so it now matches itself.
    EXPECT_TRUE(filter->seen_before(c.later)) << c.name << ": the same again";
  }
}

// The carriers are 900 kHz apart at 2,000,000 S/s: 900 × 2,000 = 1,800,000 is below 2,000,000, so
// the second is a duplicate; the third is 1,800 kHz from the first, giving 3,600,000, which is
// not.
TEST(DuplicateFilter, RemembersOnlyWhatItLetThrough) {
  auto filter = std::make_unique<duplicate_filter>();
  EXPECT_FALSE(filter->seen_before(at(false, 11000000, 2000000)));
  EXPECT_TRUE(filter->seen_before(at(false, 11000900, 2000000)));
  // Had the duplicate been remembered, this one would be within its band.
  EXPECT_FALSE(filter->seen_before(at(false, 11001800, 2000000)));
}

TEST(DuplicateFilter, AFullTableLetsEverythingThrough) {
  auto filter = std::make_unique<duplicate_filter>();
  // The entries are 10 kHz apart at 1,000 S/s: 10 × 2,000 = 20,000 is not below 1,000, so each is
  // new and stored until the table holds kCapacity.
  for (size_t i = 0; i < duplicate_filter::kCapacity; ++i) {
    ASSERT_FALSE(filter->seen_before(
        at(false, static_cast<int32_t>(1000000 + 10 * i), 1000)));
  }
  EXPECT_TRUE(filter->seen_before(at(false, 1000000, 1000))) << "remembered";
  // The table is full, so 900,000 kHz is not stored and the repeat on the next line still passes.
  EXPECT_FALSE(filter->seen_before(at(false, 900000, 1000))) << "kept";
  EXPECT_FALSE(filter->seen_before(at(false, 900000, 1000))) << "never taken";
}

TEST(DuplicateFilter, ExtremeFrequenciesDoNotOverflow) {
  auto filter = std::make_unique<duplicate_filter>();
  EXPECT_FALSE(filter->seen_before(at(false, 1, INT32_MAX)));
  EXPECT_FALSE(filter->seen_before(at(false, INT32_MAX, INT32_MAX)));
  // 999,999 kHz × 2,000 = 1,999,998,000, below INT32_MAX; the differences and products are taken
  // in int64_t, so the extreme frequencies do not wrap.
  EXPECT_TRUE(filter->seen_before(at(false, 1000000, INT32_MAX)));
}

}  // namespace
}  // namespace blindscan_export
