// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading blindscan's report lines back: "OK POL FREQ RATE SYSTEM INVERSION
// PILOT FEC MODULATION ROLLOFF " with fields separated by single blanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace blindscan_export {

// A code whose field was empty (the tool had no name for it).
inline constexpr int32_t kNoCode = -1;

// One transponder as a report line gives it. The codes are those of the
// Linux DVB frontend API, as the tool's name tables number them.
struct found_transponder {
  bool vertical = false;
  int32_t frequency_khz = 0;  // after the local oscillator; > 0
  int32_t symbol_rate = 0;    // symbols per second; > 0
  bool dvb_s2 = false;
  int32_t inversion = kNoCode;
  int32_t pilot = kNoCode;
  int32_t fec = kNoCode;
  bool is_8psk = false;
  int32_t rolloff = kNoCode;
};

// The longest line read, without its newline; the tool's own lines are
// shorter.
inline constexpr size_t kMaxLineLength = 127;

enum class line_problem {
  none,
  too_long,
  not_a_report_line,  // the first word is not "OK"
  missing_fields,
  extra_fields,
  bad_polarisation,
  bad_frequency,
  frequency_out_of_range,
  bad_symbol_rate,
  symbol_rate_out_of_range,
  bad_system,
  bad_inversion,
  bad_pilot,
  bad_fec,
  bad_modulation,
  bad_rolloff,
};

struct line_verdict {
  line_problem problem = line_problem::none;
  std::string_view field;  // the offending field, within the line read
};

// Reads one line without its newline (a trailing carriage return is
// dropped). The blank after the last field, which the tool writes, may be
// missing. On success fills `transponder`; otherwise leaves it in an
// unspecified state.
line_verdict read_report_line(std::string_view line,
                              found_transponder& transponder);

// "frequency out of range", ... for a message; "" for none.
const char* describe(line_problem problem);

}  // namespace blindscan_export
