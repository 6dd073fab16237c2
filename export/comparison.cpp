// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Comparing a scan with a known list.
#include "export/comparison.h"

#include <algorithm>

#include "driver/decimal.h"
#include "report/report_line.h"

namespace blindscan_export {

namespace {

// Heapsort: small code, no recursion, no allocation.
void sort_keys(uint64_t* keys, size_t count) {
  const auto sift_down = [keys](size_t root, size_t end) {
    for (size_t child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && keys[child + 1] > keys[child]) ++child;
      if (keys[root] >= keys[child]) return;
      const uint64_t held = keys[root];
      keys[root] = keys[child];
      keys[child] = held;
    }
  };
  for (size_t start = count / 2; start-- > 0;) sift_down(start, count);
  for (size_t end = count; end-- > 1;) {
    const uint64_t held = keys[0];
    keys[0] = keys[end];
    keys[end] = held;
    sift_down(0, end);
  }
}

// Signed offsets as keys that sort in their order.
constexpr int64_t kOffsetBias = int64_t{1} << 31;

// Matching pairs: distance, then found index, then known index.
constexpr unsigned kIndexBits = 11;
static_assert(comparison::kCapacity <= (size_t{1} << kIndexBits));
constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

bool rates_close(int32_t known_rate, int32_t found_rate) {
  return distance(known_rate, found_rate) * 50 <= known_rate;
}

struct line_text {
  char text[256];
};

void append_signed_mhz(blindscan::text_builder& text, int32_t khz) {
  const uint32_t magnitude =
      khz < 0 ? 0u - static_cast<uint32_t>(khz) : static_cast<uint32_t>(khz);
  const char fraction[] = {'.', static_cast<char>('0' + magnitude / 100 % 10),
                           static_cast<char>('0' + magnitude / 10 % 10),
                           static_cast<char>('0' + magnitude % 10), '\0'};
  text.append(khz < 0 ? "-" : "+")
      .append_decimal(static_cast<int32_t>(magnitude / 1000))
      .append(fraction);
}

void append_count(blindscan::text_builder& text, size_t count) {
  text.append_decimal(static_cast<int32_t>(count));
}

// "POL FREQUENCY RATE SYSTEM MODULATION FEC" of a difference line.
void append_carrier(blindscan::text_builder& text, const carrier& c,
                    int32_t frequency_khz) {
  text.append(c.vertical ? " V " : " H ")
      .append_decimal(frequency_khz)
      .append(" ")
      .append_decimal(c.symbol_rate / 1000)
      .append(" ");
  append_signal(text, c);
}

// What differs between a known carrier and the found one that matched it;
// a code that either side does not know never differs.
struct changes {
  bool rate, system, modulation, fec;
  bool any() const { return rate || system || modulation || fec; }
};

changes changes_between(const carrier& known, const carrier& found) {
  return {rate_changed(known.symbol_rate, found.symbol_rate),
          known.dvb_s2 != found.dvb_s2,
          known.modulation != modulation_kind::unknown &&
              found.modulation != modulation_kind::unknown &&
              known.modulation != found.modulation,
          known.fec != kNoCode && found.fec != kNoCode && known.fec != found.fec};
}

// " WHAT OLD -> NEW" for each value that changed, separated by ", ".
void append_changes(blindscan::text_builder& text, const carrier& known,
                    const carrier& found) {
  const changes changed = changes_between(known, found);
  const char* separator = " ";
  if (changed.rate) {
    text.append(separator).append("symbol rate ")
        .append_decimal(known.symbol_rate / 1000).append(" -> ")
        .append_decimal(found.symbol_rate / 1000);
    separator = ", ";
  }
  if (changed.system) {
    text.append(separator).append(system_text(known.dvb_s2)).append(" -> ")
        .append(system_text(found.dvb_s2));
    separator = ", ";
  }
  if (changed.modulation) {
    text.append(separator).append(modulation_name(known.modulation))
        .append(" -> ").append(modulation_name(found.modulation));
    separator = ", ";
  }
  if (changed.fec) {
    text.append(separator).append(fec_text(known.fec)).append(" -> ")
        .append(fec_text(found.fec));
  }
}

}  // namespace

int32_t match_tolerance_khz(int32_t known_symbol_rate) {
  const int32_t quarter = known_symbol_rate / 4000;
  return quarter > kMatchFloorKhz ? quarter : kMatchFloorKhz;
}

bool rate_changed(int32_t known_symbol_rate, int32_t found_symbol_rate) {
  const int64_t allowed = std::max<int64_t>(known_symbol_rate / 100, kRateFloor);
  return distance(known_symbol_rate, found_symbol_rate) > allowed;
}

void comparison::add(const found_transponder& t) {
  if (found_count_ == kCapacity) {
    ++left_out_;
    return;
  }
  found_[found_count_++] = t;
}

void comparison::compare(const known_list& known, const frequency_range* range) {
  known_ = &known;
  compared_vertical_[0] = compared_vertical_[1] = false;
  for (size_t i = 0; i < found_count_; ++i) {
    compared_vertical_[found_[i].vertical ? 1 : 0] = true;
  }
  estimate_offset();
  if (range != nullptr) {
    range_ = *range;
  } else if (found_count_ > 0) {
    int64_t low = INT32_MAX, high = 0;
    for (size_t i = 0; i < found_count_; ++i) {
      low = std::min<int64_t>(low, found_[i].frequency_khz);
      high = std::max<int64_t>(high, found_[i].frequency_khz);
    }
    range_.low_khz = static_cast<int32_t>(std::max<int64_t>(low - offset_khz_, 0));
    range_.high_khz =
        static_cast<int32_t>(std::min<int64_t>(high - offset_khz_, INT32_MAX));
  } else {
    range_ = {};
  }
  match();
}

void comparison::estimate_offset() {
  size_t candidates = 0;
  for (size_t i = 0; i < found_count_; ++i) {
    const found_transponder& f = found_[i];
    for (size_t j = 0; j < known_->count() && candidates < kMaxKeys; ++j) {
      const carrier& k = (*known_)[j];
      const int64_t offset = int64_t{f.frequency_khz} - k.frequency_khz;
      if (k.vertical != f.vertical || distance(offset, 0) > kOffsetSearchKhz ||
          !rates_close(k.symbol_rate, f.symbol_rate)) {
        continue;
      }
      keys_[candidates++] = static_cast<uint64_t>(offset + kOffsetBias);
    }
  }
  has_offset_ = candidates > 0;
  offset_khz_ = 0;
  if (!has_offset_) return;
  sort_keys(keys_, candidates);
  const auto offset_at = [this](size_t k) {
    return static_cast<int32_t>(static_cast<int64_t>(keys_[k]) - kOffsetBias);
  };
  // The window of the most offsets; of equal ones, the one nearest to 0.
  size_t best_count = 0;
  int32_t best_median = 0;
  for (size_t first = 0, last = 0; first < candidates; ++first) {
    while (last < candidates &&
           int64_t{offset_at(last)} - offset_at(first) <= int64_t{2} * kOffsetSpreadKhz) {
      ++last;
    }
    const size_t in_window = last - first;
    const int32_t median = offset_at(first + (in_window - 1) / 2);
    if (in_window > best_count ||
        (in_window == best_count && distance(median, 0) < distance(best_median, 0))) {
      best_count = in_window;
      best_median = median;
    }
  }
  offset_khz_ = best_median;
}

void comparison::match() {
  const known_list& known = *known_;
  size_t candidates = 0;
  for (size_t i = 0; i < found_count_; ++i) {
    known_of_found_[i] = kNone;
    const int64_t corrected = int64_t{found_[i].frequency_khz} - offset_khz_;
    for (size_t j = 0; j < known.count() && candidates < kMaxKeys; ++j) {
      const carrier& k = known[j];
      const int64_t d = distance(corrected, k.frequency_khz);
      if (k.vertical != found_[i].vertical ||
          d > match_tolerance_khz(k.symbol_rate)) {
        continue;
      }
      keys_[candidates++] = static_cast<uint64_t>(d) << (2 * kIndexBits) |
                       uint64_t{i} << kIndexBits | uint64_t{j};
    }
  }
  sort_keys(keys_, candidates);
  bool matched[kCapacity] = {};
  for (size_t p = 0; p < candidates; ++p) {
    const size_t i = keys_[p] >> kIndexBits & kIndexMask;
    const size_t j = keys_[p] & kIndexMask;
    if (known_of_found_[i] != kNone || matched[j]) continue;
    known_of_found_[i] = static_cast<int16_t>(j);
    matched[j] = true;
  }
  known_in_range_ = 0;
  for (size_t j = 0; j < known.count(); ++j) {
    const carrier& k = known[j];
    const bool compared = compared_vertical_[k.vertical ? 1 : 0];
    const bool in_range =
        k.frequency_khz >= range_.low_khz && k.frequency_khz <= range_.high_khz;
    gone_[j] = compared && in_range && !matched[j];
    if (compared && (in_range || matched[j])) ++known_in_range_;
  }
}

difference comparison::of_found(size_t i) const {
  if (i >= found_count_ || known_ == nullptr) return difference::same;
  if (known_of_found_[i] == kNone) return difference::added;
  return changes_between((*known_)[static_cast<size_t>(known_of_found_[i])],
                         carrier_of(found_[i]))
                 .any()
             ? difference::changed
             : difference::same;
}

size_t comparison::count(difference d) const {
  size_t total = 0;
  if (d == difference::gone) {
    for (size_t j = 0; known_ != nullptr && j < known_->count(); ++j) {
      total += gone_[j] ? 1u : 0u;
    }
    return total;
  }
  for (size_t i = 0; i < found_count_; ++i) total += of_found(i) == d ? 1u : 0u;
  return total;
}

bool comparison::write_changes(const char* name, text_sink& out) {
  line_text line{};
  {
    blindscan::text_builder text(line.text);
    text.append("# ").append(name).append(": ");
    append_count(text, found_count_ + left_out_);
    text.append(" found, ");
    append_count(text, known_in_range_);
    text.append(" known in range, ");
    append_count(text, count(difference::added));
    text.append(" new, ");
    append_count(text, count(difference::gone));
    text.append(" gone, ");
    append_count(text, count(difference::changed));
    text.append(" changed, ");
    if (has_offset_) {
      text.append("offset ");
      append_signed_mhz(text, offset_khz_);
      text.append(" MHz");
    } else {
      text.append("no offset (nothing clearly matched)");
    }
    if (left_out_ > 0) {
      text.append("; ").append_decimal(static_cast<int32_t>(left_out_))
          .append(" found beyond the first 2048 left out");
    }
    text.append("\n");
  }
  if (!out.put(line.text)) return false;
  if (has_offset_) {
    blindscan::text_builder(line.text).append("offset ").append_decimal(offset_khz_)
        .append("\n");
    if (!out.put(line.text)) return false;
  }

  // Lines by polarisation and frequency; an entry is a found index, or
  // kCapacity + the index of a gone known carrier.
  size_t entries = 0;
  const auto add_entry = [this, &entries](bool vertical, int32_t khz, size_t entry) {
    keys_[entries++] = uint64_t{vertical} << 44 | static_cast<uint64_t>(khz) << 12 | entry;
  };
  for (size_t i = 0; i < found_count_; ++i) {
    if (of_found(i) == difference::same) continue;
    const int16_t j = known_of_found_[i];
    add_entry(found_[i].vertical,
              j == kNone ? found_[i].frequency_khz
                         : (*known_)[static_cast<size_t>(j)].frequency_khz,
              i);
  }
  for (size_t j = 0; j < known_->count(); ++j) {
    if (gone_[j]) add_entry((*known_)[j].vertical, (*known_)[j].frequency_khz, kCapacity + j);
  }
  sort_keys(keys_, entries);

  for (size_t e = 0; e < entries; ++e) {
    const size_t entry = keys_[e] & 0xfffu;
    blindscan::text_builder text(line.text);
    if (entry >= kCapacity) {
      const carrier& k = (*known_)[entry - kCapacity];
      text.append("gone");
      append_carrier(text, k, k.frequency_khz);
    } else if (known_of_found_[entry] == kNone) {
      const carrier f = carrier_of(found_[entry]);
      text.append("new");
      append_carrier(text, f, f.frequency_khz);
    } else {
      const carrier& k = (*known_)[static_cast<size_t>(known_of_found_[entry])];
      const carrier f = carrier_of(found_[entry]);
      text.append("changed");
      append_carrier(text, f, k.frequency_khz);
      append_changes(text, k, f);
    }
    text.append("\n");
    if (!out.put(line.text)) return false;
  }
  return true;
}

}  // namespace blindscan_export
