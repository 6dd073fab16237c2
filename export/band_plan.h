// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A picture of what a scan found, as a band plan: each transponder a box
// spanning its occupied bandwidth on a frequency axis in MHz, one lane per
// polarisation, coloured by delivery system and modulation; an SVG document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/duplicate_filter.h"
#include "export/known_list.h"
#include "export/report_reader.h"

namespace blindscan_export {

// Where the picture goes, a piece at a time.
class text_sink {
 public:
  // False once writing failed; later pieces are then not written.
  virtual bool put(const char* text) = 0;

 protected:
  ~text_sink() = default;
};

// The occupied bandwidth in kHz: symbol rate times (1 + roll-off), taking
// 0.35 where the roll-off is AUTO or has no name.
uint32_t occupied_khz(const found_transponder& t);

// Round tick values for an axis over [low_khz, high_khz]: `step_khz` is 1,
// 2 or 5 times a power of ten MHz, giving at most 12 steps; `first_khz` and
// `last_khz` are the multiples of it that enclose the range with a margin
// of at least a fortieth of it (0.5 MHz at least).
struct axis_ticks {
  uint32_t first_khz, last_khz, step_khz;
};
axis_ticks choose_ticks(uint32_t low_khz, uint32_t high_khz);

// How a carrier compares with a known list.
enum class carrier_mark : uint8_t { none, added, changed, gone };

class band_plan {
 public:
  static constexpr size_t kCapacity = duplicate_filter::kCapacity;

  // Keeps `t` while there is room; beyond it, counts it as left out.
  void add(const found_transponder& t);
  size_t count() const { return count_; }

  // Marks the `i`th carrier added as new or changed (class "new" or
  // "changed", a coloured outline), and adds a known carrier that was not
  // found (class "gone", a dashed empty box whose title names its values
  // as the changes do); either puts the marks in the legend.
  void mark(size_t i, carrier_mark how);
  void add_gone(const carrier& c);

  // Writes the SVG document: a heading with `name` (escaped; null gives
  // "Blind scan"), the position when `has_position`, and the count per
  // polarisation; a legend; a lane per polarisation found, in which
  // carriers that overlap are stacked in rows; the frequency axis. Each box
  // has a <title> with its report line's values and, where they fit, a
  // label with the frequency in MHz and the symbol rate in ksym/s. An empty
  // plan gives a picture that says nothing was found. False when `out`
  // failed.
  bool write_svg(const char* name, bool has_position, int32_t position_tenths,
                 text_sink& out);

 private:
  found_transponder found_[kCapacity];
  carrier_mark marks_[kCapacity] = {};
  modulation_kind gone_modulation_[kCapacity] = {};
  bool marked_ = false;
  size_t count_ = 0;
  uint32_t left_out_ = 0;
  // Layout: transponders by lane and left edge, their rows, rows' ends.
  uint16_t order_[kCapacity] = {};
  uint16_t row_[kCapacity] = {};
  uint32_t row_end_khz_[kCapacity] = {};
};

}  // namespace blindscan_export
