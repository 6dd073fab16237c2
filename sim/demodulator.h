// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// What a demodulator reports of a satellite's carriers when a blind scan
// locks on them: measured values with their estimate errors, the codes a
// lock knows, narrow carriers missed and carriers found twice.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/channel_file.h"

namespace blindscan_sim {

struct demodulator {
  bool exact = false;  // the list's values; nothing missed or doubled
  uint32_t seed = 1;
  std::optional<int32_t> lnb_offset_khz;  // drawn from the seed when absent
};

// The bounds of the drawn errors, as published for satellite tuners'
// blind scans and LNBs: the LNB's oscillator within 2 MHz (PLL LNBs a few
// hundred kHz), a carrier's frequency within a thousandth of its symbol
// rate (at least 1 kHz), its symbol rate within 0.05 %.
inline constexpr int32_t kMaxLnbOffsetKhz = 2000;
inline constexpr int64_t kSymbolRatePerKhzOfError = 1000000;
inline constexpr int64_t kSymbolRateErrorDivisor = 2000;
// Carriers below this symbol rate are missed one time in kMissOneIn; any
// carrier is reported twice one time in kDoubleOneIn.
inline constexpr int64_t kNarrowSymbolRate = 5000000;
inline constexpr uint32_t kMissOneIn = 6;
inline constexpr uint32_t kDoubleOneIn = 25;

// The offset of every frequency reported in a run.
int32_t lnb_offset_khz(const demodulator& d);

struct measured_channels {
  std::vector<channel> channels;
  int missed = 0;
  int doubled = 0;
};

// The channels as the demodulator reports them, in the same order (a second
// report right after the first). Each carrier's errors are drawn from the
// seed, its frequency and its polarisation, so every scan that finds it
// reports it alike. A DVB-S carrier is reported with roll-off 0.35 and no
// pilots; a DVB-S2 carrier with the list's roll-off, pilot and FEC, or, where
// the list says AUTO or nothing, one drawn among those in use (roll-off 0.35,
// 0.25 or 0.20, pilots on or off, the code rates of its modulation). Entries
// with a frequency or symbol rate outside 1 to 2^31-1 stay as they are.
// `exact` returns the channels unchanged.
measured_channels measure(const std::vector<channel>& channels, const demodulator& d);

}  // namespace blindscan_sim
