// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/comparison.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace blindscan_export {
namespace {

TEST(Comparison, Tolerances) {
  struct Case {
    int32_t known_rate, found_rate;
    int32_t match_khz;
    bool rate_changed;
  };
  const Case cases[] = {
      {27500000, 27225000, 6875, false},  // 1 % off
      {27500000, 27224000, 6875, true},
      {27500000, 27790000, 6875, true},
      {2000000, 1980000, 500, false},
      {2000000, 2020001, 500, true},
      {200000, 203000, 200, false},       // the 3 kS/s and 200 kHz floors
      {200000, 196999, 200, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_tolerance_khz(c.known_rate), c.match_khz) << c.known_rate;
    EXPECT_EQ(rate_changed(c.known_rate, c.found_rate), c.rate_changed)
        << c.known_rate << " " << c.found_rate;
  }
}

struct listed {
  int32_t khz, rate;
};

std::string channel_file(const std::vector<listed>& carriers) {
  std::string text;
  for (const listed& l : carriers) {
    text += "[C]\nDELIVERY_SYSTEM = DVBS\nPOLARIZATION = HORIZONTAL\nFREQUENCY = " +
            std::to_string(l.khz) + "\nSYMBOL_RATE = " + std::to_string(l.rate) + "\n";
  }
  return text;
}

found_transponder found(int32_t khz, int32_t rate) {
  found_transponder t;
  t.frequency_khz = khz;
  t.symbol_rate = rate;
  t.fec = kNoCode;
  return t;
}

struct summary {
  bool has_offset;
  int32_t offset_khz;
  size_t added, gone, changed;
};

summary compare(const std::vector<listed>& known_carriers,
                const std::vector<listed>& found_carriers) {
  auto known = std::make_unique<known_list>();
  EXPECT_EQ(read_known(channel_file(known_carriers), nullptr, *known).problem,
            known_problem::none);
  auto c = std::make_unique<comparison>();
  for (const listed& f : found_carriers) c->add(found(f.khz, f.rate));
  c->compare(*known, nullptr);
  return {c->has_offset(), c->offset_khz(), c->count(difference::added),
          c->count(difference::gone), c->count(difference::changed)};
}

// A row of narrow carriers 2.5 MHz apart offers wrong offsets of 2.5 MHz
// steps; the offset all carriers agree on wins.
TEST(Comparison, TheOffsetIsTheOneMostCarriersAgreeOn) {
  std::vector<listed> known = {{10900000, 27500000}, {11200000, 27500000},
                               {11600000, 22000000}};
  for (int32_t i = 0; i < 8; ++i) known.push_back({12000000 + i * 2500, 2000000});
  for (const int32_t offset : {0, 2500, -2500, 4900, -4900}) {
    std::vector<listed> found_carriers;
    for (const listed& k : known) found_carriers.push_back({k.khz + offset, k.rate});
    const summary s = compare(known, found_carriers);
    EXPECT_TRUE(s.has_offset) << offset;
    EXPECT_EQ(s.offset_khz, offset) << offset;
    EXPECT_EQ(s.added + s.gone + s.changed, 0u) << offset;
  }
}

// A list's narrow carrier within a wide one's band: what was found is
// matched to the nearer.
TEST(Comparison, ANarrowCarrierBesideAWideOneIsMatchedToTheNearer) {
  const std::vector<listed> known = {{10500000, 27500000}, {11000000, 27500000},
                                     {11005000, 2000000}, {11500000, 27500000}};
  const summary narrow_only =
      compare(known, {{10500100, 27500000}, {11005100, 2000000}, {11500100, 27500000}});
  EXPECT_EQ(narrow_only.gone, 1u) << "the wide one";
  EXPECT_EQ(narrow_only.added, 0u);
  const summary wide_only =
      compare(known, {{10500100, 27500000}, {11000100, 27500000}, {11500100, 27500000}});
  EXPECT_EQ(wide_only.gone, 1u) << "the narrow one";
  EXPECT_EQ(wide_only.added, 0u);
}

TEST(Comparison, BeyondItsCapacityFoundCarriersAreCountedAsLeftOut) {
  auto known = std::make_unique<known_list>();
  ASSERT_EQ(read_known(channel_file({{11000000, 27500000}}), nullptr, *known).problem,
            known_problem::none);
  auto c = std::make_unique<comparison>();
  for (size_t i = 0; i < comparison::kCapacity + 3; ++i) {
    c->add(found(static_cast<int32_t>(3000000 + i * 1000), 500000));
  }
  c->compare(*known, nullptr);
  struct collect : text_sink {
    std::string text;
    bool put(const char* piece) override {
      text += piece;
      return true;
    }
  } out;
  ASSERT_TRUE(c->write_changes("many", out));
  EXPECT_EQ(out.text.substr(0, out.text.find('\n')),
            "# many: 2051 found, 0 known in range, 2048 new, 0 gone, 0 changed, no offset "
            "(nothing clearly matched); 3 found beyond the first 2048 left out");
}

}  // namespace
}  // namespace blindscan_export
