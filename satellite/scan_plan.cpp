// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The bands, local oscillators and intermediate frequencies of the LNBs.
#include "satellite/scan_plan.h"

namespace blindscan {

namespace {

struct band {
  int32_t low_mhz;
  int32_t high_mhz;
  int32_t oscillator_mhz;
};

// The local oscillators are those the tool converts the results with.
constexpr band kLowBand{10700, 11700, 9750};
constexpr band kHighBand{11700, 12750, 10600};
constexpr band kCBand{3400, 4200, 5150};

void add_scan(const satellite_options& options, scan_plan& plan,
              bool vertical, const band& edges, bool high_band) {
  planned_scan& scan = plan.scans[plan.count++];
  const bool c_band = options.lnb == lnb_kind::c_band;
  // Above its oscillator the band keeps its order at the tuner; below it
  // (C band) the order turns round.
  const int32_t first = edges.low_mhz - edges.oscillator_mhz;
  const int32_t last = edges.high_mhz - edges.oscillator_mhz;
  scan.settings.scan_bounds[0] = c_band ? -last : first;
  scan.settings.scan_bounds[1] = c_band ? -first : last;
  scan.settings.scan_bounds[2] = options.symbol_rate_low;
  scan.settings.scan_bounds[3] = options.symbol_rate_high;
  scan.settings.vertical = vertical ? 1 : 0;
  scan.settings.high_band = high_band ? 1 : 0;
  scan.settings.c_band = c_band ? 1 : 0;
  scan.low_mhz = edges.low_mhz;
  scan.high_mhz = edges.high_mhz;
}

}  // namespace

scan_plan plan_scans(const satellite_options& options) {
  scan_plan plan;
  const bool polarisations[2] = {options.horizontal, options.vertical};
  for (int vertical = 0; vertical < 2; ++vertical) {
    if (!polarisations[vertical]) continue;
    if (options.lnb == lnb_kind::c_band) {
      add_scan(options, plan, vertical != 0, kCBand, false);
      continue;
    }
    if (options.low_band) add_scan(options, plan, vertical != 0, kLowBand, false);
    if (options.high_band) add_scan(options, plan, vertical != 0, kHighBand, true);
  }
  return plan;
}

const char* scan_name(const scan_settings& settings) {
  if (settings.c_band != 0) {
    return settings.vertical != 0 ? "vertical C band" : "horizontal C band";
  }
  if (settings.high_band != 0) {
    return settings.vertical != 0 ? "vertical high band" : "horizontal high band";
  }
  return settings.vertical != 0 ? "vertical low band" : "horizontal low band";
}

}  // namespace blindscan
