// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The band plan picture, laid out in integer arithmetic.
#include "export/band_plan.h"

#include "driver/decimal.h"
#include "export/satellites_xml.h"
#include "report/report_line.h"

namespace blindscan_export {

namespace {

// The picture is kWidth pixels wide, and the frequency plot runs from kPlotLeft to kPlotLeft +
// kPlotWidth, that is from 110 to 1170 px, which leaves room on the left for the lane names.
constexpr int32_t kWidth = 1200;
constexpr int32_t kPlotLeft = 110;
constexpr int32_t kPlotWidth = 1060;
constexpr int32_t kLanesTop = 96;
constexpr int32_t kLanePadding = 8;
// Each stacked row of a lane is kRowHeight tall and holds a box kBoxHeight tall, so a box sits 3
// px below its row's top. A lane adds kLanePadding above and below its rows.
constexpr int32_t kRowHeight = 40;
constexpr int32_t kBoxHeight = 34;
constexpr int32_t kCharWidth = 6;  // of the 10 px label font, generously
// Indexed by the roll-off's numeric value; occupied_khz takes 35 for any value of 3 or more.
constexpr uint32_t kRolloffPercent[] = {35, 20, 25};  // ROLLOFF_35, _20, _25

// Fill by delivery system and modulation.
constexpr const char* kKindFill[] = {"#4e79a7", "#59a14f", "#e15759"};
// kKindFill and kKindName are indexed by what kind_of returns, 0 to 2.
constexpr const char* kKindName[] = {"DVB-S", "DVB-S2 QPSK", "DVB-S2 8PSK"};
constexpr const char* kBackground = "#ffffff";

// By carrier_mark: a new carrier gets a red outline, a changed one an
// orange one, a gone one a dashed outline and no fill.
constexpr const char* kMarkClass[] = {"transponder", "new", "changed", "gone"};
// kMarkClass, kMarkStroke, kMarkFill, kMarkName and kMarkTitle are indexed by the carrier_mark
// value, from none to gone. Entry 0 is the plain look and is left out of the legend.
constexpr const char* kMarkStroke[] = {
    "stroke=\"#ffffff\" stroke-width=\"0.5\"",
    "stroke=\"#d40000\" stroke-width=\"3\"",
    "stroke=\"#f28e2b\" stroke-width=\"3\"",
    "stroke=\"#555555\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\""};
constexpr const char* kMarkFill[] = {"", "#ffffff", "#ffffff", "none"};
constexpr const char* kMarkName[] = {"", "new", "changed", "gone (listed, not found)"};
constexpr const char* kMarkTitle[] = {"", "new: ", "changed: ", "gone: "};
constexpr const char* kGoneText = "#555555";

// Gives 0 for DVB-S whatever its modulation, 1 for DVB-S2 QPSK and 2 for DVB-S2 8PSK.
int kind_of(const found_transponder& t) {
  if (!t.dvb_s2) return 0;
  return t.is_8psk ? 2 : 1;
}

// Half the occupied bandwidth below the centre, held at 0 rather than wrapping below zero in
// unsigned arithmetic.
uint32_t low_edge_khz(const found_transponder& t) {
  const uint32_t half = occupied_khz(t) / 2;
  const auto khz = static_cast<uint32_t>(t.frequency_khz);
  return khz > half ? khz - half : 0;
}

uint32_t high_edge_khz(const found_transponder& t) {
  return static_cast<uint32_t>(t.frequency_khz) + occupied_khz(t) / 2;
}

// append_decimal takes a signed 32-bit value, so a larger value is written as all its digits but
// the last, then the last: 3000000000 becomes "300000000" followed by "0".
blindscan::text_builder& append_unsigned(blindscan::text_builder& text,
                                         uint32_t value) {
  if (value <= static_cast<uint32_t>(INT32_MAX)) {
    return text.append_decimal(static_cast<int32_t>(value));
  }
  return text.append_decimal(static_cast<int32_t>(value / 10))
      .append_decimal(static_cast<int32_t>(value % 10));
}

// Tenths of a pixel as "123.4".
blindscan::text_builder& append_tenths(blindscan::text_builder& text,
                                       int32_t tenths) {
  // Expects non-negative tenths, as the scale and the clamped widths give: 1234 is written as
  // "123" and then ".4".
  const char fraction[] = {'.', static_cast<char>('0' + tenths % 10), '\0'};
  return text.append_decimal(tenths / 10).append(fraction);
}

// kHz as MHz: "11778", "12631.5", "3715.25".
blindscan::text_builder& append_mhz(blindscan::text_builder& text,
                                    uint32_t khz) {
  // For 12631500 kHz this writes "12631"; the fraction 500 becomes ".500", and its trailing zeros
  // are cut to ".5". For 3715250 the result is "3715.25".
  append_unsigned(text, khz / 1000);
  uint32_t fraction = khz % 1000;
  if (fraction == 0) return text;
  char digits[5] = {'.', static_cast<char>('0' + fraction / 100),
                    static_cast<char>('0' + fraction / 10 % 10),
                    static_cast<char>('0' + fraction % 10), '\0'};
  // Stops at the first non-zero digit from the right, and because fraction is non-zero it never
  // reaches the point.
  for (int last = 3; digits[last] == '0'; --last) digits[last] = '\0';
  return text.append(digits);
}

size_t length_of(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// Maps kHz to tenths of a pixel on the plot, in 32 bits: the span is
// shifted right until the products fit.
class frequency_scale {
 public:
  // choose_ticks always gives last_khz above first_khz, so span_ is at least one step and span_ >>
  // shift_ never becomes zero. The shifted span must stay at or below UINT32_MAX / 10600, about
  // 405185: a span of 2000000 kHz needs a shift of 3, which gives 250000.
  explicit frequency_scale(const axis_ticks& ticks)
      : low_(ticks.first_khz), span_(ticks.last_khz - ticks.first_khz) {
    while ((span_ >> shift_) > UINT32_MAX / kPlotTenths) ++shift_;
  }
  int32_t tenths(uint32_t khz) const {
    // Frequencies outside the axis are clamped to its ends, so results lie between 1100 and 11700
    // tenths.
    uint32_t offset = khz > low_ ? khz - low_ : 0;
    if (offset > span_) offset = span_;
    // Offset and span drop the same low bits, so their ratio holds while (offset >> shift_) *
    // kPlotTenths stays within 32 bits.
    const uint32_t scaled = (offset >> shift_) * kPlotTenths / (span_ >> shift_);
    return kPlotLeft * 10 + static_cast<int32_t>(scaled);
  }

 private:
  static constexpr uint32_t kPlotTenths = kPlotWidth * 10;
  uint32_t low_, span_;
  uint32_t shift_ = 0;
};

// An element at a time through a fixed buffer.
struct element {
  // One buffer reused for every SVG piece: each piece is built in it and handed to the sink before
  // the next is begun.
  char text[1024];
};

}  // namespace

uint32_t occupied_khz(const found_transponder& t) {
  const auto index = static_cast<uint32_t>(t.rolloff);
  const uint32_t percent = index < 3 ? kRolloffPercent[index] : 35;
  // The symbol rate is cut to thousands first so the product stays small: 27500000 at 35 % gives
  // 27500 * 135 / 100 = 37125 kHz.
  return static_cast<uint32_t>(t.symbol_rate) / 1000 * (100 + percent) / 100;
}

axis_ticks choose_ticks(uint32_t low_khz, uint32_t high_khz) {
  const uint32_t span = high_khz - low_khz;
  // Take low 10700000 and high 12750000: the margin is 51250, which widens the range to
  // 10648750..12801250. Steps of 100000 would need 23, while steps of 200000 from 10600000 need
  // 12, so the axis runs from 10600 to 13000 MHz.
  uint32_t margin = span / 40;
  if (margin < 500) margin = 500;
  const uint32_t low = low_khz > margin ? low_khz - margin : 0;
  // Widening is clamped at both ends of the unsigned range instead of wrapping.
  const uint32_t high =
      high_khz < UINT32_MAX - margin ? high_khz + margin : UINT32_MAX;
  uint32_t step = 1000;
  // Tries 1, 2 and 5 times 1000 kHz, then times 10000 and so on, keeping the first step that
  // covers the widened range in at most 12 steps.
  for (uint32_t decade = 1000;; decade *= 10) {
    bool found = false;
    for (uint32_t factor : {1u, 2u, 5u}) {
      step = decade * factor;
      const uint32_t first = low / step * step;
      const uint32_t last_steps = (high - first + step - 1) / step;
      if (last_steps <= 12) {
        found = true;
        break;
      }
    }
    // Stops once decade passes UINT32_MAX / 100, before multiplying it again could leave 32 bits.
    // If nothing fitted by then, the last step tried is kept.
    if (found || decade > UINT32_MAX / 100) break;
  }
  const uint32_t first = low / step * step;
  const uint32_t steps = (high - first + step - 1) / step;
  // A range that collapses onto first, giving 0 steps, still gets one step, so the axis never has
  // a zero span.
  return {first, first + (steps == 0 ? 1 : steps) * step, step};
}

// Once kCapacity transponders are kept, further ones are only counted, for the note under the
// axis.
void band_plan::add(const found_transponder& t) {
  if (count_ == kCapacity) {
    ++left_out_;
    return;
  }
  found_[count_++] = t;
}

// marked_ is set even for an index out of range, which is then ignored; either way the legend
// shows all three marks.
void band_plan::mark(size_t i, carrier_mark how) {
  marked_ = true;
  if (i < count_) marks_[i] = how;
}

// The mark and modulation go into slot count_ before add fills that slot, because add moves count_
// on. When the plan is full, add counts the carrier as left out and no mark is stored.
void band_plan::add_gone(const carrier& c) {
  marked_ = true;
  if (count_ < kCapacity) {
    marks_[count_] = carrier_mark::gone;
    gone_modulation_[count_] = c.modulation;
  }
  add(transponder_of(c));
}

bool band_plan::write_svg(const char* name, bool has_position,
                          int32_t position_tenths, text_sink& out) {
  // By lane (horizontal first), then by low edge: insertion sort.
  uint32_t per_lane[2] = {0, 0};
  // per_lane counts every box, gone ones included, and sizes the lanes; found_per_lane leaves gone
  // carriers out and feeds the heading's counts.
  uint32_t found_per_lane[2] = {0, 0};
  for (size_t i = 0; i < count_; ++i) {
    const found_transponder& t = found_[i];
    ++per_lane[t.vertical ? 1 : 0];
    if (marks_[i] != carrier_mark::gone) ++found_per_lane[t.vertical ? 1 : 0];
    // Insertion sort of indices into order_: horizontal boxes before vertical ones, then by low
    // edge. The <= keeps equal edges in insertion order.
    size_t at = i;
    while (at > 0) {
      const found_transponder& before = found_[order_[at - 1]];
      if (before.vertical < t.vertical ||
          (before.vertical == t.vertical &&
           low_edge_khz(before) <= low_edge_khz(t))) {
        break;
      }
      order_[at] = order_[at - 1];
      --at;
    }
    order_[at] = static_cast<uint16_t>(i);
  }
  // Rows: each carrier in the first row of its lane that ends before it.
  uint32_t rows[2] = {0, 0};
  uint32_t low = UINT32_MAX, high = 0;
  // First fit: because boxes arrive by low edge, a row is free when its last box ends at or before
  // this box's low edge. For A 100-200, B 150-250 and C 200-300, A takes row 0, B overlaps it and
  // opens row 1, and C fits row 0 because 200 is not above 200.
  for (size_t k = 0; k < count_; ++k) {
    const found_transponder& t = found_[order_[k]];
    const int lane = t.vertical ? 1 : 0;
    // Both lanes share row_end_khz_, with horizontal rows in its first rows[0] entries. All
    // horizontal boxes come first in order_, so rows[0] is final before the vertical rows start at
    // that offset. Rows never outnumber count_, so kCapacity entries are enough.
    const size_t first_row = lane == 1 && per_lane[0] > 0 ? rows[0] : 0;
    uint32_t row = 0;
    while (row < rows[lane] &&
           row_end_khz_[first_row + row] > low_edge_khz(t)) {
      ++row;
    }
    if (row == rows[lane]) ++rows[lane];
    row_end_khz_[first_row + row] = high_edge_khz(t);
    row_[order_[k]] = static_cast<uint16_t>(row);
    // low and high gather the span of all boxes for choose_ticks.
    if (low_edge_khz(t) < low) low = low_edge_khz(t);
    if (high_edge_khz(t) > high) high = high_edge_khz(t);
  }

  // Lanes stack down from kLanesTop, and an empty lane takes no height, so the vertical lane
  // starts at kLanesTop when there is no horizontal carrier.
  int32_t lane_top[2] = {kLanesTop, kLanesTop};
  int32_t bottom = kLanesTop;
  for (int lane = 0; lane < 2; ++lane) {
    lane_top[lane] = bottom;
    if (per_lane[lane] > 0) {
      bottom += static_cast<int32_t>(rows[lane]) * kRowHeight + 2 * kLanePadding;
    }
  }
  // With no carriers, 40 px are kept for the message. Below the axis, 48 px hold the tick labels
  // and "MHz", or 70 px when the left-out note is written at axis_y + 58.
  const int32_t axis_y = count_ > 0 ? bottom + 4 : bottom + 40;
  const int32_t height = axis_y + (left_out_ > 0 ? 70 : 48);

  element e{};
  bool ok = true;
  // After the first failed put, ok stays false and later pieces are built but not written.
  const auto put = [&out, &ok, &e] {
    if (ok) ok = out.put(e.text);
  };

  blindscan::text_builder(e.text)
      .append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"")
      .append_decimal(kWidth).append("\" height=\"").append_decimal(height)
      .append("\" viewBox=\"0 0 ").append_decimal(kWidth).append(" ")
      .append_decimal(height)
      .append("\" font-family=\"DejaVu Sans, Verdana, sans-serif\" "
              "font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" fill=\"")
      .append(kBackground).append("\"/>\n");
  put();

  {
    blindscan::text_builder text(e.text);
    text.append("<text x=\"20\" y=\"32\" font-size=\"20\" "
                "font-weight=\"bold\">");
    append_xml_escaped(text, name != nullptr ? name : "Blind scan");
    text.append("</text>\n");
    put();
  }
  {
    blindscan::text_builder text(e.text);
    text.append("<text x=\"20\" y=\"54\" fill=\"#444444\">");
    if (has_position) {
      append_position(text, position_tenths);
      text.append(": ");
    }
    append_unsigned(text, found_per_lane[0]).append(" horizontal, ");
    append_unsigned(text, found_per_lane[1]).append(" vertical transponder");
    // Only a total of exactly one drops the plural; zero gives "transponders".
    text.append(found_per_lane[0] + found_per_lane[1] == 1 ? "" : "s")
        .append("</text>\n");
    put();
  }
  for (int kind = 0; kind < 3; ++kind) {
    // Kind entries sit 150 px apart from the plot's left edge; mark entries follow from x = 560,
    // 130 px apart, and are written only when something was marked.
    const int32_t x = kPlotLeft + kind * 150;
    blindscan::text_builder(e.text)
        .append("<rect x=\"").append_decimal(x)
        .append("\" y=\"66\" width=\"14\" height=\"14\" fill=\"")
        .append(kKindFill[kind]).append("\"/><text x=\"")
        .append_decimal(x + 20).append("\" y=\"78\">")
        .append(kKindName[kind]).append("</text>\n");
    put();
  }
  for (size_t legend = 1; marked_ && legend < 4; ++legend) {
    const int32_t x = kPlotLeft + 450 + static_cast<int32_t>(legend - 1) * 130;
    blindscan::text_builder(e.text)
        .append("<rect x=\"").append_decimal(x)
        .append("\" y=\"67\" width=\"13\" height=\"13\" fill=\"")
        .append(kMarkFill[legend]).append("\" ").append(kMarkStroke[legend])
        .append("/><text x=\"").append_decimal(x + 20).append("\" y=\"78\">")
        .append(kMarkName[legend]).append("</text>\n");
    put();
  }

  // An empty plan closes the document here, with no lanes or axis.
  if (count_ == 0) {
    blindscan::text_builder(e.text)
        .append("<text x=\"").append_decimal(kWidth / 2).append("\" y=\"")
        .append_decimal(kLanesTop + 20)
        .append("\" text-anchor=\"middle\" font-size=\"16\">"
                "No transponders found</text>\n</svg>\n");
    put();
    return ok;
  }

  const axis_ticks ticks = choose_ticks(low, high);
  const frequency_scale scale(ticks);
  constexpr const char* kLaneName[] = {"Horizontal", "Vertical"};
  for (int lane = 0; lane < 2; ++lane) {
    if (per_lane[lane] == 0) continue;
    const int32_t lane_height =
        static_cast<int32_t>(rows[lane]) * kRowHeight + 2 * kLanePadding;
    // Each lane gets a rule along its top and its name centred on its height.
    blindscan::text_builder(e.text)
        .append("<line x1=\"0\" x2=\"").append_decimal(kWidth)
        .append("\" y1=\"").append_decimal(lane_top[lane]).append("\" y2=\"")
        .append_decimal(lane_top[lane])
        .append("\" stroke=\"#bbbbbb\"/><text x=\"20\" y=\"")
        .append_decimal(lane_top[lane] + lane_height / 2 + 4)
        .append("\" font-weight=\"bold\">").append(kLaneName[lane])
        .append("</text>\n");
    put();
  }

  // Boxes are written in insertion order; order_ and row_ only decide where each one goes.
  for (size_t i = 0; i < count_; ++i) {
    const found_transponder& t = found_[i];
    const int lane = t.vertical ? 1 : 0;
    // The padding, then the row's offset, then the 3 px that centre the box in its row.
    const int32_t y = lane_top[lane] + kLanePadding +
                      static_cast<int32_t>(row_[i]) * kRowHeight +
                      (kRowHeight - kBoxHeight) / 2;
    const int32_t left = scale.tenths(low_edge_khz(t));
    int32_t width = scale.tenths(high_edge_khz(t)) - left;
    // At least 10 tenths, one pixel, so a very narrow carrier stays visible.
    if (width < 10) width = 10;
    const auto look = static_cast<size_t>(marks_[i]);
    const bool gone = marks_[i] == carrier_mark::gone;
    blindscan::text_builder text(e.text);
    text.append("<rect class=\"").append(kMarkClass[look]).append("\" x=\"");
    append_tenths(text, left).append("\" y=\"").append_decimal(y)
        .append("\" width=\"");
    append_tenths(text, width).append("\" height=\"")
        .append_decimal(kBoxHeight).append("\" fill=\"")
        .append(gone ? "none" : kKindFill[kind_of(t)])
        .append("\" ").append(kMarkStroke[look]).append("><title>")
        .append(kMarkTitle[look])
        .append(t.vertical ? "VERTICAL " : "HORIZONTAL ")
        .append_decimal(t.frequency_khz).append(" ")
        .append_decimal(t.symbol_rate).append(" ");
    if (gone) {
      // What the list gives, and nothing it does not.
      carrier known = carrier_of(t);
      known.modulation = gone_modulation_[i];
      append_signal(text, known);
    } else {
      text.append(t.dvb_s2 ? "DVB-S2 " : "DVB-S ")
          .append(blindscan::inversion_name(t.inversion)).append(" ")
          .append(blindscan::pilot_name(t.pilot)).append(" ")
          .append(blindscan::fec_name(t.fec)).append(t.is_8psk ? " 8PSK " : " QPSK ")
          .append(blindscan::rolloff_name(t.rolloff));
    }
    text.append("</title></rect>\n");
    // Labels above and below the box's middle, where they fit.
    char frequency[16];
    blindscan::text_builder frequency_text(frequency);
    append_mhz(frequency_text, static_cast<uint32_t>(t.frequency_khz));
    char rate[24];
    blindscan::text_builder(rate).append_decimal(t.symbol_rate / 1000)
        .append(" kS/s");
    const size_t widest = length_of(rate) > length_of(frequency)
                              ? length_of(rate) : length_of(frequency);
    // Labels are drawn only when the box is at least as wide as the longer label at 6 px a
    // character plus 4 px, counted in tenths. "12631.5" and "27500 kS/s" give 10 characters, so
    // the box needs 640 tenths.
    if (width >= (static_cast<int32_t>(widest) * kCharWidth + 4) * 10) {
      const int32_t middle = left + width / 2;
      text.append("<text x=\"");
      append_tenths(text, middle).append("\" y=\"").append_decimal(y + 11)
          .append("\" text-anchor=\"middle\" font-size=\"10\" fill=\"")
          .append(gone ? kGoneText : "#ffffff").append("\">").append(frequency)
          .append("</text><text x=\"");
      append_tenths(text, middle).append("\" y=\"").append_decimal(y + 31)
          .append("\" text-anchor=\"middle\" font-size=\"10\" fill=\"")
          .append(gone ? kGoneText : "#ffffff").append("\">").append(rate)
          .append("</text>\n");
    }
    put();
  }

  blindscan::text_builder(e.text)
      .append("<line x1=\"").append_decimal(kPlotLeft).append("\" x2=\"")
      .append_decimal(kPlotLeft + kPlotWidth).append("\" y1=\"")
      .append_decimal(axis_y).append("\" y2=\"").append_decimal(axis_y)
      .append("\" stroke=\"#333333\"/><text x=\"")
      .append_decimal(kPlotLeft + kPlotWidth).append("\" y=\"")
      .append_decimal(axis_y + 34).append("\" text-anchor=\"end\">MHz</text>\n");
  put();
  // Ticks run from first_khz in whole steps, so the last one lands on last_khz. The break comes
  // before khz += step could pass UINT32_MAX.
  for (uint32_t khz = ticks.first_khz;; khz += ticks.step_khz) {
    const int32_t x = scale.tenths(khz);
    blindscan::text_builder text(e.text);
    text.append("<line x1=\"");
    append_tenths(text, x).append("\" x2=\"");
    append_tenths(text, x).append("\" y1=\"").append_decimal(axis_y)
        .append("\" y2=\"").append_decimal(axis_y + 6)
        .append("\" stroke=\"#333333\"/><text class=\"tick\" x=\"");
    append_tenths(text, x).append("\" y=\"").append_decimal(axis_y + 20)
        .append("\" text-anchor=\"middle\">");
    append_mhz(text, khz).append("</text>\n");
    put();
    if (khz >= ticks.last_khz || ticks.last_khz - khz < ticks.step_khz) break;
  }
  // Reports how many transponders add turned away once the plan was full.
  if (left_out_ > 0) {
    blindscan::text_builder text(e.text);
    text.append("<text x=\"20\" y=\"").append_decimal(axis_y + 58)
        .append("\" fill=\"#b00000\">");
    append_unsigned(text, left_out_)
        .append(" more transponders left out: the picture holds ");
    append_unsigned(text, static_cast<uint32_t>(kCapacity)).append("</text>\n");
    put();
  }
  blindscan::text_builder(e.text).append("</svg>\n");
  put();
  // False if any put failed, even though the remaining pieces were still built.
  return ok;
}

}  // namespace blindscan_export
