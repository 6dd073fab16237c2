// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Fuzzes result parsing followed by the report line, with fuzzed LNB
// settings in the first twelve bytes. Every line must keep its shape, and be
// byte for byte what snprintf makes of the same fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/bs_files.h"
#include "report/report_line.h"

namespace {

// Aborts on a failed condition, so the fuzzer records the input as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

// Reads four bytes in host byte order through memcpy, which needs no alignment, and reinterprets
// them as signed.
int32_t take(const uint8_t* data) {
  uint32_t value = 0;
  std::memcpy(&value, data, sizeof value);
  return static_cast<int32_t>(value);
}

// Accepts an optional leading minus followed by at least one digit: "-5" passes, while "", "-" and
// "5-" fail.
bool is_number(const std::string& field) {
  size_t start = field.size() > 1 && field[0] == '-' ? 1 : 0;
  if (start == field.size()) return false;
  for (size_t i = start; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first twelve bytes are the three LNB settings; the rest, at most kReadSize bytes, is the
  // result text.
  if (size < 12 || size > 12 + blindscan::kReadSize) return 0;
  blindscan::scan_settings settings;
  settings.vertical = take(data);
  settings.high_band = take(data + 4);
  settings.c_band = take(data + 8);
  settings.frontend_index = 0;
  // Copied into a string so c_str() gives the parser a terminated text; an embedded NUL ends what
  // it sees.
  const std::string text(reinterpret_cast<const char*>(data + 12), size - 12);
  blindscan::bs_result result;
  // Only texts that yield all nine result fields go on to formatting.
  if (blindscan::parse_bs_result(text.c_str(), result) != 9) return 0;

  const std::string line = blindscan::format_report_line(settings, result).text;
  check(line.size() <= blindscan::kMaxReportLineLength);
  check(line.rfind("OK ", 0) == 0);
  check(line.size() >= 2 && line.compare(line.size() - 2, 2, " \n") == 0);
  // The bound stops before the final newline, so only that byte may fall outside the printable
  // range.
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    check(line[i] >= ' ' && line[i] <= '~');
  }
  std::vector<std::string> fields;
  std::string field;
  // Dropping the closing " \n" leaves "OK" and nine fields, all separated by single blanks.
  for (const char c : line.substr(0, line.size() - 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  check(fields.size() == 10);
  check(fields[1] == (settings.vertical != 0 ? "VERTICAL" : "HORIZONTAL"));
  check(is_number(fields[2]) && is_number(fields[3]));
  check(fields[4] == (result.is_dvb_s2 != 0 ? "DVB-S2" : "DVB-S"));
  check(fields[8] == (result.is_8psk != 0 ? "8PSK" : "QPSK"));
  check(fields[7] == blindscan::fec_name(result.fec));
  check(fields[9] == blindscan::rolloff_name(result.rolloff));

  // The same line from the raw fields, with the local oscillators applied
  // in unsigned arithmetic.
  const auto if_frequency = static_cast<uint32_t>(result.if_frequency);
  // C band takes precedence over the tone. An IF of 1200000 gives 3950000 for C band, 11800000 for
  // high band and 10950000 for low band.
  const uint32_t frequency =
      settings.c_band != 0      ? 5150000u - if_frequency
      : settings.high_band != 0 ? if_frequency + 10600000u
                                : if_frequency + 9750000u;
  // Truncates to whole thousands, so 27500123 becomes 27500000.
  const uint32_t rate = static_cast<uint32_t>(result.symbol_rate) / 1000u * 1000u;
  char expected[blindscan::kMaxReportLineLength + 1];
  (void)std::snprintf(
      expected, sizeof expected, "OK %s %d %d %s %s %s %s %s %s \n",
      settings.vertical != 0 ? "VERTICAL" : "HORIZONTAL",
      static_cast<int>(static_cast<int32_t>(frequency)),
      static_cast<int>(static_cast<int32_t>(rate)),
      result.is_dvb_s2 != 0 ? "DVB-S2" : "DVB-S",
      blindscan::inversion_name(result.inversion),
      blindscan::pilot_name(result.pilot), blindscan::fec_name(result.fec),
      result.is_8psk != 0 ? "8PSK" : "QPSK",
      blindscan::rolloff_name(result.rolloff));
  check(line == expected);
  return 0;
}
