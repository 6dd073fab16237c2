// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Parsing a report line into its transponder.
#include "export/report_reader.h"

#include "driver/decimal.h"
#include "report/report_line.h"

namespace blindscan_export {

namespace {

// The fields of a report line, in order.
enum field : size_t {
  kOk,
  kPolarisation,
  kFrequency,
  kSymbolRate,
  kSystem,
  kInversion,
  kPilot,
  kFec,
  kModulation,
  kRolloff,
  kFieldCount,
};

// Splits at single blanks; returns the number of fields found, stopping
// after `capacity`.
size_t split_fields(std::string_view line, std::string_view* fields,
                    size_t capacity) {
  size_t count = 0;
  while (count < capacity) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
      fields[count++] = line;
      break;
    }
    fields[count++] = std::string_view(line.data(), blank);
    line.remove_prefix(blank + 1);
  }
  return count;
}

// A decimal as "%d" prints it: an optional '-', then digits without a
// leading zero (but for 0 itself), nothing else. The digits and the int32
// range are the tool's own reader's; it alone would also take white space,
// a '+' and leading zeros.
bool parse_decimal(std::string_view text, int32_t& value) {
  const size_t first_digit = !text.empty() && text.front() == '-' ? 1 : 0;
  if (text.size() > 1 && text[first_digit] == '0') return false;  // also "-0"
  return blindscan::read_whole_decimal(text, value);
}

// The code whose name is `text` in the tool's table; kNoCode for an empty
// field. False for a name the table does not hold.
bool parse_code(std::string_view text, const char* (*name)(int32_t),
                int32_t& code) {
  if (text.empty()) {
    code = kNoCode;
    return true;
  }
  for (int32_t c = 0; *name(c) != '\0'; ++c) {
    if (text == name(c)) {
      code = c;
      return true;
    }
  }
  return false;
}

bool parse_choice(std::string_view text, std::string_view no,
                  std::string_view yes, bool& value) {
  if (text != no && text != yes) return false;
  value = text == yes;
  return true;
}

}  // namespace

line_verdict read_report_line(std::string_view line,
                              found_transponder& transponder) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxLineLength) return {line_problem::too_long, {}};
  // One more than the fields, for the empty one after the closing blank.
  std::string_view fields[kFieldCount + 2];
  const size_t count = split_fields(line, fields, kFieldCount + 2);
  if (fields[kOk] != "OK") return {line_problem::not_a_report_line, fields[kOk]};
  if (count < kFieldCount) return {line_problem::missing_fields, {}};
  if (count > kFieldCount + 1 ||
      (count == kFieldCount + 1 && !fields[kFieldCount].empty())) {
    return {line_problem::extra_fields, fields[kFieldCount]};
  }

  found_transponder& t = transponder;
  const auto failed = [&fields](line_problem problem, field f) {
    return line_verdict{problem, fields[f]};
  };
  if (!parse_choice(fields[kPolarisation], "HORIZONTAL", "VERTICAL",
                    t.vertical)) {
    return failed(line_problem::bad_polarisation, kPolarisation);
  }
  if (!parse_decimal(fields[kFrequency], t.frequency_khz)) {
    return failed(line_problem::bad_frequency, kFrequency);
  }
  if (t.frequency_khz <= 0) {
    return failed(line_problem::frequency_out_of_range, kFrequency);
  }
  if (!parse_decimal(fields[kSymbolRate], t.symbol_rate)) {
    return failed(line_problem::bad_symbol_rate, kSymbolRate);
  }
  if (t.symbol_rate <= 0) {
    return failed(line_problem::symbol_rate_out_of_range, kSymbolRate);
  }
  if (!parse_choice(fields[kSystem], "DVB-S", "DVB-S2", t.dvb_s2)) {
    return failed(line_problem::bad_system, kSystem);
  }
  if (!parse_code(fields[kInversion], blindscan::inversion_name,
                  t.inversion)) {
    return failed(line_problem::bad_inversion, kInversion);
  }
  if (!parse_code(fields[kPilot], blindscan::pilot_name, t.pilot)) {
    return failed(line_problem::bad_pilot, kPilot);
  }
  if (!parse_code(fields[kFec], blindscan::fec_name, t.fec)) {
    return failed(line_problem::bad_fec, kFec);
  }
  if (!parse_choice(fields[kModulation], "QPSK", "8PSK", t.is_8psk)) {
    return failed(line_problem::bad_modulation, kModulation);
  }
  if (!parse_code(fields[kRolloff], blindscan::rolloff_name, t.rolloff)) {
    return failed(line_problem::bad_rolloff, kRolloff);
  }
  return {};
}

const char* describe(line_problem problem) {
  switch (problem) {
    case line_problem::none:
      return "";
    case line_problem::too_long:
      return "line too long for a report line";
    case line_problem::not_a_report_line:
      return "not a report line (it does not begin with OK)";
    case line_problem::missing_fields:
      return "missing fields (a report line has ten)";
    case line_problem::extra_fields:
      return "more fields than a report line has";
    case line_problem::bad_polarisation:
      return "polarisation is neither HORIZONTAL nor VERTICAL";
    case line_problem::bad_frequency:
      return "frequency is not a 32-bit decimal number as the tool prints it";
    case line_problem::frequency_out_of_range:
      return "frequency is not above 0 kHz";
    case line_problem::bad_symbol_rate:
      return "symbol rate is not a 32-bit decimal number as the tool prints it";
    case line_problem::symbol_rate_out_of_range:
      return "symbol rate is not above 0";
    case line_problem::bad_system:
      return "delivery system is neither DVB-S nor DVB-S2";
    case line_problem::bad_inversion:
      return "unknown inversion name";
    case line_problem::bad_pilot:
      return "unknown pilot name";
    case line_problem::bad_fec:
      return "unknown FEC name";
    case line_problem::bad_modulation:
      return "modulation is neither QPSK nor 8PSK";
    case line_problem::bad_rolloff:
      return "unknown roll-off name";
  }
  return "";
}

}  // namespace blindscan_export
