// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Recognising a transponder already seen: the overlapping Ku low and high
// band scans find the transponders between 11.55 and 11.90 GHz twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/report_reader.h"

namespace blindscan_export {

// Remembers up to kCapacity transponders in a fixed table.
class duplicate_filter {
 public:
  static constexpr size_t kCapacity = 2048;

  // True when `t` has the polarisation of a transponder seen before and
  // each one's frequency lies within the other's band, that is less than
  // half the smaller of the two symbol rates (read as kHz) apart: the same
  // carrier found twice. A narrow carrier beside a wide one is not taken
  // for it (published lists hold such pairs). Otherwise remembers `t`
  // (while there is room; once the table is full, later transponders are
  // never taken for duplicates) and returns false.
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
