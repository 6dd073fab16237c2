// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// What a scan found against a known list: the LNB's offset, then the
// carriers that are new, gone or changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/band_plan.h"
#include "export/duplicate_filter.h"
#include "export/known_list.h"
#include "export/report_reader.h"

namespace blindscan_export {

// The LNB's offset is looked for within this much either way: a PLL LNB is
// off by a few hundred kHz, an old one by a few MHz.
inline constexpr int32_t kOffsetSearchKhz = 5000;
// Carriers that clearly match give the offset: the same polarisation,
// symbol rates within 2 % of each other, their offsets within this much of
// each other (a demodulator's estimate errors stay well inside it).
inline constexpr int32_t kOffsetSpreadKhz = 250;
// Once the offset is removed, a found carrier is a known one of the same
// polarisation within a quarter of the known symbol rate (read as kHz), at
// least 200 kHz: well beyond the estimate errors, well within half the
// distance to any neighbour, which cannot overlap the carrier.
inline constexpr int32_t kMatchFloorKhz = 200;
// A symbol rate has changed when it differs by more than 1 % of the known
// one, at least 3 kS/s: beyond the estimate error (within 0.05 %) and the
// tool's rounding down to whole kS/s, below any change operators make.
inline constexpr int32_t kRateFloor = 3000;

int32_t match_tolerance_khz(int32_t known_symbol_rate);
bool rate_changed(int32_t known_symbol_rate, int32_t found_symbol_rate);

enum class difference : uint8_t { same, added, changed, gone };

// Transponder frequencies in kHz, both ends included.
struct frequency_range {
  int32_t low_khz = 0;
  int32_t high_khz = 0;
};

class comparison {
 public:
  static constexpr size_t kCapacity = duplicate_filter::kCapacity;

  // Keeps a found transponder, which the caller has checked is no
  // duplicate; beyond kCapacity, counts it as left out.
  void add(const found_transponder& t);

  // Compares what was added with `known`. Gone are the known carriers of
  // the polarisations found that lie within `range` (null: the span of what
  // was found, the offset removed) and match nothing found.
  // REQUIRES: `known` outlives the comparison's later calls.
  void compare(const known_list& known, const frequency_range* range);

  bool has_offset() const { return has_offset_; }
  int32_t offset_khz() const { return offset_khz_; }
  size_t found_count() const { return found_count_; }
  difference of_found(size_t i) const;
  // The known carriers within range of the polarisations found.
  size_t known_in_range() const { return known_in_range_; }
  size_t count(difference d) const;
  // Calls `take` with each gone known carrier.
  template <typename F>
  void for_each_gone(F take) const {
    for (size_t j = 0; j < known_->count(); ++j) {
      if (gone_[j]) take((*known_)[j]);
    }
  }

  // Writes the comparison: a "# " summary line naming `name`, an "offset N"
  // line when there was an offset to estimate, then a line per difference,
  // by polarisation and frequency. False when `out` failed.
  bool write_changes(const char* name, text_sink& out);

 private:
  void estimate_offset();
  void match();

  // Offsets, then matching pairs, then output lines, each as a sort key.
  static constexpr size_t kMaxKeys = 4 * kCapacity;
  static constexpr int16_t kNone = -1;

  found_transponder found_[kCapacity];
  size_t found_count_ = 0;
  uint32_t left_out_ = 0;
  const known_list* known_ = nullptr;
  frequency_range range_;
  bool compared_vertical_[2] = {};
  bool has_offset_ = false;
  int32_t offset_khz_ = 0;
  int16_t known_of_found_[kCapacity] = {};
  bool gone_[kCapacity] = {};
  size_t known_in_range_ = 0;
  uint64_t keys_[kMaxKeys] = {};
};

}  // namespace blindscan_export
