// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "satellite/scan_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_line.h"

namespace blindscan {
namespace {

// Flattens a planned scan to its name, both bound pairs and the three flags, one string per scan.
std::string describe(const planned_scan& scan) {
  const scan_settings& s = scan.settings;
  return std::string(scan_name(s)) + " " + std::to_string(s.scan_bounds[0]) + "-" +
         std::to_string(s.scan_bounds[1]) + " " + std::to_string(s.scan_bounds[2]) + "-" +
         std::to_string(s.scan_bounds[3]) + " v" + std::to_string(s.vertical) + " h" +
         std::to_string(s.high_band) + " c" + std::to_string(s.c_band);
}

TEST(ScanPlan, ScansAndTheirBoundsAtTheTuner) {
  struct Case {
    const char* name;
    satellite_options options;
    std::vector<std::string> scans;
  };
  // Only the LNB differs from the defaults, so both polarisations are scanned.
  satellite_options c_band;
  c_band.lnb = lnb_kind::c_band;
  // Only the vertical high band remains, and its symbol rate bounds come straight from the
  // options.
  satellite_options vertical_high;
  vertical_high.horizontal = false;
  vertical_high.low_band = false;
  vertical_high.symbol_rate_low = 20;
  vertical_high.symbol_rate_high = 30;
  // Universal: 10700-11700 minus 9750 gives 950-1950, and 11700-12750 minus 10600 gives 1100-2150.
  // C band lies below its 5150 oscillator: 3400-4200 gives −1750 to −950, negated and swapped to
  // 950-1750.
  const Case cases[] = {
      {"universal, both of each",
       satellite_options{},
       {"horizontal low band 950-1950 2-45 v0 h0 c0",
        "horizontal high band 1100-2150 2-45 v0 h1 c0",
        "vertical low band 950-1950 2-45 v1 h0 c0",
        "vertical high band 1100-2150 2-45 v1 h1 c0"}},
      {"C band, both polarisations",
       c_band,
       {"horizontal C band 950-1750 2-45 v0 h0 c1", "vertical C band 950-1750 2-45 v1 h0 c1"}},
      {"vertical high band alone",
       vertical_high,
       {"vertical high band 1100-2150 20-30 v1 h1 c0"}},
  };
  for (const Case& c : cases) {
    const scan_plan plan = plan_scans(c.options);
    std::vector<std::string> scans;
    for (int i = 0; i < plan.count; ++i) scans.push_back(describe(plan.scans[i]));
    EXPECT_EQ(scans, c.scans) << c.name;
  }
}

// The tool's own conversion brings the band's edges at the tuner back to the
// edges at the dish.
TEST(ScanPlan, TheToolConvertsTheBoundsBackToTheBandEdges) {
  satellite_options c_band;
  c_band.lnb = lnb_kind::c_band;
  for (const satellite_options& options : {satellite_options{}, c_band}) {
    const scan_plan plan = plan_scans(options);
    for (int i = 0; i < plan.count; ++i) {
      const planned_scan& scan = plan.scans[i];
      int32_t edges[2];
      for (int end = 0; end < 2; ++end) {
        bs_result result;
        // A bound in MHz times 1000, which the test divides back out.
        result.if_frequency = scan.settings.scan_bounds[end] * 1000;
        const std::string line = format_report_line(scan.settings, result).text;
        // The field after the first space found from index 3 is read as the frequency at the dish,
        // in kHz.
        const size_t after_polarisation = line.find(' ', 3) + 1;
        edges[end] = std::stoi(line.substr(after_polarisation)) / 1000;
      }
      // min and max rather than position: for C band the lower tuner bound 950 maps to the upper
      // dish edge, 5150 − 950 = 4200.
      EXPECT_EQ(std::min(edges[0], edges[1]), scan.low_mhz) << describe(scan);
      EXPECT_EQ(std::max(edges[0], edges[1]), scan.high_mhz) << describe(scan);
    }
  }
}

}  // namespace
}  // namespace blindscan
