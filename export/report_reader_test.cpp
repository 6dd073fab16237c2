// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/report_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "report/report_line.h"

namespace blindscan_export {
namespace {

TEST(ReportReader, ReadsEveryLineTheToolPrintsForAPositiveFrequency) {
  // Codes beyond the name tables give empty fields; the reader must find
  // every field where the tool put it all the same.
  for (int32_t code = -1; code <= 13; ++code) {
    for (const int32_t c_band : {0, 1}) {
      blindscan::scan_settings settings;
      // For code -1, code % 2 is -1, not 1, so the checks below compare with != 0 instead of with
      // 1; the same holds for code % 3.
      settings.vertical = code % 2;
      settings.high_band = 1;
      settings.c_band = c_band;
      blindscan::bs_result result;
      // With high_band set, the test expects 1234567 kHz to come back as 11834567 kHz. With c_band
      // set, it expects 5150000 - 1234567 = 3915433 kHz. Both are positive, as the reader
      // requires.
      result.if_frequency = 1234567;
      // The test expects 27500999 to read back as 27500000. The rate arrives cut down to a whole
      // thousand in the written line, and the reader only parses the decimal it finds.
      result.symbol_rate = 27500999;
      result.is_dvb_s2 = code % 3;
      result.inversion = code;
      result.pilot = code;
      result.fec = code;
      result.is_8psk = code % 2;
      result.rolloff = code;
      std::string line = blindscan::format_report_line(settings, result).text;
      line.pop_back();  // the newline

      found_transponder t;
      const line_verdict verdict = read_report_line(line, t);
      ASSERT_EQ(verdict.problem, line_problem::none) << line;
      EXPECT_EQ(t.vertical, code % 2 != 0) << line;
      EXPECT_EQ(t.frequency_khz, c_band ? 5150000 - 1234567 : 11834567) << line;
      EXPECT_EQ(t.symbol_rate, 27500000) << line;
      EXPECT_EQ(t.dvb_s2, code % 3 != 0) << line;
      EXPECT_EQ(t.is_8psk, code % 2 != 0) << line;
      // A code whose name is empty in the tool's table is printed as an empty field, which the
      // reader turns into kNoCode. A code that has a name must come back as the same number.
      const auto expected = [code](const char* name) {
        return *name == '\0' ? kNoCode : code;
      };
      EXPECT_EQ(t.inversion, expected(blindscan::inversion_name(code))) << line;
      EXPECT_EQ(t.pilot, expected(blindscan::pilot_name(code))) << line;
      EXPECT_EQ(t.fec, expected(blindscan::fec_name(code))) << line;
      EXPECT_EQ(t.rolloff, expected(blindscan::rolloff_name(code))) << line;
    }
  }
}

TEST(ReportReader, GoodLines) {
  struct Case {
    const char* name;
    const char* line;
    int32_t frequency_khz;
    int32_t fec;
    int32_t rolloff;
  };
  // In "every code empty", three empty code fields come before QPSK and the empty roll-off and
  // closing blank come after it. That makes eleven fields, the last one empty, which the reader
  // accepts as it does ten. 2147483647 is the largest int32.
  const Case cases[] = {
      {"as the tool writes it",
       "OK HORIZONTAL 11778000 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF "
       "FEC_3_4 8PSK ROLLOFF_35 ",
       11778000, 3, 0},
      {"closing blank missing",
       "OK HORIZONTAL 11778000 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF "
       "FEC_3_4 8PSK ROLLOFF_35",
       11778000, 3, 0},
      {"carriage return",
       "OK HORIZONTAL 11778000 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF "
       "FEC_3_4 8PSK ROLLOFF_35 \r",
       11778000, 3, 0},
      {"empty FEC",
       "OK VERTICAL 3715000 8890000 DVB-S INVERSION_AUTO PILOT_OFF  QPSK "
       "ROLLOFF_AUTO ",
       3715000, kNoCode, 3},
      {"empty roll-off ends in two blanks",
       "OK VERTICAL 4150000 2000000 DVB-S INVERSION_ON PILOT_ON FEC_NONE QPSK  ",
       4150000, 0, kNoCode},
      {"every code empty", "OK VERTICAL 1 1 DVB-S    QPSK  ", 1, kNoCode,
       kNoCode},
      {"largest numbers",
       "OK VERTICAL 2147483647 2147483000 DVB-S    QPSK  ", 2147483647,
       kNoCode, kNoCode},
  };
  // FEC and roll-off sit after the empty fields in the cases that have them, so reading their
  // codes right shows that every field landed in its place.
  for (const Case& c : cases) {
    found_transponder t;
    const line_verdict verdict = read_report_line(c.line, t);
    EXPECT_EQ(verdict.problem, line_problem::none) << c.name;
    EXPECT_EQ(t.frequency_khz, c.frequency_khz) << c.name;
    EXPECT_EQ(t.fec, c.fec) << c.name;
    EXPECT_EQ(t.rolloff, c.rolloff) << c.name;
  }
}

TEST(ReportReader, BadLinesNameTheirFault) {
  // The tail is 57 characters. "OK VERTICAL 11778000 27500000" + tail is 86 characters, and the 60
  // extra characters of the too-long case bring it to 146, past kMaxLineLength of 127.
  const std::string tail =
      " DVB-S2 INVERSION_AUTO PILOT_OFF FEC_3_4 8PSK ROLLOFF_35 ";
  struct Case {
    const char* name;
    // A std::string, not a C string, so a line can hold an embedded NUL. The "\0" and "00"
    // literals are written apart because, joined, the escape would take the zeros as octal digits;
    // the explicit length of 8 keeps the NUL in the string.
    std::string line;
    line_problem problem;
    std::string field;
  };
  // An empty line still splits into one empty field, so it fails as not_a_report_line with an
  // empty field rather than as missing fields. Two closing blanks give twelve fields, and the
  // empty eleventh one is the field reported as extra.
  const Case cases[] = {
      {"empty line", "", line_problem::not_a_report_line, ""},
      {"another first word", "ok HORIZONTAL 11778000 27500000" + tail,
       line_problem::not_a_report_line, "ok"},
      {"leading blank", " OK HORIZONTAL 11778000 27500000" + tail,
       line_problem::not_a_report_line, ""},
      {"a field short", "OK HORIZONTAL 11778000 27500000 DVB-S2",
       line_problem::missing_fields, ""},
      {"trailing blanks stripped off an empty roll-off",
       "OK HORIZONTAL 11778000 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF "
       "FEC_3_4 8PSK",
       line_problem::missing_fields, ""},
      {"a field more", "OK HORIZONTAL 11778000 27500000" + tail + "X",
       line_problem::extra_fields, "X"},
      {"two closing blanks", "OK HORIZONTAL 11778000 27500000" + tail + " ",
       line_problem::extra_fields, ""},
      {"lower-case polarisation", "OK vertical 11778000 27500000" + tail,
       line_problem::bad_polarisation, "vertical"},
      {"frequency with letters", "OK VERTICAL 11778000k 27500000" + tail,
       line_problem::bad_frequency, "11778000k"},
      {"frequency with a plus", "OK VERTICAL +11778000 27500000" + tail,
       line_problem::bad_frequency, "+11778000"},
      {"frequency with a leading zero", "OK VERTICAL 011778000 27500000" + tail,
       line_problem::bad_frequency, "011778000"},
      {"minus zero", "OK VERTICAL -0 27500000" + tail,
       line_problem::bad_frequency, "-0"},
      {"NUL within the frequency",
       "OK VERTICAL 11778" + std::string(1, '\0') + "00 27500000" + tail,
       line_problem::bad_frequency, std::string("11778\0" "00", 8)},
      {"frequency beyond 32 bits", "OK VERTICAL 2147483648 27500000" + tail,
       line_problem::bad_frequency, "2147483648"},
      {"frequency missing", "OK VERTICAL  27500000" + tail,
       line_problem::bad_frequency, ""},
      {"negative frequency (C band above 5.15 GHz at the tuner)",
       "OK VERTICAL -850000 27500000" + tail,
       line_problem::frequency_out_of_range, "-850000"},
      {"wrapped Ku frequency", "OK VERTICAL -2136883649 27500000" + tail,
       line_problem::frequency_out_of_range, "-2136883649"},
      {"frequency 0", "OK VERTICAL 0 27500000" + tail,
       line_problem::frequency_out_of_range, "0"},
      {"symbol rate not a number", "OK VERTICAL 11778000 27.5" + tail,
       line_problem::bad_symbol_rate, "27.5"},
      {"symbol rate 0 (999 rounded down)", "OK VERTICAL 11778000 0" + tail,
       line_problem::symbol_rate_out_of_range, "0"},
      {"negative symbol rate (-1 rounded)", "OK VERTICAL 11778000 -296" + tail,
       line_problem::symbol_rate_out_of_range, "-296"},
      {"unknown system",
       "OK VERTICAL 11778000 27500000 DVB-T INVERSION_AUTO PILOT_OFF FEC_3_4 "
       "8PSK ROLLOFF_35 ",
       line_problem::bad_system, "DVB-T"},
      {"unknown inversion",
       "OK VERTICAL 11778000 27500000 DVB-S INVERSION_MAYBE PILOT_OFF "
       "FEC_3_4 8PSK ROLLOFF_35 ",
       line_problem::bad_inversion, "INVERSION_MAYBE"},
      {"unknown pilot",
       "OK VERTICAL 11778000 27500000 DVB-S INVERSION_ON PILOT FEC_3_4 8PSK "
       "ROLLOFF_35 ",
       line_problem::bad_pilot, "PILOT"},
      {"unknown FEC",
       "OK VERTICAL 11778000 27500000 DVB-S INVERSION_ON PILOT_ON FEC_1_4 "
       "8PSK ROLLOFF_35 ",
       line_problem::bad_fec, "FEC_1_4"},
      {"unknown modulation",
       "OK VERTICAL 11778000 27500000 DVB-S INVERSION_ON PILOT_ON FEC_3_4 "
       "16APSK ROLLOFF_35 ",
       line_problem::bad_modulation, "16APSK"},
      {"unknown roll-off",
       "OK VERTICAL 11778000 27500000 DVB-S INVERSION_ON PILOT_ON FEC_3_4 "
       "8PSK ROLLOFF_15 ",
       line_problem::bad_rolloff, "ROLLOFF_15"},
      {"too long", "OK VERTICAL 11778000 27500000" + tail + std::string(60, 'x'),
       line_problem::too_long, ""},
  };
  for (const Case& c : cases) {
    found_transponder t;
    // verdict.field points into c.line, which lives in the cases array for the whole loop, so
    // comparing it after the call reads memory that is still held.
    const line_verdict verdict = read_report_line(c.line, t);
    EXPECT_EQ(verdict.problem, c.problem) << c.name;
    EXPECT_EQ(verdict.field, c.field) << c.name;
    // Each problem tested must have a non-empty description, so a line_problem that describe gives
    // no text for fails here.
    EXPECT_STRNE(describe(c.problem), "") << c.name;
  }
}

}  // namespace
}  // namespace blindscan_export
