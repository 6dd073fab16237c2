// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/dvbv5_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace blindscan_export {
namespace {

// A DVB-S2 8PSK transponder with every code set, so every key of the block is written; each
// trailing comment gives the word the driver's table has for that code.
found_transponder dvb_s2_8psk() {
  found_transponder t;
  t.vertical = false;
  t.frequency_khz = 11778000;
  t.symbol_rate = 27500000;
  t.dvb_s2 = true;
  t.inversion = 2;  // AUTO
  t.pilot = 1;      // OFF
  t.fec = 3;        // 3/4
  t.is_8psk = true;
  t.rolloff = 0;    // 35
  return t;
}

TEST(Dvbv5Entry, WritesEveryKeyWithTheWordsOfChannelFiles) {
  EXPECT_STREQ(format_dvbv5_entry(dvb_s2_8psk()).text,
               "[CHANNEL]\n"
               "\tDELIVERY_SYSTEM = DVBS2\n"
               "\tFREQUENCY = 11778000\n"
               "\tPOLARIZATION = HORIZONTAL\n"
               "\tSYMBOL_RATE = 27500000\n"
               "\tINNER_FEC = 3/4\n"
               "\tMODULATION = PSK/8\n"
               "\tINVERSION = AUTO\n"
               "\tPILOT = OFF\n"
               "\tROLLOFF = 35\n"
               "\n");
}

// A default found_transponder has no named code in fec, inversion, pilot or rolloff, so only the
// five keys built from plain fields remain.
TEST(Dvbv5Entry, EmptyFieldsLeaveTheirKeysOut) {
  found_transponder t;
  t.vertical = true;
  t.frequency_khz = 3715000;
  t.symbol_rate = 8890000;
  EXPECT_STREQ(format_dvbv5_entry(t).text,
               "[CHANNEL]\n"
               "\tDELIVERY_SYSTEM = DVBS\n"
               "\tFREQUENCY = 3715000\n"
               "\tPOLARIZATION = VERTICAL\n"
               "\tSYMBOL_RATE = 8890000\n"
               "\tMODULATION = QPSK\n"
               "\n");
}

// Checks each code's word for all four keys; a null expectation means that table has no word for
// the code, so the key must be missing.
TEST(Dvbv5Entry, CodeWords) {
  struct Case {
    int32_t code;
    const char* fec;
    const char* inversion;
    const char* pilot;
    const char* rolloff;
  };
  const Case cases[] = {
      {0, "NONE", "OFF", "ON", "35"},     {1, "1/2", "ON", "OFF", "20"},
      {2, "2/3", "AUTO", "AUTO", "25"},   {3, "3/4", nullptr, nullptr, "AUTO"},
      {4, "4/5", nullptr, nullptr, nullptr}, {5, "5/6", nullptr, nullptr, nullptr},
      {6, "6/7", nullptr, nullptr, nullptr}, {7, "7/8", nullptr, nullptr, nullptr},
      {8, "8/9", nullptr, nullptr, nullptr}, {9, "AUTO", nullptr, nullptr, nullptr},
      {10, "3/5", nullptr, nullptr, nullptr},
      {11, "9/10", nullptr, nullptr, nullptr},
      {12, "2/5", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    found_transponder t = dvb_s2_8psk();
    // One code in all four fields keeps the table to one row per number.
    t.fec = t.inversion = t.pilot = t.rolloff = c.code;
    const std::string text = format_dvbv5_entry(t).text;
    // The word of `key`, or "absent".
    const auto word = [&text](const std::string& key) -> std::string {
      const std::string start = "\t" + key + " = ";
      const size_t at = text.find(start);
      if (at == std::string::npos) return "absent";
      const size_t value = at + start.size();
      // Takes the value up to its line's newline; every line of the block ends in one.
      return text.substr(value, text.find('\n', value) - value);
    };
    const auto or_absent = [](const char* w) { return w ? w : "absent"; };
    EXPECT_EQ(word("INNER_FEC"), c.fec) << c.code;
    EXPECT_EQ(word("INVERSION"), or_absent(c.inversion)) << c.code;
    EXPECT_EQ(word("PILOT"), or_absent(c.pilot)) << c.code;
    EXPECT_EQ(word("ROLLOFF"), or_absent(c.rolloff)) << c.code;
  }
  found_transponder t = dvb_s2_8psk();
  // kNoCode in every field must drop INNER_FEC with the others; searching for "FEC" checks that no
  // piece of that key remains.
  t.fec = t.inversion = t.pilot = t.rolloff = kNoCode;
  EXPECT_EQ(std::string(format_dvbv5_entry(t).text).find("FEC"),
            std::string::npos);
}

}  // namespace
}  // namespace blindscan_export
