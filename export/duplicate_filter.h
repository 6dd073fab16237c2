// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Recognising a transponder already seen: the overlapping Ku low and high
// band scans find the transponders between 11.55 and 11.90 GHz twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/report_reader.h"

namespace blindscan_export {

// Whether two symbol rates agree within 2 % of `reference_rate`: those of
// one carrier (a demodulator's estimate is within 0.05 %), not of two that
// share a frequency (published lists hold one frequency at 20,000 and
// 21,500 kS/s, spot beams of one satellite).
bool rates_agree(int32_t reference_rate, int32_t other_rate);

// Remembers up to kCapacity transponders in a fixed table.
class duplicate_filter {
 public:
  static constexpr size_t kCapacity = 2048;

  // True when `t` has the polarisation of a transponder seen before, each
  // one's frequency lies within the other's band, that is less than half
  // the smaller of the two symbol rates (read as kHz) apart, and their
  // symbol rates agree: the same carrier found twice. Carriers that overlap
  // with other symbol rates are distinct (published lists hold such pairs:
  // 11,041 MHz at 4,167 kS/s beside 11,043 MHz at 7,120). Otherwise
  // remembers `t` (while there is room; once the table is full, later
  // transponders are never taken for duplicates) and returns false.
  bool seen_before(const found_transponder& t);

 private:
  struct entry {
    bool vertical;
    int32_t frequency_khz;
    int32_t symbol_rate;
  };
  entry seen_[kCapacity] = {};
  size_t count_ = 0;
};

}  // namespace blindscan_export
