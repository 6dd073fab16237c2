// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/comparison.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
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
      {10000000, 10000000, 2500, false},
      {5000000, 5000000, 1250, false},    // a quarter of the rate is the floor
      {3333000, 3333000, 1250, false},    // the floor: the lists' whole MHz and more
      {2000000, 1980000, 1250, false},
      {2000000, 2020001, 1250, true},
      {200000, 203000, 1250, false},      // the 3 kS/s floor
      {200000, 196999, 1250, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_tolerance_khz(c.known_rate), c.match_khz) << c.known_rate;
    EXPECT_EQ(rate_changed(c.known_rate, c.found_rate), c.rate_changed)
        << c.known_rate << " " << c.found_rate;
  }
}

struct listed {
  int32_t khz, rate;
  bool vertical = false;
};

std::string channel_file(const std::vector<listed>& carriers) {
  std::string text;
  for (const listed& l : carriers) {
    text += std::string("[C]\nDELIVERY_SYSTEM = DVBS\nPOLARIZATION = ") +
            (l.vertical ? "VERTICAL" : "HORIZONTAL") +
            "\nFREQUENCY = " + std::to_string(l.khz) +
            "\nSYMBOL_RATE = " + std::to_string(l.rate) + "\n";
  }
  return text;
}

found_transponder found(int32_t khz, int32_t rate, bool vertical = false) {
  found_transponder t;
  t.vertical = vertical;
  t.frequency_khz = khz;
  t.symbol_rate = rate;
  t.fec = kNoCode;
  return t;
}

struct collect : text_sink {
  std::string text;
  size_t longest = 0;
  bool put(const char* piece) override {
    text += piece;
    longest = std::max(longest, std::string(piece).size());
    return true;
  }
};

// A known list and the comparison of a scan with it.
struct compared {
  std::unique_ptr<known_list> known = std::make_unique<known_list>();
  std::unique_ptr<comparison> c = std::make_unique<comparison>();

  std::string changes(const char* name = "test") const {
    collect out;
    EXPECT_TRUE(c->write_changes(name, out));
    return out.text;
  }
  std::string summary() const {
    const std::string text = changes();
    return text.substr(0, text.find('\n'));
  }
};

compared compare(const std::vector<listed>& known_carriers,
                 const std::vector<listed>& found_carriers,
                 const symbol_rate_range* rates = nullptr) {
  compared result;
  EXPECT_EQ(read_known(channel_file(known_carriers), nullptr, *result.known).problem,
            known_problem::none);
  for (const listed& f : found_carriers) result.c->add(found(f.khz, f.rate, f.vertical));
  result.c->compare(*result.known, nullptr, rates);
  return result;
}

// The carriers of `carriers` each `offset_khz` off.
std::vector<listed> shifted(const std::vector<listed>& carriers, int32_t offset_khz) {
  std::vector<listed> moved = carriers;
  for (listed& l : moved) l.khz += offset_khz;
  return moved;
}

// A row of narrow carriers 2.5 MHz apart offers wrong offsets of 2.5 MHz
// steps; the offset all carriers agree on wins.
TEST(Comparison, TheOffsetIsTheOneMostCarriersAgreeOn) {
  std::vector<listed> known = {{10900000, 27500000}, {11200000, 27500000},
                               {11600000, 22000000}};
  for (int32_t i = 0; i < 8; ++i) known.push_back({12000000 + i * 2500, 2000000});
  for (const int32_t offset : {0, 2500, -2500, 4900, -4900}) {
    const compared s = compare(known, shifted(known, offset));
    EXPECT_TRUE(s.c->has_offset()) << offset;
    EXPECT_EQ(s.c->offset_khz(), offset) << offset;
    EXPECT_EQ(s.c->count(difference::added) + s.c->count(difference::gone) +
                  s.c->count(difference::changed),
              0u)
        << offset;
  }
}

// A list's narrow carrier within a wide one's band: what was found is
// matched to the nearer.
TEST(Comparison, ANarrowCarrierBesideAWideOneIsMatchedToTheNearer) {
  const std::vector<listed> known = {{10500000, 27500000}, {11000000, 27500000},
                                     {11005000, 2000000}, {11500000, 27500000}};
  const compared narrow_only =
      compare(known, {{10500100, 27500000}, {11005100, 2000000}, {11500100, 27500000}});
  EXPECT_EQ(narrow_only.c->count(difference::gone), 1u) << "the wide one";
  EXPECT_EQ(narrow_only.c->count(difference::added), 0u);
  const compared wide_only =
      compare(known, {{10500100, 27500000}, {11000100, 27500000}, {11500100, 27500000}});
  EXPECT_EQ(wide_only.c->count(difference::gone), 1u) << "the narrow one";
  EXPECT_EQ(wide_only.c->count(difference::added), 0u);
}

// Listed carriers that overlap with other symbol rates are distinct
// (Eutelsat 16A's 11,041 MHz at 4,167 kS/s beside 11,043 MHz at 7,120, one
// frequency at 20,000 and 21,500 kS/s for two spot beams): each found one
// matches its own, whichever of them the scan finds.
TEST(Comparison, OverlappingListedCarriersEachMatchTheirOwn) {
  struct Case {
    const char* name;
    std::vector<listed> known, found;
    size_t gone;
  };
  const std::vector<listed> eutelsat = {{11041000, 4167000}, {11043000, 7120000}};
  const std::vector<listed> beams = {{12224000, 20000000}, {12224000, 21500000}};
  const Case cases[] = {
      {"the wide one found", eutelsat, {{11043000, 7120000}}, 0},
      {"the narrow one found", eutelsat, {{11041000, 4167000}}, 0},
      {"both found, wide first", eutelsat, {{11043000, 7120000}, {11041000, 4167000}}, 0},
      {"both found among others 300 kHz off",
       {{10900000, 27500000}, {11041000, 4167000}, {11043000, 7120000}, {11200000, 27500000}},
       {{10900300, 27500000}, {11041300, 4167000}, {11043300, 7120000}, {11200300, 27500000}},
       0},
      {"the narrow one gone among others",
       {{10900000, 27500000}, {11041000, 4167000}, {11043000, 7120000}, {11200000, 27500000}},
       shifted({{10900000, 27500000}, {11043000, 7120000}, {11200000, 27500000}}, 300), 1},
      {"the 21,500 kS/s beam found", beams, {{12224000, 21500000}}, 0},
      {"the 20,000 kS/s beam found", beams, {{12224000, 20000000}}, 0},
  };
  for (const Case& c : cases) {
    const compared result = compare(c.known, c.found);
    EXPECT_EQ(result.known->count(), c.known.size()) << c.name << ": every one listed is kept";
    EXPECT_EQ(result.c->count(difference::added), 0u) << c.name << "\n" << result.changes();
    EXPECT_EQ(result.c->count(difference::changed), 0u) << c.name << "\n" << result.changes();
    EXPECT_EQ(result.c->count(difference::gone), c.gone) << c.name << "\n" << result.changes();
  }
}

TEST(Comparison, BeyondItsCapacityFoundCarriersAreLeftOut) {
  compared s;
  ASSERT_EQ(read_known(channel_file({{11000000, 27500000}}), nullptr, *s.known).problem,
            known_problem::none);
  for (size_t i = 0; i < comparison::kCapacity + 3; ++i) {
    s.c->add(found(static_cast<int32_t>(3000000 + i * 1000), 500000));
  }
  EXPECT_EQ(s.c->found_count(), comparison::kCapacity);
  EXPECT_EQ(s.c->left_out(), 3u) << "the run refuses to compare them";
}

// Lists of many carriers compared with themselves, where the offset and
// the matching once stopped taking pairs when a fixed table was full.
TEST(Comparison, DenseListsAreComparedWhole) {
  struct Case {
    const char* name;
    int32_t count, spacing_khz, rate;
    int32_t wide;  // 27.5 MS/s carriers after them, 40 MHz apart
    int32_t offset_khz;
    bool certain;
  };
  const Case cases[] = {
      {"300 narrow and 20 wide", 300, 280, 560000, 20, 0, true},
      {"300 narrow and 20 wide, LNB 700 kHz high", 300, 280, 560000, 20, 700, true},
      {"300 narrow and 20 wide, LNB 1.5 MHz low", 300, 280, 560000, 20, -1500, true},
      {"2048 of 100 kS/s 50 kHz apart", 2048, 50, 100000, 0, 0, true},
      {"2048 of 2 kS/s 1 kHz apart, LNB 5 MHz low", 2048, 1, 2000, 0, -5000, true},
      // Nothing but a regular row: as many agree on the offset one step
      // off, less the row's end.
      {"2048 of 1 MS/s 500 kHz apart, LNB 2.5 MHz high", 2048, 500, 1000000, 0, 2500,
       false},
      {"200 of 2 MS/s 2.5 MHz apart", 200, 2500, 2000000, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<listed> known;
    for (int32_t i = 0; i < c.count; ++i) known.push_back({11000000 + i * c.spacing_khz, c.rate});
    for (int32_t i = 0; i < c.wide; ++i) known.push_back({11500000 + i * 40000, 27500000});
    const compared s = compare(known, shifted(known, c.offset_khz));
    EXPECT_EQ(s.c->found_count(), known.size()) << c.name;
    EXPECT_EQ(s.c->known_in_range(), known.size()) << c.name;
    EXPECT_EQ(s.c->count(difference::added), 0u) << c.name;
    EXPECT_EQ(s.c->count(difference::gone), 0u) << c.name;
    EXPECT_EQ(s.c->count(difference::changed), 0u) << c.name;
    EXPECT_EQ(s.c->offset_khz(), c.offset_khz) << c.name;
    EXPECT_EQ(s.c->has_offset(), c.certain) << c.name << ": " << s.summary();
  }
}

// An offset is stated only when enough carriers agree on it and clearly
// fewer on any other; otherwise the summary says so and there is no
// offset line.
TEST(Comparison, TheOffsetIsStatedOnlyWhenEnoughCarriersAgree) {
  const std::vector<listed> wide = {{10800000, 22000000}, {11000000, 27500000},
                                    {11200000, 27500000}, {11400000, 30000000},
                                    {11600000, 22000000}};
  const auto first = [&wide](size_t n) {
    return std::vector<listed>(wide.begin(), wide.begin() + static_cast<ptrdiff_t>(n));
  };
  struct Case {
    const char* name;
    std::vector<listed> found_carriers;
    offset_finding finding;
    const char* offset_text;
  };
  std::vector<listed> two_ways = shifted(first(3), 1500);
  for (const listed& l : shifted(std::vector<listed>(wide.begin() + 3, wide.end()), -900)) {
    two_ways.push_back(l);
  }
  std::vector<listed> three_and_one = shifted(first(4), 1500);
  three_and_one[3].khz += 2000;
  const Case cases[] = {
      {"one pair", shifted(first(1), 1500), offset_finding::uncertain,
       "offset uncertain (1 carrier agrees on +1.500 MHz, 0 on another)"},
      {"two pairs", shifted(first(2), 1500), offset_finding::uncertain,
       "offset uncertain (2 carriers agree on +1.500 MHz, 0 on another)"},
      {"three pairs", shifted(first(3), 1500), offset_finding::certain,
       "offset +1.500 MHz"},
      {"three against two", two_ways, offset_finding::uncertain,
       "offset uncertain (3 carriers agree on +1.500 MHz, 2 on another)"},
      {"three against one", three_and_one, offset_finding::certain, "offset +1.500 MHz"},
      {"no pair", {{12500000, 27500000}}, offset_finding::none,
       "no offset (nothing clearly matched)"},
  };
  for (const Case& c : cases) {
    const compared s = compare(wide, c.found_carriers);
    EXPECT_EQ(s.c->finding(), c.finding) << c.name;
    const std::string summary = s.summary();
    EXPECT_EQ(summary.substr(summary.size() - std::min(summary.size(), strlen(c.offset_text))),
              c.offset_text)
        << c.name;
    EXPECT_EQ(s.changes().find("\noffset "),
              c.finding == offset_finding::certain ? summary.size() : std::string::npos)
        << c.name;
  }
}

// `swept` as a scan finds it `offset_khz` off, compared with `listed`, both
// Debian's lists of one satellite some years apart.
compared compare_real(const char* swept, int32_t offset_khz, const char* listed_as) {
  compared result;
  const std::string tables = "/usr/share/dvb/dvb-s/";
  known_list now;
  EXPECT_EQ(load_known((tables + swept).c_str(), nullptr, now).problem, known_problem::none)
      << swept;
  EXPECT_EQ(load_known((tables + listed_as).c_str(), nullptr, *result.known).problem,
            known_problem::none)
      << listed_as;
  for (size_t i = 0; i < now.count(); ++i) {
    found_transponder t = transponder_of(now[i]);
    t.frequency_khz += offset_khz;
    result.c->add(t);
  }
  result.c->compare(*result.known, nullptr);
  return result;
}

bool have_tables() {
  return access("/usr/share/dvb/dvb-s/Turksat-42.0E", R_OK) == 0;
}

// Lists years apart share few carriers whose symbol rates still agree:
// Türksat 42.0E's newer list shares one (11,608 MHz, 11,607 in the older),
// Hispasat 30W-4's two with Hispasat 30.0W, each on another offset. Those
// are no ground to state an offset.
TEST(Comparison, RealListsWithTooFewPairsGiveNoOffset) {
  if (!have_tables()) GTEST_SKIP() << "dtv-scan-tables is not installed";
  struct Case {
    const char* swept;
    int32_t offset_khz;
    const char* listed;
    const char* offset_text;
  };
  const Case cases[] = {
      {"Trksat-3A-42.0E", -700, "Turksat-42.0E",
       "offset uncertain (1 carrier agrees on +0.300 MHz, 0 on another)"},
      {"Hispasat-30W-4-30.0W", -1500, "Hispasat-30.0W",
       "offset uncertain (1 carrier agrees on +0.500 MHz, 1 on another)"},
  };
  for (const Case& c : cases) {
    const compared s = compare_real(c.swept, c.offset_khz, c.listed);
    EXPECT_EQ(s.c->finding(), offset_finding::uncertain) << c.swept;
    const std::string summary = s.summary();
    EXPECT_NE(summary.find(c.offset_text), std::string::npos) << c.swept << ": " << summary;
    // The carriers that offered the two offsets (11,510 MHz V, and 12,130
    // MHz H listed at 12,132 since) are matched whichever is right.
    if (c.offset_khz == -1500) {
      for (const char* line : {"gone V 11510000 ", "gone H 12130000 "}) {
        EXPECT_EQ(s.changes().find(line), std::string::npos) << line << s.changes();
      }
    }
  }
}

// Lists round to whole MHz: the same narrow carrier in two lists 1 MHz
// apart is one carrier; nearest pairs first keep neighbours apart.
TEST(Comparison, ListRoundingDoesNotSplitNarrowCarriers) {
  const std::vector<listed> known = {{10800000, 27500000}, {11000000, 27500000},
                                     {11200000, 27500000}, {12693000, 3333000},
                                     {12697000, 3333000},  {12700500, 2000000},
                                     {12702500, 2000000}};
  std::vector<listed> found_carriers = shifted(known, -600);
  found_carriers[3].khz += 1000;  // listed at 12,694 MHz now
  found_carriers[4].khz -= 1000;  // 12,696
  found_carriers[5].khz += 1100;  // 12,701.6: nearer to 12,702.5, which is found
  const compared s = compare(known, found_carriers);
  EXPECT_EQ(s.c->offset_khz(), -600);
  EXPECT_EQ(s.changes(),
            "# test: 7 found, 7 known in range, 0 new, 0 gone, 0 changed, offset -0.600 MHz\n"
            "offset -600\n");
}

TEST(Comparison, RealListRoundingDoesNotSplitNarrowCarriers) {
  if (!have_tables()) GTEST_SKIP() << "dtv-scan-tables is not installed";
  // Eutelsat 5 West A's list gives 11,456 and 11,469 MHz where the older
  // Eutelsat 5.0W list gives 11,455 (2,400 kS/s) and 11,468 (3,100 kS/s).
  const compared s = compare_real("Eutelsat-5-West-A-5.0W", 300, "Eutelsat5_5.0W");
  EXPECT_EQ(s.c->offset_khz(), 300);
  const std::string changes = s.changes();
  for (const char* khz : {" 11455000 ", " 11456000 ", " 11468000 ", " 11469000 "}) {
    EXPECT_EQ(changes.find(khz), std::string::npos) << khz << "\n" << changes;
  }
  EXPECT_NE(changes.find("\nnew H 11460000 1704 "), std::string::npos)
      << "new carriers as a list gives them, the offset removed\n" << changes;
}

// A matched carrier whose frequency moved beyond the lists' rounding has
// changed; with the offset uncertain, only beyond the search too.
TEST(Comparison, MovesBeyondTheListsRoundingAreChanges) {
  const std::vector<listed> known = {{10800000, 22000000}, {11000000, 27500000},
                                     {11200000, 27500000}, {11400000, 30000000}};
  struct Case {
    const char* name;
    size_t carriers;
    int32_t moved_khz;
    const char* line;  // null: none
  };
  const Case cases[] = {
      {"rounded", 4, 1000, nullptr},
      {"the floor", 4, 1250, nullptr},
      {"2 MHz", 4, 2000, "changed H 11400000 30000 DVB-S QPSK FEC_AUTO frequency 11400000 -> 11402000\n"},
      {"5 MHz down", 4, -5000,
       "changed H 11400000 30000 DVB-S QPSK FEC_AUTO frequency 11400000 -> 11395000\n"},
      {"uncertain, 4 MHz", 2, -4000, nullptr},
      // As found: no offset is stated.
      {"uncertain, 7 MHz", 2, 7000,
       "changed H 11400000 30000 DVB-S QPSK FEC_AUTO frequency 11400000 -> 11407800\n"},
  };
  for (const Case& c : cases) {
    std::vector<listed> found_carriers = shifted(known, 800);
    found_carriers.erase(found_carriers.begin(),
                         found_carriers.begin() + static_cast<ptrdiff_t>(4 - c.carriers));
    found_carriers.back().khz += c.moved_khz;
    const compared s = compare(known, found_carriers);
    const std::string changes = s.changes();
    EXPECT_EQ(s.c->count(difference::changed), c.line != nullptr ? 1u : 0u) << c.name;
    EXPECT_EQ(s.c->count(difference::added), 0u) << c.name;
    EXPECT_EQ(changes.find("\ngone"), std::string::npos) << c.name << "\n" << changes;
    if (c.line != nullptr) {
      const std::string line = c.line;
      EXPECT_EQ(changes.substr(changes.size() - std::min(changes.size(), line.size())), line)
          << c.name;
    }
  }
}

TEST(Comparison, RealMovesAreChanges) {
  if (!have_tables()) GTEST_SKIP() << "dtv-scan-tables is not installed";
  // Hot Bird 13B's list gives 11,681 MHz for the older Hot Bird list's
  // 11,677 (27,500 kS/s, DVB-S2 8PSK since).
  const compared s = compare_real("Hotbird-13B-13.0E", -400, "Hotbird-13.0E");
  EXPECT_TRUE(s.c->has_offset()) << s.summary();
  EXPECT_NE(s.changes().find("\nchanged H 11677000 27500 DVB-S2 8PSK FEC_AUTO frequency "
                             "11677000 -> 11681000, DVB-S -> DVB-S2\n"),
            std::string::npos)
      << s.changes();
}

// What was not found among carriers the scan could not find (outside the
// symbol rates it looked for) is counted, not gone; one found with another
// rate still matches.
TEST(Comparison, CarriersOutsideTheSymbolRatesAreNotGone) {
  const std::vector<listed> known = {
      {10800000, 22000000}, {11000000, 27500000}, {11100000, 30000000},
      {11200000, 27500000}, {11300000, 185000},   {11305000, 500000}, {11310000, 500000}};
  std::vector<listed> found_carriers = {{10800000, 22000000}, {11000000, 27500000},
                                        {11200000, 27500000}, {11310000, 1000000}};
  const symbol_rate_range rates{1000, 45000};
  const compared s = compare(known, found_carriers, &rates);
  EXPECT_EQ(s.changes(),
            "# test: 4 found, 7 known in range, 0 new, 1 gone, 1 changed, "
            "2 outside the symbol rates, offset +0.000 MHz\noffset 0\n"
            "gone H 11100000 30000 DVB-S AUTO FEC_AUTO\n"
            "changed H 11310000 1000 DVB-S QPSK FEC_AUTO symbol rate 500 -> 1000\n");
  const compared unbounded = compare(known, found_carriers);
  EXPECT_EQ(unbounded.c->count(difference::gone), 3u);
  EXPECT_EQ(unbounded.summary().find("outside"), std::string::npos);
}

// The longest name and every part of the summary: the line is whole.
TEST(Comparison, EveryLineIsWhole) {
  std::vector<listed> known = {{11000000, 27500000}};
  const symbol_rate_range rates{1000, 45000};
  const compared s = compare(known, {{11001000, 27500000}, {11300000, 27500000}}, &rates);
  const std::string name(known_list::kMaxNameLength - 1, 'n');
  collect out;
  ASSERT_TRUE(s.c->write_changes(name.c_str(), out));
  EXPECT_EQ(out.text, "# " + name +
                          ": 2 found, 1 known in range, 1 new, 0 gone, 0 changed, "
                          "0 outside the symbol rates, offset uncertain (1 carrier agrees on "
                          "+1.000 MHz, 0 on another)\nnew H 11300000 27500 DVB-S QPSK "
                          "FEC_AUTO\n");
  EXPECT_LE(out.longest, comparison::kMaxLineLength);
}

// Lists a reader accepts, drawn from a seed, as a scan reports them: QPSK
// or 8PSK (report lines name no other), DVB-S or DVB-S2, codes or AUTO.
struct drawn_list {
  std::string text;
  std::string kind;
  bool spread;  // same-polarisation carriers more than 11 MHz apart
};

drawn_list draw_list(std::mt19937& draw) {
  const auto below = [&draw](uint32_t n) { return static_cast<int32_t>(draw() % n); };
  constexpr int32_t kRates[] = {27500000, 22000000, 30000000, 45000000, 7200000,
                                3333000,  2000000,  1000000,  500000,   185000};
  std::vector<std::pair<listed, int32_t>> carriers;  // and a code draw
  const auto add = [&](int32_t khz, int32_t rate, bool vertical) {
    carriers.push_back({{khz, rate, vertical}, below(1 << 20)});
  };
  drawn_list list;
  list.spread = false;
  const int32_t shape = below(5);
  // Sizes up to 2048, small ones as often as large.
  const int32_t size = 1 + (below(2) == 0 ? below(8) : below(2048));
  if (shape == 0) {
    list.kind = "random";
    for (int32_t i = 0; i < size; ++i) {
      add(10700000 + below(2050000), kRates[below(8) == 0 ? below(5) : 5 + below(5)],
          below(2) == 0);
    }
  } else if (shape == 1) {
    list.kind = "a dense row of equal narrow carriers";
    const int32_t rate = kRates[5 + below(5)];
    const int32_t spacing = rate / 2000 + below(static_cast<uint32_t>(rate / 500 + 1));
    const bool both = below(2) == 0;
    for (int32_t i = 0; i < size; ++i) add(11000000 + i * spacing, rate, both && i % 2 == 1);
  } else if (shape == 2) {
    list.kind = "wide carriers with rows of narrow ones between";
    for (int32_t khz = 10700000, i = 0; i < size && khz < 12750000; ++i) {
      const bool wide = below(4) == 0;
      add(khz, wide ? kRates[below(5)] : kRates[5 + below(4)], below(2) == 0);
      khz += wide ? 20000 + below(20000) : 100 + below(3000);
    }
  } else if (shape == 3) {
    list.kind = "spread";
    list.spread = true;
    for (int32_t i = 0; i < size && i < 180; ++i) {
      add(10700000 + i * 11251, kRates[below(10)], below(2) == 0);
    }
  } else {
    list.kind = "a few";
    for (int32_t i = 0, n = 1 + below(4); i < n; ++i) {
      add(11000000 + below(20000), kRates[below(10)], below(2) == 0);
    }
  }
  for (const auto& [l, codes] : carriers) {
    const bool s2 = codes % 2 == 1;
    constexpr const char* kFecs[] = {"AUTO", "1/2", "2/3", "3/4", "5/6", "7/8", "9/10"};
    list.text += std::string("[C]\nDELIVERY_SYSTEM = ") + (s2 ? "DVBS2" : "DVBS") +
                 "\nFREQUENCY = " + std::to_string(l.khz) +
                 "\nPOLARIZATION = " + (l.vertical ? "VERTICAL" : "HORIZONTAL") +
                 "\nSYMBOL_RATE = " + std::to_string(l.rate) +
                 "\nINNER_FEC = " + kFecs[codes / 2 % 7] + "\n";
    if (s2 && codes / 14 % 3 > 0) {
      list.text += codes / 14 % 3 == 1 ? "MODULATION = QPSK\n" : "MODULATION = PSK/8\n";
    }
  }
  return list;
}

// Any list a reader accepts, compared with itself shifted by any offset
// within the search, in any order, gives nothing new, gone or changed, and
// the offset the most carriers agree on is the shift. It is stated unless
// the list is too small (fewer than kMinAgreeing carriers) or so regular
// that nearly as many agree on another offset; a list whose carriers are
// far apart states it whenever it holds kMinAgreeing.
TEST(Comparison, AnyListComparedWithItselfShiftedMatchesWhole) {
  std::mt19937 draw(20260611);
  size_t certain = 0, lists = 0;
  for (int round = 0; round < 160; ++round) {
    const drawn_list drawn = draw_list(draw);
    compared s;
    ASSERT_EQ(read_known(drawn.text, nullptr, *s.known).problem, known_problem::none)
        << drawn.kind;
    const known_list& known = *s.known;
    const int32_t shift = round % 20 == 0 ? (round % 40 == 0 ? 5000 : -5000)
                                          : static_cast<int32_t>(draw() % 10001) - 5000;
    std::vector<size_t> order(known.count());
    for (size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::shuffle(order.begin(), order.end(), draw);
    for (const size_t j : order) {
      found_transponder t = transponder_of(known[j]);
      t.frequency_khz += shift;
      s.c->add(t);
    }
    s.c->compare(known, nullptr);
    const std::string what = drawn.kind + " of " + std::to_string(known.count()) +
                             ", shifted " + std::to_string(shift) + ": " + s.summary();
    EXPECT_EQ(s.c->count(difference::added), 0u) << what;
    EXPECT_EQ(s.c->count(difference::gone), 0u) << what;
    EXPECT_EQ(s.c->count(difference::changed), 0u) << what;
    EXPECT_EQ(s.c->known_in_range(), known.count()) << what;
    EXPECT_EQ(s.c->offset_khz(), shift) << what;
    EXPECT_EQ(s.c->agreeing(), known.count()) << what;
    if (drawn.spread && known.count() >= kMinAgreeing) {
      EXPECT_TRUE(s.c->has_offset()) << what;
    }
    certain += s.c->has_offset() ? 1u : 0u;
    ++lists;
  }
  EXPECT_GT(certain, lists / 2) << "most drawn lists state their offset";
}

}  // namespace
}  // namespace blindscan_export
