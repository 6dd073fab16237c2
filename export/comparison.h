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
// A found and a listed carrier of the same polarisation, with symbol rates
// within 2 % of each other and within the search of each other, offer an
// offset; a found carrier agrees on an offset when one of its pairs lies
// within this much of it (a demodulator's estimate errors stay well inside).
inline constexpr int32_t kOffsetSpreadKhz = 250;
// The offset is stated when at least kMinAgreeing found carriers agree on
// it and at least kAgreeingMargin more than on any offset beyond twice the
// spread from it, so that one carrier more or less cannot make another win.
inline constexpr size_t kMinAgreeing = 3;
inline constexpr size_t kAgreeingMargin = 2;
// Lists give whole MHz: two lists of one carrier can be 1 MHz apart.
inline constexpr int32_t kListRoundingKhz = 1000;
// Once the offset is removed, a found carrier is a known one of the same
// polarisation within a quarter of the known symbol rate (read as kHz), at
// least the lists' rounding and the offset's spread; the nearest pairs are
// taken first, which keeps neighbours apart. A matched carrier beyond the
// floor has moved. With no offset stated, both widen by the search.
inline constexpr int32_t kMatchFloorKhz = kListRoundingKhz + kOffsetSpreadKhz;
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

// The symbol rates a scan looked for, in kS/s, both ends included.
struct symbol_rate_range {
  int32_t low_ksyms = 0;
  int32_t high_ksyms = 0;
};

enum class offset_finding : uint8_t {
  none,       // no pair offered an offset
  uncertain,  // too few carriers agree on it, or nearly as many on another
  certain,
};

class comparison {
 public:
  static constexpr size_t kCapacity = duplicate_filter::kCapacity;
  // The longest line written, with a name shorter than
  // known_list::kMaxNameLength.
  static constexpr size_t kMaxLineLength = known_list::kMaxNameLength + 255;

  // Keeps a found transponder, which the caller has checked is no
  // duplicate; beyond kCapacity, counts it as left out.
  void add(const found_transponder& t);
  // Transponders beyond kCapacity: they are not compared, so what the
  // comparison calls new or gone is not to be told.
  uint32_t left_out() const { return left_out_; }

  // Compares what was added with `known`. Gone are the known carriers of
  // the polarisations found that lie within `range` (null: the span found,
  // the offset removed; with no offset stated, less the search at each end),
  // match nothing found, and whose symbol rate lies within `rates` (null:
  // any); those outside `rates` are counted instead.
  // REQUIRES: `known` outlives the comparison's later calls.
  void compare(const known_list& known, const frequency_range* range,
               const symbol_rate_range* rates = nullptr);

  offset_finding finding() const { return finding_; }
  bool has_offset() const { return finding_ == offset_finding::certain; }
  // The offset the most found carriers agree on (0 when none), removed
  // from what was found only when it is certain.
  int32_t offset_khz() const { return offset_khz_; }
  // How many found carriers agree on offset_khz(), and at most on any
  // offset beyond twice the spread from it.
  size_t agreeing() const { return agreeing_; }
  size_t agreeing_elsewhere() const { return agreeing_elsewhere_; }

  size_t found_count() const { return found_count_; }
  difference of_found(size_t i) const;
  // The known carriers within range of the polarisations found.
  size_t known_in_range() const { return known_in_range_; }
  size_t count(difference d) const;
  // Of those, the ones matching nothing found that lie outside the symbol
  // rates given.
  size_t outside_rates() const { return outside_rates_; }
  // Calls `take` with each gone known carrier.
  template <typename F>
  void for_each_gone(F take) const {
    for (size_t j = 0; j < known_->count(); ++j) {
      if (gone_[j]) take((*known_)[j]);
    }
  }

  // Writes the comparison, a line per put: a "# " summary line naming
  // `name`, an "offset N" line when the offset is certain, then a line per
  // difference, by polarisation and frequency. False when `out` failed.
  // REQUIRES: `name` is shorter than known_list::kMaxNameLength.
  bool write_changes(const char* name, text_sink& out);

 private:
  // How one round of matching takes pairs: a found carrier and a known one
  // within the known one's tolerance plus `slack_khz` once `admit_khz` is
  // removed, nearest first once `order_khz` is removed.
  struct round {
    bool rates_close_only;
    int64_t order_khz;
    int64_t admit_khz;
    int64_t slack_khz;
  };

  const carrier& known_at(size_t rank) const;
  size_t first_known_at(bool vertical, int64_t khz) const;
  void estimate_offset();
  void match(const round& r);
  uint64_t next_pair(size_t i, const round& r);
  int64_t removed_khz() const;
  carrier listed_as(size_t i) const;

  static constexpr int16_t kNone = -1;
  static constexpr int32_t kVoteReach = kOffsetSearchKhz + kOffsetSpreadKhz;
  static constexpr size_t kVotes = 2 * kVoteReach + 1;

  found_transponder found_[kCapacity];
  size_t found_count_ = 0;
  uint32_t left_out_ = 0;
  const known_list* known_ = nullptr;
  frequency_range range_;
  bool compared_vertical_[2] = {};
  offset_finding finding_ = offset_finding::none;
  int32_t offset_khz_ = 0;
  size_t agreeing_ = 0;
  size_t agreeing_elsewhere_ = 0;
  int32_t moved_beyond_khz_ = kMatchFloorKhz;
  int32_t widest_tolerance_khz_ = 0;
  // The known carriers' indices by polarisation and frequency.
  uint16_t known_order_[kCapacity] = {};
  // For each offset within reach, in kHz: how many found carriers agree.
  uint16_t votes_[kVotes] = {};
  int32_t agreed_[kCapacity] = {};
  // Matching: the next ranks below and above each found carrier's place,
  // and a heap of each found carrier's nearest pair.
  uint16_t below_[kCapacity] = {};
  uint16_t above_[kCapacity] = {};
  uint64_t pairs_[kCapacity] = {};
  int16_t known_of_found_[kCapacity] = {};
  bool matched_[kCapacity] = {};
  bool gone_[kCapacity] = {};
  size_t known_in_range_ = 0;
  size_t outside_rates_ = 0;
  bool rates_given_ = false;
  // The lines of write_changes: a found index, or kCapacity + a known one.
  uint16_t lines_[2 * kCapacity] = {};
};

}  // namespace blindscan_export
