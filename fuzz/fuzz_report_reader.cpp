// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Fuzzes the export's reading of a report line. A line it accepts must be,
// field for field, what the tool would print for the transponder read (up
// to the optional closing blank and carriage return), and its DVBv5 block,
// satellites.xml element and band plan picture must come out whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "export/band_plan.h"
#include "export/duplicate_filter.h"
#include "export/dvbv5_entry.h"
#include "export/report_reader.h"
#include "export/satellites_xml.h"
#include "report/report_line.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool ends_with(const char* text, const char* tail) {
  const size_t length = std::strlen(text), tail_length = std::strlen(tail);
  return length >= tail_length &&
         std::strcmp(text + length - tail_length, tail) == 0;
}

// The picture's text; each piece must have fitted its fixed buffer.
struct picture : blindscan_export::text_sink {
  std::string text;
  bool put(const char* piece) override {
    check(std::strlen(piece) < 1000);
    text += piece;
    return true;
  }
};

const char* name_or_empty(const char* (*name)(int32_t), int32_t code) {
  return code == blindscan_export::kNoCode ? "" : name(code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  blindscan_export::found_transponder t;
  const blindscan_export::line_verdict verdict =
      blindscan_export::read_report_line(line, t);
  if (verdict.problem != blindscan_export::line_problem::none) {
    check(*blindscan_export::describe(verdict.problem) != '\0');
    // The field quoted lies within the line.
    check(verdict.field.empty() ||
          (verdict.field.data() >= line.data() &&
           verdict.field.data() + verdict.field.size() <= line.data() + size));
    return 0;
  }
  check(t.frequency_khz > 0 && t.symbol_rate > 0);

  char canonical[256];
  (void)std::snprintf(
      canonical, sizeof canonical, "OK %s %d %d %s %s %s %s %s %s ",
      t.vertical ? "VERTICAL" : "HORIZONTAL", t.frequency_khz, t.symbol_rate,
      t.dvb_s2 ? "DVB-S2" : "DVB-S",
      name_or_empty(blindscan::inversion_name, t.inversion),
      name_or_empty(blindscan::pilot_name, t.pilot),
      name_or_empty(blindscan::fec_name, t.fec), t.is_8psk ? "8PSK" : "QPSK",
      name_or_empty(blindscan::rolloff_name, t.rolloff));
  std::string_view read = line;
  if (!read.empty() && read.back() == '\r') read.remove_suffix(1);
  const std::string_view full(canonical);
  check(read == full || read == full.substr(0, full.size() - 1));

  const blindscan_export::dvbv5_entry entry =
      blindscan_export::format_dvbv5_entry(t);
  check(std::strncmp(entry.text, "[CHANNEL]\n", 10) == 0);
  check(ends_with(entry.text, "\n\n"));
  check(std::strlen(entry.text) + 1 < sizeof entry.text);
  const blindscan_export::xml_text xml =
      blindscan_export::format_xml_transponder(t);
  check(ends_with(xml.text, "/>\n"));
  check(std::strlen(xml.text) + 1 < sizeof xml.text);

  auto seen = std::make_unique<blindscan_export::duplicate_filter>();
  check(!seen->seen_before(t));
  check(seen->seen_before(t));

  // The band plan of this transponder: one box, whose title is the line.
  auto plan = std::make_unique<blindscan_export::band_plan>();
  plan->add(t);
  picture svg;
  check(plan->write_svg(nullptr, false, 0, svg));
  check(ends_with(svg.text.c_str(), "</svg>\n"));
  const std::string title = "<title>" + std::string(full.substr(3, full.size() - 4)) + "</title>";
  check(svg.text.find(title) != std::string::npos);
  check(svg.text.find("class=\"transponder\"") == svg.text.rfind("class=\"transponder\""));
  return 0;
}
