// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The table of transponders already written.
#include "export/duplicate_filter.h"

namespace blindscan_export {

namespace {

int64_t magnitude(int64_t value) { return value < 0 ? -value : value; }

}  // namespace

bool rates_agree(int32_t reference_rate, int32_t other_rate) {
  return magnitude(int64_t{reference_rate} - int64_t{other_rate}) * 50 <= reference_rate;
}

bool duplicate_filter::seen_before(const found_transponder& t) {
  for (size_t i = 0; i < count_; ++i) {
    const entry& e = seen_[i];
    if (e.vertical != t.vertical || !rates_agree(e.symbol_rate, t.symbol_rate)) continue;
    const int64_t distance_khz =
        magnitude(int64_t{e.frequency_khz} - int64_t{t.frequency_khz});
    const int64_t narrower_rate =
        e.symbol_rate < t.symbol_rate ? e.symbol_rate : t.symbol_rate;
    // Half the bandwidth in kHz is the symbol rate / 2,000.
    if (distance_khz * 2000 < narrower_rate) return true;
  }
  if (count_ < kCapacity) {
    seen_[count_++] = {t.vertical, t.frequency_khz, t.symbol_rate};
  }
  return false;
}

}  // namespace blindscan_export
