// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/band_plan.h"

#include <gtest/gtest.h>

#include "e2e/svg_elements.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace blindscan_export {
namespace {

// Collects every piece into one string and always reports success, so no test here exercises a
// failed put.
struct string_sink : text_sink {
  std::string text;
  bool put(const char* piece) override {
    text += piece;
    return true;
  }
};

// Reads a numeric attribute of a parsed element; a missing key throws from at() and a non-number
// throws from stod, failing the test.
double number(const std::map<std::string, std::string>& e, const char* key) {
  return std::stod(e.at(key));
}

// Builds a found carrier that defaults to horizontal, DVB-S, not 8PSK, with roll-off code 0, and
// fixes fec 3, inversion 2 and pilot 1. The title test below expects these to print as FEC_3_4,
// INVERSION_AUTO, PILOT_OFF and ROLLOFF_35.
found_transponder carrier(int32_t khz, int32_t rate, bool vertical = false,
                          bool s2 = false, bool psk8 = false, int32_t rolloff = 0) {
  found_transponder t;
  t.frequency_khz = khz;
  t.symbol_rate = rate;
  t.vertical = vertical;
  t.dvb_s2 = s2;
  t.is_8psk = psk8;
  t.rolloff = rolloff;
  t.fec = 3;
  t.inversion = 2;
  t.pilot = 1;
  return t;
}

// The expected widths are symbol rate times one plus the roll-off, in kHz. For 27 500 kS/s, code 1
// gives 27 500 × 1.20 = 33 000 and code 2 gives × 1.25 = 34 375. Codes 0, 3 and kNoCode all give ×
// 1.35 = 37 125.
TEST(BandPlan, OccupiedBandwidthTakes035WhereTheRolloffIsUnknown) {
  const struct {
    int32_t rolloff;
    uint32_t khz;
  } cases[] = {{0, 37125}, {1, 33000}, {2, 34375}, {3, 37125}, {kNoCode, 37125}};
  for (const auto& c : cases) {
    EXPECT_EQ(occupied_khz(carrier(11000000, 27500000, false, true, false, c.rolloff)), c.khz)
        << "roll-off code " << c.rolloff;
  }
}

// Each span must get a step of 1, 2 or 5 times a power of ten in whole MHz, with 4 to 12
// intervals, and ticks strictly outside both ends. The last case's top end passes INT32_MAX but
// stays within uint32_t, so choose_ticks has to work in unsigned range.
TEST(BandPlan, TicksAreRoundWhateverTheSpan) {
  const struct {
    const char* name;
    uint32_t low, high;
  } cases[] = {
      {"one carrier", 11760000, 11797000},
      {"a 40 MHz window", 11100000, 11140000},
      {"a whole Ku band", 10700000, 12750000},
      {"C band", 3400000, 4200000},
      {"C and Ku together", 3400000, 12750000},
      {"a narrow carrier", 12641000, 12644000},
      {"the highest frequency a line can give", 2147000000u, 2147483647u + 1350000u},
  };
  for (const auto& c : cases) {
    const axis_ticks t = choose_ticks(c.low, c.high);
    // Strips trailing zeros from the step in MHz, so a 20 000 kHz step leaves 2 and a 500 000 kHz
    // step leaves 5.
    uint32_t mantissa = t.step_khz / 1000;
    while (mantissa % 10 == 0) mantissa /= 10;
    EXPECT_EQ(t.step_khz % 1000, 0u) << c.name;
    EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << c.name << ": " << t.step_khz;
    EXPECT_EQ(t.first_khz % t.step_khz, 0u) << c.name;
    EXPECT_EQ((t.last_khz - t.first_khz) % t.step_khz, 0u) << c.name;
    EXPECT_LE((t.last_khz - t.first_khz) / t.step_khz, 12u) << c.name;
    EXPECT_GE((t.last_khz - t.first_khz) / t.step_khz, 4u) << c.name;
    EXPECT_LT(t.first_khz, c.low) << c.name;
    EXPECT_GT(t.last_khz, c.high) << c.name;
  }
}

// The layout cases: what each picture must show.
TEST(BandPlan, LaysOutEveryCase) {
  // rows of 0 leaves the row count unchecked; see the test at 129.
  struct layout_case {
    const char* name;
    std::vector<found_transponder> input;
    size_t boxes;
    size_t rows;   // distinct box heights (y) used
    size_t lanes;  // lane labels
    const char* says;
  };
  std::vector<found_transponder> crowd;
  // These are 2100 carriers 1 MHz apart from 10 700 MHz. Against a capacity of 2048, that leaves
  // the 52 named in the expected text.
  for (int i = 0; i < 2100; ++i) crowd.push_back(carrier(10700000 + i * 1000, 2000000));
  // The '<' after "transponder" checks that a single carrier gets the singular word, ending right
  // at its tag.
  const layout_case cases[] = {
      {"a single carrier", {carrier(11778000, 27500000)}, 1, 1, 1,
       "1 horizontal, 0 vertical transponder<"},
      {"two overlapping carriers", {carrier(11778000, 27500000), carrier(11790000, 22000000)},
       2, 2, 1, "2 horizontal, 0 vertical transponders"},
      {"both polarisations",
       {carrier(11778000, 27500000), carrier(11778000, 27500000, true, true, true)}, 2, 2, 2,
       "1 horizontal, 1 vertical transponder"},
      {"an empty input", {}, 0, 0, 0, "No transponders found"},
      {"beyond the capacity", crowd, band_plan::kCapacity, 0, 1,
       "52 more transponders left out: the picture holds 2048"},
  };
  for (const layout_case& c : cases) {
    auto plan = std::make_unique<band_plan>();
    for (const found_transponder& t : c.input) plan->add(t);
    string_sink out;
    // The name carries <, &, and " to check that they are escaped. The test expects -555 to be
    // drawn as "55.5W", read in tenths with negative shown as W.
    ASSERT_TRUE(plan->write_svg("Test <sat> & \"co\"", true, -555, out)) << c.name;
    const std::string& svg = out.text;
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << c.name;
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << c.name;
    EXPECT_NE(svg.find(">Test &lt;sat&gt; &amp; &quot;co&quot;</text>"), std::string::npos)
        << c.name;
    EXPECT_NE(svg.find("55.5W: "), std::string::npos) << c.name;
    EXPECT_NE(svg.find(c.says), std::string::npos) << c.name;
    const auto boxes = blindscan_e2e::svg_elements(svg, "rect", "transponder");
    EXPECT_EQ(boxes.size(), c.boxes) << c.name;
    std::map<std::string, int> ys;
    for (const auto& box : boxes) {
      ++ys[box.at("y")];
      EXPECT_GE(number(box, "width"), 1.0) << c.name;
      EXPECT_GE(number(box, "x"), 110.0) << c.name;
      // Boxes must stay in the plot from x 110 to 1170, with 0.05 allowed for rounding of the
      // printed numbers.
      EXPECT_LE(number(box, "x") + number(box, "width"), 1170.05) << c.name;
    }
    if (c.rows > 0) {
      EXPECT_EQ(ys.size(), c.rows) << c.name;
    }
    size_t lanes = 0;
    // Counts how many polarisation lanes got a label, zero to two.
    for (const char* label : {">Horizontal</text>", ">Vertical</text>"}) {
      if (svg.find(label) != std::string::npos) ++lanes;
    }
    EXPECT_EQ(lanes, c.lanes) << c.name;
  }
}

// A gone carrier's title names it as the changes do, in the same words:
// what the list gives, AUTO for what it does not.
TEST(BandPlan, AGoneCarriersTitleNamesWhatTheListGives) {
  // The known carrier's fields are given in the order the titles read them: vertical, frequency,
  // symbol rate, DVB-S2, modulation, fec.
  struct Case {
    blindscan_export::carrier known;
    const char* title;
  };
  // An unknown modulation prints as AUTO and a kNoCode fec as FEC_AUTO.
  const Case cases[] = {
      {{false, 11000000, 27500000, true, modulation_kind::apsk16, 3},
       "gone: HORIZONTAL 11000000 27500000 DVB-S2 16APSK FEC_3_4"},
      {{true, 11715000, 21500000, false, modulation_kind::psk8, 2},
       "gone: VERTICAL 11715000 21500000 DVB-S 8PSK FEC_2_3"},
      {{false, 12000000, 30000000, true, modulation_kind::unknown, kNoCode},
       "gone: HORIZONTAL 12000000 30000000 DVB-S2 AUTO FEC_AUTO"},
  };
  for (const Case& c : cases) {
    auto plan = std::make_unique<band_plan>();
    plan->add(carrier(11500000, 27500000));
    plan->add_gone(c.known);
    string_sink out;
    ASSERT_TRUE(plan->write_svg(nullptr, false, 0, out)) << c.title;
    const auto gone = blindscan_e2e::svg_elements(out.text, "rect", "gone");
    ASSERT_EQ(gone.size(), 1u) << c.title;
    EXPECT_EQ(gone[0].at("title"), c.title);
  }
}

// Carriers that overlap never share a row; ones that do not stay in one.
TEST(BandPlan, OverlappingCarriersAreStackedAndOthersShareARow) {
  // At 27 500 kS/s and roll-off 0.35, each box is 37 125 kHz wide, ±18 562.5 kHz. The third spans
  // 11 021.4–11 058.6, so it fits back in the first row, and the 2.7 MHz fourth does too.
  band_plan plan;
  plan.add(carrier(11000000, 27500000));  // 10981.4-11018.6 MHz
  plan.add(carrier(11010000, 27500000));  // overlaps the first
  plan.add(carrier(11040000, 27500000));  // clear of the first, overlaps the second
  plan.add(carrier(11100000, 2000000));   // clear of all
  string_sink out;
  ASSERT_TRUE(plan.write_svg(nullptr, false, 0, out));
  const auto boxes = blindscan_e2e::svg_elements(out.text, "rect", "transponder");
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_NE(boxes[0].at("y"), boxes[1].at("y"));
  EXPECT_EQ(boxes[0].at("y"), boxes[2].at("y"));
  EXPECT_EQ(boxes[0].at("y"), boxes[3].at("y"));
  // With a null name, the heading falls back to "Blind scan".
  EXPECT_NE(out.text.find(">Blind scan</text>"), std::string::npos);
  EXPECT_NE(out.text.find("<title>HORIZONTAL 11000000 27500000 DVB-S INVERSION_AUTO "
                          "PILOT_OFF FEC_3_4 QPSK ROLLOFF_35</title>"),
            std::string::npos);
}

TEST(BandPlan, LabelsOnlyWhereTheyFit) {
  band_plan plan;
  // 30 000 kS/s × 1.35 = 40 500 kHz is wide enough for its frequency and rate labels. 2000 kS/s ×
  // 1.35 = 2700 kHz is not.
  plan.add(carrier(11000500, 30000000));  // 40.5 MHz of a 300 MHz axis: labelled
  plan.add(carrier(11200000, 2000000));   // 2.7 MHz of it: not
  string_sink out;
  ASSERT_TRUE(plan.write_svg(nullptr, false, 0, out));
  EXPECT_NE(out.text.find(">11000.5</text>"), std::string::npos);
  EXPECT_NE(out.text.find(">30000 kS/s</text>"), std::string::npos);
  EXPECT_EQ(out.text.find(">2000 kS/s</text>"), std::string::npos);
}

}  // namespace
}  // namespace blindscan_export
