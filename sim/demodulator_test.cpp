// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "sim/demodulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "sim/text_file.h"

namespace blindscan_sim {
namespace {

// A real satellite's published list: Astra 23.5E, DVB-S and DVB-S2, narrow
// and wide carriers, AUTO and given codes.
std::vector<channel> astra() {
  // EXPECT rather than ASSERT lets the function still return: an empty vector on a read or parse
  // failure, which the tests' size assertions then catch.
  std::string text;
  const int error = read_text_file("/usr/share/dvb/dvb-s/Astra-23.5E", text);
  EXPECT_EQ(error, 0) << "dtv-scan-tables is needed";
  scenario_error parse_error;
  return parse_channel_file(text, parse_error).value_or(std::vector<channel>{});
}

// Joins every compared field into one string, used both in failure messages and to compare whole
// channels.
std::string shown(const channel& c) {
  return std::to_string(c.frequency_khz) + " " + std::to_string(c.symbol_rate) + " " +
         c.delivery_system + " " + c.modulation + " " + c.inner_fec + " " + c.rolloff + " " +
         c.pilot + " " + c.inversion + " " + c.polarization;
}

TEST(Demodulator, MeasuresWithinTheStatedBoundsAndRepeatsPerSeed) {
  const std::vector<channel> listed = astra();
  ASSERT_GT(listed.size(), 40u);
  std::map<int, const channel*> by_line;
  // Reports are matched back to their listed entry through the line of its [NAME] header.
  for (const channel& c : listed) by_line[c.line] = &c;
  std::set<int32_t> offsets;
  int missed = 0, doubled = 0;
  // The last seed is the largest uint32_t value.
  for (const uint32_t seed : {1u, 2u, 3u, 42u, 1000u, 4294967295u}) {
    const demodulator d{false, seed, std::nullopt};
    const int32_t offset = lnb_offset_khz(d);
    offsets.insert(offset);
    EXPECT_LE(offset < 0 ? -offset : offset, kMaxLnbOffsetKhz) << "seed " << seed;
    const measured_channels measured = measure(listed, d);
    std::map<int, int> reports;
    for (const channel& m : measured.channels) {
      const channel& l = *by_line.at(m.line);
      const std::string name = "seed " + std::to_string(seed) + ", " + shown(l);
      ++reports[m.line];
      // Restates estimate's frequency bound: symbol rate divided by 1000000, at least 1.
      const int64_t frequency_bound = std::max<int64_t>(1, l.symbol_rate / 1000000);
      const int64_t frequency_error = m.frequency_khz - l.frequency_khz - offset;
      // A second report may sit one step beside the first.
      EXPECT_LE(frequency_error < 0 ? -frequency_error : frequency_error, frequency_bound + 1)
          << name;
      const int64_t rate_error = m.symbol_rate - l.symbol_rate;
      // Multiplying avoids integer division: |error| * 2000 <= rate is the 0.05 % bound.
      EXPECT_LE((rate_error < 0 ? -rate_error : rate_error) * 2000, l.symbol_rate) << name;
      EXPECT_EQ(m.delivery_system, l.delivery_system) << name;
      EXPECT_EQ(m.modulation, l.modulation) << name;
      EXPECT_EQ(m.inversion, l.inversion) << name;
      // Listed codes must come back unchanged; AUTO or empty ones must come back as one of the
      // drawn values.
      if (l.delivery_system == "DVBS") {
        EXPECT_EQ(m.rolloff + " " + m.pilot, "35 OFF") << name;
      } else if (l.delivery_system == "DVBS2") {
        EXPECT_TRUE(m.rolloff == "35" || m.rolloff == "25" || m.rolloff == "20") << name;
        EXPECT_TRUE(m.pilot == "ON" || m.pilot == "OFF") << name;
        if (l.rolloff != "AUTO" && !l.rolloff.empty()) {
          EXPECT_EQ(m.rolloff, l.rolloff) << name;
        }
        if (l.pilot != "AUTO" && !l.pilot.empty()) {
          EXPECT_EQ(m.pilot, l.pilot) << name;
        }
      }
      if (l.delivery_system == "DVBS" || l.delivery_system == "DVBS2") {
        EXPECT_TRUE(!m.inner_fec.empty() && m.inner_fec != "AUTO") << name;
        if (l.inner_fec != "AUTO" && !l.inner_fec.empty()) {
          EXPECT_EQ(m.inner_fec, l.inner_fec) << name;
        }
      }
    }
    for (const channel& l : listed) {
      const int count = reports[l.line];
      // A line with no report means the carrier was dropped, and only narrow carriers may be.
      if (count == 0) {
        EXPECT_LT(l.symbol_rate, kNarrowSymbolRate) << "seed " << seed << ": a wide carrier missed, "
                                                    << shown(l);
        ++missed;
      }
      EXPECT_LE(count, 2) << "seed " << seed << ", " << shown(l);
      doubled += count == 2;
    }
    // Each listed entry gives one report, minus misses and plus doubles, so the counts measure
    // returns must agree with the reports seen.
    EXPECT_EQ(measured.channels.size(), listed.size() - static_cast<size_t>(measured.missed) +
                                            static_cast<size_t>(measured.doubled))
        << "seed " << seed;
    // The same seed, the same report.
    const measured_channels again = measure(listed, d);
    ASSERT_EQ(again.channels.size(), measured.channels.size()) << "seed " << seed;
    for (size_t i = 0; i < again.channels.size(); ++i) {
      EXPECT_EQ(shown(again.channels[i]), shown(measured.channels[i])) << "seed " << seed;
    }
  }
  // Across the six seeds there must be at least four different offsets, and misses and doubles
  // must each appear at least once over all runs.
  EXPECT_GT(offsets.size(), 3u) << "the seeds draw different offsets";
  EXPECT_GT(missed, 0) << "some narrow carriers are missed";
  EXPECT_GT(doubled, 0) << "some carriers are reported twice";
}

TEST(Demodulator, ExactAndGivenOffsetsAndEntriesBeyond32Bits) {
  std::vector<channel> listed = astra();
  ASSERT_FALSE(listed.empty());
  // exact ignores both the seed and the given offset of 1500.
  const measured_channels exact = measure(listed, {true, 7, 1500});
  ASSERT_EQ(exact.channels.size(), listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(shown(exact.channels[i]), shown(listed[i])) << "exact";
  }
  EXPECT_EQ(exact.missed + exact.doubled, 0);

  // ±2500 lies beyond kMaxLnbOffsetKhz, yet a given offset is returned as it is.
  for (const int32_t offset : {-2500, 0, 2500}) {
    const demodulator d{false, 9, offset};
    EXPECT_EQ(lnb_offset_khz(d), offset);
    int64_t total_error = 0;
    const measured_channels measured = measure(listed, d);
    for (const channel& m : measured.channels) {
      for (const channel& l : listed) {
        if (l.line == m.line) total_error += m.frequency_khz - l.frequency_khz;
      }
    }
    // The drawn errors are centred on zero, so over the whole list their mean should lie within 10
    // kHz of the offset. Doubled reports are counted too and add their own errors.
    const int64_t mean = total_error / static_cast<int64_t>(measured.channels.size());
    EXPECT_LE(mean - offset < 0 ? offset - mean : mean - offset, 10) << "offset " << offset;
  }

  channel beyond;
  beyond.delivery_system = "DVBS";
  // An entry outside 1 to INT32_MAX must come back untouched rather than being missed or moved.
  beyond.frequency_khz = INT64_MIN;
  beyond.symbol_rate = 27500000;
  const measured_channels kept = measure({beyond}, {false, 1, 2000});
  ASSERT_EQ(kept.channels.size(), 1u);
  EXPECT_EQ(kept.channels[0].frequency_khz, INT64_MIN) << "left as it stands";
}

}  // namespace
}  // namespace blindscan_sim
