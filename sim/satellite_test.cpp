// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "sim/satellite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace blindscan_sim {
namespace {

// Every field the sweep names is set except pilot and roll-off, which stay empty and so take their
// AUTO codes. With ku_low, 10800000 kHz gives "0 1050000 27500000 1 2 2 3 1 3", where 1 is DVBS2,
// the two 2s are AUTO inversion and pilot, 3 is FEC 3/4, 1 is PSK/8 and the last 3 is AUTO
// roll-off.
channel entry(int64_t khz, const char* pol = "HORIZONTAL") {
  channel c;
  c.delivery_system = "DVBS2";
  c.frequency_khz = khz;
  c.symbol_rate = 27500000;
  c.polarization = pol;
  c.inner_fec = "3/4";
  c.modulation = "PSK/8";
  c.inversion = "AUTO";
  return c;
}

// Only the bs_info texts are compared, so a failure shows which transponders came out and in what
// order.
std::vector<std::string> results(const std::vector<sweep_transponder>& ts) {
  std::vector<std::string> texts;
  for (const sweep_transponder& t : ts) texts.push_back(t.result);
  return texts;
}

// The channels are given out of order. ku_low subtracts 9750000 kHz, mapping 11500000 to 1750000
// and 10800000 to 1050000, and the sweep must still put 1050000 first. 12000000 gives 2250000,
// above the range, and 3725000 goes negative.
TEST(SatelliteSweep, ServesWhatTheLnbBringsToTheTunerInAscendingOrder) {
  const std::vector<channel> channels = {entry(11500000), entry(10800000),
                                         entry(12000000), entry(3725000)};
  struct Case {
    lnb_kind lnb;
    std::vector<std::string> results;
    int outside;
  };
  // ku_high subtracts 10600000, so only 12000000 (1400000) lands inside. c_band takes the
  // frequency from 5150000, so only 3725000 (1425000) lands inside, and every Ku entry goes
  // negative.
  const Case cases[] = {
      {lnb_kind::ku_low,
       {"0 1050000 27500000 1 2 2 3 1 3\n", "0 1750000 27500000 1 2 2 3 1 3\n"},
       2},
      // 11.5 GHz gives 900 MHz, below the tuner's range.
      {lnb_kind::ku_high, {"0 1400000 27500000 1 2 2 3 1 3\n"}, 3},
      {lnb_kind::c_band, {"0 1425000 27500000 1 2 2 3 1 3\n"}, 3},
  };
  for (const Case& c : cases) {
    const satellite_sweep sweep =
        make_sweep(channels, c.lnb, polarisation::horizontal);
    // The LNB is streamed as a number so that a failing case can be told apart.
    EXPECT_EQ(results(sweep.transponders), c.results) << static_cast<int>(c.lnb);
    // at() throws when the reason is absent, so each case also requires the reason to be recorded
    // under exactly this text.
    EXPECT_EQ(sweep.left_out.at("outside the tuner's range with this LNB"),
              c.outside)
        << static_cast<int>(c.lnb);
  }
}

// Each case changes one field of an entry that ku_low serves at 1050000 kHz, so that field alone
// decides whether the entry is served or left out.
TEST(SatelliteSweep, NamesCodesOrLeavesTheEntryOut) {
  struct Case {
    const char* name;
    std::function<void(channel&)> change;
    const char* result;   // the bs_info text, or
    const char* why_not;  // why it is left out
  };
  // At horizontal, circular entries follow the 13 V/18 V rule: LEFT is served, RIGHT counts as
  // another polarisation, and an unknown word such as SLANT gets its own reason. The extreme and
  // zero frequencies get the 1 to 2147483647 kHz reason rather than the tuner-range one.
  // 3000000000 symbol/s exceeds INT32_MAX.
  const Case cases[] = {
      {"as given", [](channel&) {}, "0 1050000 27500000 1 2 2 3 1 3\n", ""},
      {"missing values get AUTO and QPSK",
       [](channel& c) {
         c.delivery_system = "DVBS";
         c.inner_fec = c.modulation = c.inversion = "";
       },
       "0 1050000 27500000 0 2 2 9 0 3\n", ""},
      {"every code named",
       [](channel& c) {
         c.inner_fec = "9/10";
         c.inversion = "ON";
         c.pilot = "OFF";
         c.rolloff = "20";
         c.modulation = "QPSK";
       },
       "0 1050000 27500000 1 1 1 11 0 1\n", ""},
      {"FEC none", [](channel& c) { c.inner_fec = "NONE"; },
       "0 1050000 27500000 1 2 2 0 1 3\n", ""},
      {"FEC 2/5", [](channel& c) { c.inner_fec = "2/5"; },
       "0 1050000 27500000 1 2 2 12 1 3\n", ""},
      {"left-hand circular at 18 V", [](channel& c) { c.polarization = "LEFT"; },
       "0 1050000 27500000 1 2 2 3 1 3\n", ""},
      {"right-hand circular at 13 V",
       [](channel& c) { c.polarization = "RIGHT"; }, "", "other polarisation"},
      {"vertical", [](channel& c) { c.polarization = "VERTICAL"; }, "",
       "other polarisation"},
      {"unknown polarisation", [](channel& c) { c.polarization = "SLANT"; }, "",
       "polarisation SLANT"},
      {"16APSK", [](channel& c) { c.modulation = "APSK/16"; }, "",
       "modulation APSK/16"},
      {"32APSK", [](channel& c) { c.modulation = "APSK/32"; }, "",
       "modulation APSK/32"},
      {"not DVB-S", [](channel& c) { c.delivery_system = "DVBC/ANNEX_A"; }, "",
       "delivery system DVBC/ANNEX_A"},
      {"no system", [](channel& c) { c.delivery_system = ""; }, "",
       "delivery system "},
      {"DVB-S2X code rate", [](channel& c) { c.inner_fec = "8/15"; }, "",
       "INNER_FEC 8/15"},
      {"DVB-S2X roll-off", [](channel& c) { c.rolloff = "15"; }, "",
       "ROLLOFF 15"},
      {"unknown pilot", [](channel& c) { c.pilot = "MAYBE"; }, "",
       "PILOT MAYBE"},
      {"frequency at the 64-bit minimum",
       [](channel& c) { c.frequency_khz = INT64_MIN; }, "",
       "frequency outside 1 to 2147483647 kHz"},
      {"frequency at the 64-bit maximum",
       [](channel& c) { c.frequency_khz = INT64_MAX; }, "",
       "frequency outside 1 to 2147483647 kHz"},
      {"frequency 0", [](channel& c) { c.frequency_khz = 0; }, "",
       "frequency outside 1 to 2147483647 kHz"},
      {"symbol rate beyond 32 bits",
       [](channel& c) { c.symbol_rate = 3000000000; }, "",
       "symbol rate outside 32 bits"},
  };
  for (const Case& c : cases) {
    channel changed = entry(10800000);
    c.change(changed);
    const satellite_sweep sweep =
        make_sweep({changed}, lnb_kind::ku_low, polarisation::horizontal);
    // An empty expected result selects the left-out branch, where the one entry must be counted
    // exactly once under why_not. The "no system" reason ends in a blank because the empty name
    // follows it.
    if (*c.result != '\0') {
      EXPECT_EQ(results(sweep.transponders),
                std::vector<std::string>{c.result})
          << c.name;
      // A served entry must leave no reason behind.
      EXPECT_TRUE(sweep.left_out.empty()) << c.name;
    } else {
      EXPECT_TRUE(sweep.transponders.empty()) << c.name;
      EXPECT_EQ(sweep.left_out, (std::map<std::string, int>{{c.why_not, 1}}))
          << c.name;
    }
  }
}

// Both entries share 10800000 kHz and horizontal polarisation but differ in stream and symbol
// rate. The result keeps 27500000, so the earlier entry wins and the later one is only counted.
TEST(SatelliteSweep, FindsAMultistreamTransponderOnce) {
  channel first = entry(10800000), second = entry(10800000);
  first.stream_id = 1;
  second.stream_id = 2;
  second.symbol_rate = 30000000;
  const satellite_sweep sweep =
      make_sweep({first, second, entry(10900000)}, lnb_kind::ku_low,
                 polarisation::horizontal);
  EXPECT_EQ(results(sweep.transponders),
            (std::vector<std::string>{"0 1050000 27500000 1 2 2 3 1 3\n",
                                      "0 1150000 27500000 1 2 2 3 1 3\n"}));
  EXPECT_EQ(sweep.left_out.at("same frequency and polarisation as an earlier entry"), 1);
  // The summary gives the served count, then each reason with its count.
  EXPECT_EQ(sweep_summary(sweep),
            "2 served; left out: 1 same frequency and polarisation as an "
            "earlier entry");
}

// Each transponder's result text is its kHz, so the found list names which ones the bounds select.
// Bounds are in Hz while the sweep holds kHz, so 950000000 Hz is the 950000 kHz transponder.
TEST(SatelliteSweep, BoundsSelectInEitherOrderWithBothEndsIncluded) {
  std::vector<sweep_transponder> sweep;
  for (const auto& [khz, rate] : {std::pair<int64_t, int64_t>{950000, 2000000},
                                  {1500000, 30000000},
                                  {2150000, 45000000}}) {
    sweep.push_back({khz, rate, std::to_string(khz)});
  }
  struct Case {
    const char* name;
    uint32_t bounds[4];
    std::vector<std::string> found;
  };
  // In "just short of both ends", raising each lower bound by 1 and lowering each upper bound by 1
  // drops both end transponders. Each of those sits on a bound in both frequency and symbol rate.
  const Case cases[] = {
      {"950-2150 MHz, 2-45 Msym/s",
       {950000000u, 2150000000u, 2000000u, 45000000u},
       {"950000", "1500000", "2150000"}},
      {"both pairs reversed",
       {2150000000u, 950000000u, 45000000u, 2000000u},
       {"950000", "1500000", "2150000"}},
      {"a 100 MHz window", {1450000000u, 1550000000u, 2000000u, 45000000u},
       {"1500000"}},
      {"20-30 Msym/s", {950000000u, 2150000000u, 20000000u, 30000000u},
       {"1500000"}},
      {"just short of both ends",
       {950000001u, 2149999999u, 2000001u, 44999999u},
       {"1500000"}},
      {"nothing in range", {1000000000u, 1001000000u, 2000000u, 45000000u},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    for (const step& s : sweep_steps(sweep, c.bounds)) {
      // A sweep makes exactly one action per step, one transponder each.
      ASSERT_EQ(s.actions.size(), 1u) << c.name;
      found.push_back(s.actions[0].text);
    }
    EXPECT_EQ(found, c.found) << c.name;
  }
}

// Only the two lowercase words are accepted; other case or a circular name fails.
TEST(SatelliteSweep, PolarisationWords) {
  polarisation pol = polarisation::horizontal;
  EXPECT_TRUE(parse_polarisation("vertical", pol));
  EXPECT_EQ(pol, polarisation::vertical);
  EXPECT_TRUE(parse_polarisation("horizontal", pol));
  EXPECT_EQ(pol, polarisation::horizontal);
  EXPECT_FALSE(parse_polarisation("VERTICAL", pol));
  EXPECT_FALSE(parse_polarisation("left", pol));
}

}  // namespace
}  // namespace blindscan_sim
