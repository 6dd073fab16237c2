// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Comparing a scan with a known list.
#include "export/comparison.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "driver/decimal.h"

namespace blindscan_export {

namespace {

// A pair in the matching heap: distance, then found index, then the known
// carrier's rank.
constexpr unsigned kIndexBits = 11;
// A matching pair packs the distance above bit 22, the found index in bits 11–21, and the known
// rank in bits 0–10. So both indices must fit in 11 bits, and comparing packed values orders by
// distance, then found index, then rank.
static_assert(comparison::kCapacity <= (size_t{1} << kIndexBits));
constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
// All ones sorts after every real pair and marks "no pair left"; the queue in match drops it.
constexpr uint64_t kNoPair = ~uint64_t{0};

// Takes int64 so the difference of any two int32 frequencies cannot overflow.
int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// Widens kS/s to S/s in int64 so a large bound cannot overflow. Both ends are included: 2000–30
// 000 kS/s admits 2 000 000 through 30 000 000.
bool within(const symbol_rate_range& rates, int32_t symbol_rate) {
  return symbol_rate >= int64_t{rates.low_ksyms} * 1000 &&
         symbol_rate <= int64_t{rates.high_ksyms} * 1000;
}

// Saturates instead of wrapping, so a frequency less an offset stays within int32.
int32_t clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

struct line_text {
  char text[comparison::kMaxLineLength + 1];
};

// Prints kHz as signed MHz with three decimals: -1250 gives "-1.250" and 0 gives "+0.000".
// Negating in unsigned form keeps INT32_MIN defined.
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
  // The frequency is passed apart from the carrier so a changed line can show the known frequency
  // with the found carrier's other values. The rate is printed in kS/s, truncated.
  text.append(c.vertical ? " V " : " H ")
      .append_decimal(frequency_khz)
      .append(" ")
      .append_decimal(c.symbol_rate / 1000)
      .append(" ");
  append_signal(text, c);
}

// What differs between a known carrier and the found one that matched it,
// its frequency as a list would give it; a code that either side does not
// know never differs.
struct changes {
  bool frequency, rate, system, modulation, fec;
  bool any() const { return frequency || rate || system || modulation || fec; }
};

// The system always counts. Modulation and fec count only when both sides know them: known FEC 3
// against a found kNoCode is no change. The frequency counts only beyond moved_beyond_khz.
changes changes_between(const carrier& known, const carrier& found,
                        int32_t moved_beyond_khz) {
  return {distance(known.frequency_khz, found.frequency_khz) > moved_beyond_khz,
          rate_changed(known.symbol_rate, found.symbol_rate),
          known.dvb_s2 != found.dvb_s2,
          known.modulation != modulation_kind::unknown &&
              found.modulation != modulation_kind::unknown &&
              known.modulation != found.modulation,
          known.fec != kNoCode && found.fec != kNoCode && known.fec != found.fec};
}

// " WHAT OLD -> NEW" for each value that changed, separated by ", ".
void append_changes(blindscan::text_builder& text, const carrier& known,
                    const carrier& found, int32_t moved_beyond_khz) {
  const changes changed = changes_between(known, found, moved_beyond_khz);
  // The first change is preceded by a space and later ones by ", ". That gives e.g. " frequency
  // 11000000 -> 11003000, symbol rate 27500 -> 30000".
  const char* separator = " ";
  if (changed.frequency) {
    text.append(separator).append("frequency ")
        .append_decimal(known.frequency_khz).append(" -> ")
        .append_decimal(found.frequency_khz);
    separator = ", ";
  }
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

// A quarter of the rate read in kHz. 27 500 000 S/s gives 6875 kHz, while 2 000 000 gives 500 and
// is lifted to the 1250 floor.
int32_t match_tolerance_khz(int32_t known_symbol_rate) {
  const int32_t quarter = known_symbol_rate / 4000;
  return quarter > kMatchFloorKhz ? quarter : kMatchFloorKhz;
}

bool rate_changed(int32_t known_symbol_rate, int32_t found_symbol_rate) {
  // Allows 1 % of the known rate in S/s, but never under kRateFloor. At 27 500 000 the allowance
  // is 275 000; at 200 000 it is 2000, raised to 3000.
  const int64_t allowed = std::max<int64_t>(known_symbol_rate / 100, kRateFloor);
  return distance(known_symbol_rate, found_symbol_rate) > allowed;
}

void comparison::add(const found_transponder& t) {
  // Past kCapacity a carrier is only counted, so the found_ array never overflows.
  if (found_count_ == kCapacity) {
    ++left_out_;
    return;
  }
  found_[found_count_++] = t;
}

// Turns a rank in (polarisation, frequency) order into the carrier it stands for.
const carrier& comparison::known_at(size_t rank) const {
  return (*known_)[known_order_[rank]];
}

// The rank of the first known carrier at or after `khz` of the
// polarisation, horizontal ones first.
size_t comparison::first_known_at(bool vertical, int64_t khz) const {
  // Orders like the sort in compare: on the other polarisation, an entry is before the key only
  // when the key is vertical, since horizontal sorts first. Otherwise frequency decides. The
  // result lies in 0..count.
  const auto before = [this, vertical](uint16_t j, int64_t at) {
    const carrier& k = (*known_)[j];
    return k.vertical != vertical ? vertical : k.frequency_khz < at;
  };
  return static_cast<size_t>(
      std::lower_bound(known_order_, known_order_ + known_->count(), khz, before) -
      known_order_);
}

// The offset is taken off found frequencies only when certain; an uncertain estimate changes
// nothing listed.
int64_t comparison::removed_khz() const {
  return finding_ == offset_finding::certain ? offset_khz_ : 0;
}

carrier comparison::listed_as(size_t i) const {
  carrier c = carrier_of(found_[i]);
  // With a certain offset of +3000 kHz, a carrier found at 11 003 000 is listed as 11 000 000.
  c.frequency_khz = clamped(int64_t{c.frequency_khz} - removed_khz());
  return c;
}

void comparison::compare(const known_list& known, const frequency_range* range,
                         const symbol_rate_range* rates) {
  // The order matters here. known_order_ must be sorted before estimate_offset and match search it
  // by rank, and widest_tolerance_khz_ bounds every search in next_pair.
  known_ = &known;
  const size_t known_count = known.count();
  widest_tolerance_khz_ = 0;
  for (size_t j = 0; j < known_count; ++j) {
    known_order_[j] = static_cast<uint16_t>(j);
    widest_tolerance_khz_ =
        std::max(widest_tolerance_khz_, match_tolerance_khz(known[j].symbol_rate));
  }
  std::sort(known_order_, known_order_ + known_count, [&known](uint16_t a, uint16_t b) {
    const carrier& x = known[a];
    const carrier& y = known[b];
    // The index is a final key so equal carriers keep a fixed order.
    return std::make_tuple(x.vertical, x.frequency_khz, a) <
           std::make_tuple(y.vertical, y.frequency_khz, b);
  });
  // Known carriers of a polarisation with nothing found are neither gone nor counted in range.
  compared_vertical_[0] = compared_vertical_[1] = false;
  for (size_t i = 0; i < found_count_; ++i) {
    compared_vertical_[found_[i].vertical ? 1 : 0] = true;
  }

  estimate_offset();
  const bool certain = finding_ == offset_finding::certain;
  // A certain offset leaves 1250 kHz before a matched carrier counts as moved; without one, 6250.
  moved_beyond_khz_ = certain ? kMatchFloorKhz : kOffsetSearchKhz + kMatchFloorKhz;
  if (range != nullptr) {
    range_ = *range;
  } else if (found_count_ > 0) {
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (size_t i = 0; i < found_count_; ++i) {
      low = std::min<int64_t>(low, found_[i].frequency_khz);
      high = std::max<int64_t>(high, found_[i].frequency_khz);
    }
    // Without an offset, only what lies within the span whatever it is.
    const int64_t margin = certain ? 0 : kOffsetSearchKhz;
    // An uncertain span shrinks by 5000 kHz at each end. Found 10 750 000–12 700 000 gives 10 755
    // 000–12 695 000, and a span under 10 MHz leaves low above high, so nothing is in range.
    range_ = {clamped(low - removed_khz() + margin), clamped(high - removed_khz() - margin)};
  } else {
    range_ = {};
  }

  // Pairs whose symbol rates agree first (the same carrier, most likely),
  // then the rest; without an offset, the first within the widest
  // tolerance but the likeliest first.
  std::fill(known_of_found_, known_of_found_ + found_count_, kNone);
  std::fill(matched_, matched_ + known_count, false);
  // A certain offset first pairs equal rates near it, then any rates. Otherwise the first round
  // orders by the estimate but admits around 0 with 5000 kHz slack, and the second uses no offset
  // at all.
  if (certain) {
    match({true, offset_khz_, offset_khz_, 0});
    match({false, offset_khz_, offset_khz_, 0});
  } else {
    match({true, offset_khz_, 0, kOffsetSearchKhz});
    match({false, 0, 0, 0});
  }

  known_in_range_ = outside_rates_ = 0;
  rates_given_ = rates != nullptr;
  for (size_t j = 0; j < known_count; ++j) {
    const carrier& k = known[j];
    const bool compared = compared_vertical_[k.vertical ? 1 : 0];
    const bool in_range =
        k.frequency_khz >= range_.low_khz && k.frequency_khz <= range_.high_khz;
    const bool outside = rates != nullptr && !within(*rates, k.symbol_rate);
    // Only an unmatched, in-range known carrier of a found polarisation can be gone. One whose
    // rate lies outside the given rates is counted in outside_rates_ instead. A matched carrier
    // counts as in range even outside range_.
    gone_[j] = compared && in_range && !matched_[j] && !outside;
    if (compared && in_range && !matched_[j] && outside) ++outside_rates_;
    if (compared && (in_range || matched_[j])) ++known_in_range_;
  }
}

void comparison::estimate_offset() {
  finding_ = offset_finding::none;
  offset_khz_ = 0;
  agreeing_ = agreeing_elsewhere_ = 0;
  // Each found carrier votes once for every offset within the spread of
  // one of its pairs. From the highest known carrier down, its pairs'
  // offsets ascend: votes before `next` are given already.
  std::fill(votes_, votes_ + kVotes, uint16_t{0});
  for (size_t i = 0; i < found_count_; ++i) {
    const found_transponder& f = found_[i];
    // The +1 makes the end include a known carrier exactly 5000 kHz above.
    const size_t first = first_known_at(f.vertical, int64_t{f.frequency_khz} - kOffsetSearchKhz);
    const size_t end = first_known_at(f.vertical, int64_t{f.frequency_khz} + kOffsetSearchKhz + 1);
    int64_t next = 0;
    for (size_t rank = end; rank-- > first;) {
      const carrier& k = known_at(rank);
      if (!rates_agree(k.symbol_rate, f.symbol_rate)) continue;
      // The votes of offsets within the spread of this pair's.
      const int64_t offset = int64_t{f.frequency_khz} - k.frequency_khz;
      // A pair votes for offsets within ±250 of its own. Found 11 003 000 against known 11 000 000
      // has offset 3000 and fills slots 8000–8500, which are offsets 2750–3250.
      const int64_t last = offset + kVoteReach + kOffsetSpreadKhz;
      for (int64_t v = std::max(offset + kOffsetSearchKhz, next); v <= last; ++v) {
        ++votes_[static_cast<size_t>(v)];
      }
      // Ranks taken downward give rising offsets, so starting at next keeps one found carrier from
      // voting twice where its pairs' spreads overlap.
      next = last + 1;
    }
  }

  // The middle of the run of the most votes; of equal runs, the one
  // nearest 0.
  uint16_t most = 0;
  int64_t middle = 0;
  // Walks runs of equal counts. Only a strictly nearer run wins a tie, so of runs equally near 0
  // the first is kept.
  for (size_t v = 0; v < kVotes;) {
    size_t end = v + 1;
    while (end < kVotes && votes_[end] == votes_[v]) ++end;
    // A run over slots 8000–8500 has its middle at 8250 - 5250 = 3000 kHz.
    const int64_t run_middle = static_cast<int64_t>(v + end - 1) / 2 - kVoteReach;
    if (votes_[v] > most ||
        (votes_[v] == most && distance(run_middle, 0) < distance(middle, 0))) {
      most = votes_[v];
      middle = run_middle;
    }
    v = end;
  }
  // With no pair of agreeing rates, the finding stays none and the offset stays 0.
  if (most == 0) return;

  // The offset is the median of the pairs nearest that middle, one for
  // each carrier voting for it.
  size_t voters = 0;
  for (size_t i = 0; i < found_count_; ++i) {
    const found_transponder& f = found_[i];
    const int64_t at = int64_t{f.frequency_khz} - middle;
    const size_t end = first_known_at(f.vertical, at + kOffsetSpreadKhz + 1);
    bool paired = false;
    int64_t nearest = 0;
    // Looks only at pairs within ±250 of the middle and keeps the one nearest it; ties keep the
    // first. At least one found carrier always pairs, because some pair's votes reached the
    // middle, so voters is never 0 below.
    for (size_t rank = first_known_at(f.vertical, at - kOffsetSpreadKhz); rank < end; ++rank) {
      const carrier& k = known_at(rank);
      const int64_t offset = int64_t{f.frequency_khz} - k.frequency_khz;
      if (!rates_agree(k.symbol_rate, f.symbol_rate) ||
          distance(offset, 0) > kOffsetSearchKhz ||
          (paired && distance(offset, middle) >= distance(nearest, middle))) {
        continue;
      }
      paired = true;
      nearest = offset;
    }
    if (paired) agreed_[voters++] = static_cast<int32_t>(nearest);
  }
  // Takes the lower median. Offsets {2900, 3000, 3000, 3100} give half 1 and an offset of 3000.
  const size_t half = (voters - 1) / 2;
  std::nth_element(agreed_, agreed_ + half, agreed_ + voters);
  offset_khz_ = agreed_[half];
  // agreeing_elsewhere_ is the highest count more than 500 kHz from the offset.
  agreeing_ = votes_[static_cast<size_t>(offset_khz_ + kVoteReach)];
  for (size_t v = 0; v < kVotes; ++v) {
    if (distance(static_cast<int64_t>(v) - kVoteReach, offset_khz_) >
        int64_t{2} * kOffsetSpreadKhz) {
      agreeing_elsewhere_ = std::max<size_t>(agreeing_elsewhere_, votes_[v]);
    }
  }
  // Certainty needs at least 3 agreeing and 2 more than elsewhere: 5 against 3 is certain, 4
  // against 3 is uncertain.
  finding_ = agreeing_ >= kMinAgreeing && agreeing_ >= agreeing_elsewhere_ + kAgreeingMargin
                 ? offset_finding::certain
                 : offset_finding::uncertain;
}

// The nearest pair of found carrier `i` not yet offered, moving outwards
// from its place; kNoPair when none is left within reach.
uint64_t comparison::next_pair(size_t i, const round& r) {
  const found_transponder& f = found_[i];
  // target is where the known carrier would sit for ordering; admitted_at is where its tolerance
  // is checked.
  const int64_t target = int64_t{f.frequency_khz} - r.order_khz;
  const int64_t admitted_at = int64_t{f.frequency_khz} - r.admit_khz;
  // Any carrier that can pass the admission test lies within this distance of target. So the walk
  // can stop at the first carriers beyond it on both sides, or at the polarisation's edge.
  const int64_t reach =
      distance(r.order_khz, r.admit_khz) + r.slack_khz + widest_tolerance_khz_;
  const size_t known_count = known_->count();
  for (;;) {
    const bool below = below_[i] > 0 && known_at(below_[i] - 1u).vertical == f.vertical &&
                       target - known_at(below_[i] - 1u).frequency_khz <= reach;
    const bool above = above_[i] < known_count && known_at(above_[i]).vertical == f.vertical &&
                       known_at(above_[i]).frequency_khz - target <= reach;
    if (!below && !above) return kNoPair;
    // Takes the nearer side; an equal distance goes to the one below.
    const bool take_below =
        below && (!above || target - known_at(below_[i] - 1u).frequency_khz <=
                                known_at(above_[i]).frequency_khz - target);
    // The cursors only move outwards, so each known carrier is offered at most once per found
    // carrier in a round.
    const size_t rank = take_below ? --below_[i] : above_[i]++;
    const size_t j = known_order_[rank];
    const carrier& k = (*known_)[j];
    // Matched, rate-disagreeing (in a rates-only round) and out-of-tolerance carriers are passed
    // over and the walk goes on.
    if (matched_[j] || (r.rates_close_only && !rates_agree(k.symbol_rate, f.symbol_rate)) ||
        distance(admitted_at, k.frequency_khz) >
            r.slack_khz + match_tolerance_khz(k.symbol_rate)) {
      continue;
    }
    return static_cast<uint64_t>(distance(target, k.frequency_khz)) << (2 * kIndexBits) |
           uint64_t{i} << kIndexBits | rank;
  }
}

// Takes pairs nearest first, each carrier once: a heap holds each found
// carrier's nearest pair left, taken when its known carrier is still free.
void comparison::match(const round& r) {
  size_t queued = 0;
  // Each found carrier has at most one pair queued, so the heap never holds more than
  // found_count_. std::greater makes it a min-heap, so the nearest pair comes out first.
  const auto queue = [this, &queued](uint64_t pair) {
    if (pair == kNoPair) return;
    pairs_[queued++] = pair;
    std::push_heap(pairs_, pairs_ + queued, std::greater<>());
  };
  for (size_t i = 0; i < found_count_; ++i) {
    if (known_of_found_[i] != kNone) continue;
    const size_t place =
        first_known_at(found_[i].vertical, int64_t{found_[i].frequency_khz} - r.order_khz);
    // Both cursors start at the carrier's place: above_ names the next rank up, and below_ minus
    // one the next rank down.
    below_[i] = above_[i] = static_cast<uint16_t>(place);
    queue(next_pair(i, r));
  }
  while (queued > 0) {
    std::pop_heap(pairs_, pairs_ + queued, std::greater<>());
    const uint64_t pair = pairs_[--queued];
    const size_t i = pair >> kIndexBits & kIndexMask;
    const size_t j = known_order_[pair & kIndexMask];
    // The known carrier went to a nearer pair, so this found carrier offers its next one.
    if (matched_[j]) {
      queue(next_pair(i, r));
      continue;
    }
    matched_[j] = true;
    known_of_found_[i] = static_cast<int16_t>(j);
  }
}

difference comparison::of_found(size_t i) const {
  // Out of range, or before compare, a carrier reads as the same.
  if (i >= found_count_ || known_ == nullptr) return difference::same;
  if (known_of_found_[i] == kNone) return difference::added;
  return changes_between((*known_)[static_cast<size_t>(known_of_found_[i])],
                         listed_as(i), moved_beyond_khz_)
                 .any()
             ? difference::changed
             : difference::same;
}

size_t comparison::count(difference d) const {
  size_t total = 0;
  // Gone is read from gone_; the other kinds re-derive each found carrier's difference.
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
  // Zeroed so the line is terminated before the builder writes.
  line_text line{};
  {
    blindscan::text_builder text(line.text);
    text.append("# ").append(name).append(": ");
    // Left-out carriers count as found, though they were not compared.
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
    if (rates_given_) {
      append_count(text, outside_rates_);
      text.append(" outside the symbol rates, ");
    }
    if (finding_ == offset_finding::certain) {
      text.append("offset ");
      append_signed_mhz(text, offset_khz_);
      text.append(" MHz");
    } else if (finding_ == offset_finding::uncertain) {
      text.append("offset uncertain (");
      append_count(text, agreeing_);
      text.append(agreeing_ == 1 ? " carrier agrees on " : " carriers agree on ");
      append_signed_mhz(text, offset_khz_);
      text.append(" MHz, ");
      append_count(text, agreeing_elsewhere_);
      text.append(" on another)");
    } else {
      text.append("no offset (nothing clearly matched)");
    }
    text.append("\n");
  }
  if (!out.put(line.text)) return false;
  // The second line repeats the certain offset in whole kHz, e.g. "offset 1250".
  if (has_offset()) {
    blindscan::text_builder(line.text).append("offset ").append_decimal(offset_khz_)
        .append("\n");
    if (!out.put(line.text)) return false;
  }

  // Lines by polarisation and frequency; an entry is a found index, or
  // kCapacity + the index of a gone known carrier.
  size_t entries = 0;
  for (size_t i = 0; i < found_count_; ++i) {
    if (of_found(i) != difference::same) lines_[entries++] = static_cast<uint16_t>(i);
  }
  // This dereferences known_, so compare must have run before.
  for (size_t j = 0; j < known_->count(); ++j) {
    if (gone_[j]) lines_[entries++] = static_cast<uint16_t>(kCapacity + j);
  }
  // A gone carrier sorts by its own frequency, a changed one by its known carrier's, and a new one
  // by its listed frequency. The entry breaks ties, and horizontal comes before vertical.
  const auto place = [this](uint16_t entry) {
    if (entry >= kCapacity) {
      const carrier& k = (*known_)[entry - kCapacity];
      return std::make_tuple(k.vertical, k.frequency_khz, entry);
    }
    const int16_t j = known_of_found_[entry];
    return std::make_tuple(found_[entry].vertical,
                           j == kNone ? listed_as(entry).frequency_khz
                                      : (*known_)[static_cast<size_t>(j)].frequency_khz,
                           entry);
  };
  std::sort(lines_, lines_ + entries,
            [&place](uint16_t a, uint16_t b) { return place(a) < place(b); });

  for (size_t e = 0; e < entries; ++e) {
    const size_t entry = lines_[e];
    blindscan::text_builder text(line.text);
    if (entry >= kCapacity) {
      const carrier& k = (*known_)[entry - kCapacity];
      text.append("gone");
      append_carrier(text, k, k.frequency_khz);
    } else if (known_of_found_[entry] == kNone) {
      const carrier f = listed_as(entry);
      text.append("new");
      append_carrier(text, f, f.frequency_khz);
    } else {
      const carrier& k = (*known_)[static_cast<size_t>(known_of_found_[entry])];
      const carrier f = listed_as(entry);
      text.append("changed");
      // A changed line shows the found values at the known frequency, then what moved from old to
      // new.
      append_carrier(text, f, k.frequency_khz);
      append_changes(text, k, f, moved_beyond_khz_);
    }
    text.append("\n");
    if (!out.put(line.text)) return false;
  }
  return true;
}

}  // namespace blindscan_export
