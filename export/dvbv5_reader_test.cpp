// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/dvbv5_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blindscan_export {
namespace {

// Records what the reader hands on, as "LINE [NAME]" and "LINE KEY=VALUE".
class recorder : public dvbv5_sink {
 public:
  // The default 0 never matches, since lines are numbered from 1, so such a recorder reads to the
  // end.
  explicit recorder(int stop_at_line = 0) : stop_at_line_(stop_at_line) {}
  bool block(int line, std::string_view name) override {
    seen.push_back(std::to_string(line) + " [" + std::string(name) + "]");
    // Returning false on the chosen line makes read_dvbv5 report stopped at that line.
    return line != stop_at_line_;
  }
  bool value(int line, std::string_view key, std::string_view value) override {
    seen.push_back(std::to_string(line) + " " + std::string(key) + "=" + std::string(value));
    return line != stop_at_line_;
  }
  bool end() override {
    seen.emplace_back("end");
    // Always agrees, so a stop can only come from a block or a value.
    return true;
  }
  // Every call in order, as text, so a whole reading compares with one vector.
  std::vector<std::string> seen;

 private:
  int stop_at_line_;
};

TEST(Dvbv5Reader, HandsOnBlocksAndTrimmedValuesInOrder) {
  recorder r;
  // Covers a leading comment, a blank line, a trailing comment after blanks, CRLF ends, an empty
  // value and a last line without a newline.
  const dvbv5_outcome outcome = read_dvbv5(
      "# Astra 23.5E\n\n[CHANNEL]\n\tFREQUENCY = 10714000\n\tPLS_MODE = 0   # unused\r\n"
      "[Another name]\r\nSYMBOL_RATE=\n  POLARIZATION   =  VERTICAL  ",
      r);
  EXPECT_EQ(outcome.status, dvbv5_status::read);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"3 [CHANNEL]", "4 FREQUENCY=10714000",
                                              "5 PLS_MODE=0", "6 [Another name]",
                                              "7 SYMBOL_RATE=", "8 POLARIZATION=VERTICAL",
                                              "end"}));
}

// What libdvbv5 (dvb-format-convert) reads, read alike: a '#' in a block
// name, words after the name's ']', keys in any case (handed on in upper
// case; values as written), comments after blanks, CRLF line ends.
TEST(Dvbv5Reader, ReadsWhatLibdvbv5Reads) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> seen;
  };
  // One byte over kMaxDvbv5Key, so upper_case hands it on as written; being lower case 'k', it
  // shows that no upper-casing took place.
  const std::string long_key(kMaxDvbv5Key + 1, 'k');
  // "[B]] x" gives the name "B" because the name ends at the first ']'; "[]" gives an empty name
  // and is still a block.
  const Case cases[] = {
      {"a '#' inside a block name", "[Sky #1]\nFREQUENCY = 11000000\n",
       {"1 [Sky #1]", "2 FREQUENCY=11000000", "end"}},
      {"words after the name's ']'", "[CHANNEL] # Astra\n[B]] x\n[]\n",
       {"1 [CHANNEL]", "2 [B]", "3 []", "end"}},
      {"keys in lower and mixed case",
       "[A]\nfrequency = 11000000\n\tSymbol_Rate = 27500000\npolarization = horizontal\n",
       {"1 [A]", "2 FREQUENCY=11000000", "3 SYMBOL_RATE=27500000",
        "4 POLARIZATION=horizontal", "end"}},
      {"a key too long to be one libdvbv5 knows, as written",
       "[A]\n" + long_key + " = 1\n", {"1 [A]", "2 " + long_key + "=1", "end"}},
      {"indented comments, also one with '='", "  # Anik\n[A]\n\t# FREQUENCY = 1\n",
       {"2 [A]", "end"}},
      {"CRLF line ends", "[A]\r\nFREQUENCY = 1\r\n\r\n", {"1 [A]", "2 FREQUENCY=1", "end"}},
  };
  for (const Case& c : cases) {
    recorder r;
    const dvbv5_outcome outcome = read_dvbv5(c.text, r);
    // The problem text is streamed so that a failing case shows why the reader refused.
    EXPECT_EQ(outcome.status, dvbv5_status::read) << c.name << ": " << outcome.problem;
    EXPECT_EQ(r.seen, c.seen) << c.name;
  }
}

TEST(Dvbv5Reader, MalformedLinesAndStopsAreAtTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    int stop_at_line;
    dvbv5_status status;
    int line;
    std::string problem;
  };
  // "empty" reads no line, while "comments only" counts three. The NUL case cuts the literal at 12
  // bytes, keeping the NUL and " 2" but not the final newline; the reader treats the NUL as an
  // ordinary byte of the value.
  const Case cases[] = {
      {"empty", "", 0, dvbv5_status::read, 0, ""},
      {"comments only", "# nothing\n\n   # more\n", 0, dvbv5_status::read, 3, ""},
      {"unclosed name", "[A]\nX = 1\n[CHANNEL\n", 0, dvbv5_status::malformed, 3,
       "a block name needs a closing ']'"},
      {"a '#' before the name's ']' is no comment", "[A]\n[Sky #1\n", 0,
       dvbv5_status::malformed, 2, "a block name needs a closing ']'"},
      {"a byte-order mark, which libdvbv5 refuses", "\xef\xbb\xbf[A]\nX = 1\n", 0,
       dvbv5_status::malformed, 1, "a byte-order mark, which no DVBv5 channel file starts with"},
      {"no equals sign", "[A]\nFREQUENCY 1\n", 0, dvbv5_status::malformed, 2,
       "expected KEY = VALUE or [NAME]"},
      {"key before any block", "FREQUENCY = 1\n[A]\n", 0, dvbv5_status::malformed, 1,
       "a key before the first [NAME] block"},
      {"stopped at a value", "[A]\nX = 1\nY = 2\n", 2, dvbv5_status::stopped, 2, ""},
      {"stopped at a block", "[A]\n[B]\n", 2, dvbv5_status::stopped, 2, ""},
      {"a NUL inside a value", std::string("[A]\nX = 1\0 2\n", 12), 0, dvbv5_status::read, 2,
       ""},
  };
  for (const Case& c : cases) {
    recorder r(c.stop_at_line);
    const dvbv5_outcome outcome = read_dvbv5(c.text, r);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    // The line is checked only when malformed or stopped, the outcomes for which the header gives
    // it a meaning.
    if (c.status != dvbv5_status::read) {
      EXPECT_EQ(outcome.line, c.line) << c.name;
    }
    EXPECT_EQ(outcome.problem, c.problem) << c.name;
  }
}

}  // namespace
}  // namespace blindscan_export
