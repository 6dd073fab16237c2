// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/satellites_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace blindscan_export {
namespace {

// The value of attribute `name` in an element's text; "absent" when missing.
std::string attribute(const std::string& text, const char* name) {
  // The leading blank and the =" make the key match only a whole attribute name followed by its
  // value.
  const std::string key = std::string(" ") + name + "=\"";
  const size_t start = text.find(key);
  if (start == std::string::npos) return "absent";
  const size_t value = start + key.size();
  // The value runs up to the next quote; the numeric values written here never hold one.
  return text.substr(value, text.find('"', value) - value);
}

// Each code goes through its table: FEC 4 maps to 8, roll-off 1 to 2, pilot 1 to 0 and inversion 2
// to 2. Vertical, DVB-S2 and 8PSK give 1, 1 and 2.
TEST(SatellitesXml, TransponderCarriesTheDescriptorCodes) {
  found_transponder t;
  t.vertical = true;
  t.frequency_khz = 11778000;
  t.symbol_rate = 27500000;
  t.dvb_s2 = true;
  t.inversion = 2;  // AUTO
  t.pilot = 1;      // OFF
  t.fec = 4;        // 4/5
  t.is_8psk = true;
  t.rolloff = 1;    // 0.20
  EXPECT_STREQ(format_xml_transponder(t).text,
               "\t\t<transponder frequency=\"11778000\" "
               "symbol_rate=\"27500000\" polarization=\"1\" fec_inner=\"8\" "
               "system=\"1\" modulation=\"2\" rolloff=\"2\" pilot=\"0\" "
               "inversion=\"2\"/>\n");
}

// FEC 12 is the table's kNoAttribute entry, and the other codes keep their kNoCode default. Only
// the five attributes that are always written remain, with the booleans at their false values.
TEST(SatellitesXml, CodesWithoutADescriptorValueLeaveTheAttributeOut) {
  found_transponder t;
  t.frequency_khz = 3715000;
  t.symbol_rate = 8890000;
  t.fec = 12;  // 2/5
  EXPECT_STREQ(format_xml_transponder(t).text,
               "\t\t<transponder frequency=\"3715000\" symbol_rate=\"8890000\" "
               "polarization=\"0\" system=\"0\" modulation=\"1\"/>\n");
}

TEST(SatellitesXml, CodeTables) {
  // API code, then the code in satellites.xml of FEC, roll-off, pilot,
  // inversion; -1 where the attribute is left out. FEC 6/7 (10) and roll-off
  // AUTO (3) are the receivers' front end's own.
  const int32_t cases[][5] = {
      {0, 15, 0, 1, 0},  {1, 1, 2, 0, 1},   {2, 2, 1, 2, 2},
      {3, 3, 3, -1, -1}, {4, 8, -1, -1, -1}, {5, 4, -1, -1, -1},
      {6, 10, -1, -1, -1}, {7, 5, -1, -1, -1}, {8, 6, -1, -1, -1},
      {9, 0, -1, -1, -1}, {10, 7, -1, -1, -1}, {11, 9, -1, -1, -1},
      {12, -1, -1, -1, -1}, {kNoCode, -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    found_transponder t;
    t.frequency_khz = 1;
    t.symbol_rate = 1;
    // Setting all four codes to the same value lets one row check every table at that code. Code 3
    // still has a roll-off entry, the last of four, but is past the three-entry pilot and
    // inversion tables.
    t.fec = t.rolloff = t.pilot = t.inversion = c[0];
    const std::string text = format_xml_transponder(t).text;
    const char* names[] = {"fec_inner", "rolloff", "pilot", "inversion"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(attribute(text, names[i]),
                c[i + 1] < 0 ? "absent" : std::to_string(c[i + 1]))
          << "code " << c[0] << " " << names[i];
    }
  }
}

TEST(SatellitesXml, SatOpening) {
  struct Case {
    const char* name;
    int32_t position;
    const char* text;
  };
  const Case cases[] = {
      {"Astra 3B", 235,
       "\t<sat name=\"Astra 3B\" position=\"235\" flags=\"0\">\n"},
      {"<\"Tom\" & 'Jerry'>", -555,
       "\t<sat name=\"&lt;&quot;Tom&quot; &amp; &apos;Jerry&apos;&gt;\" "
       "position=\"-555\" flags=\"0\">\n"},
      {nullptr, 235,
       "\t<sat name=\"Blind scan (23.5E)\" position=\"235\" flags=\"0\">\n"},
      {nullptr, -555,
       "\t<sat name=\"Blind scan (55.5W)\" position=\"-555\" flags=\"0\">\n"},
      {nullptr, -8,
       "\t<sat name=\"Blind scan (0.8W)\" position=\"-8\" flags=\"0\">\n"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(format_sat_opening(c.name, c.position).text, c.text)
        << (c.name ? c.name : "default name") << " " << c.position;
  }
  // 127 ampersands escape to 635 characters, the longest a permitted name can grow. The check on
  // the tail shows that the rest of the tag is still written after them within the 1024-character
  // buffer.
  const std::string longest(kMaxSatNameLength - 1, '&');
  const std::string opening = format_sat_opening(longest.c_str(), 0).text;
  EXPECT_TRUE(opening.ends_with("&amp;\" position=\"0\" flags=\"0\">\n"))
      << "an escaped name of the longest length fits: " << opening;
}

TEST(SatellitesXml, ParsePosition) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t tenths;
  };
  // "1800" is read as degrees, 18000 tenths, and refused, unlike "180". "360" and "360.0W" are
  // exactly a full circle and are refused as well.
  const Case cases[] = {
      {"23.5", true, 235},     {"23.5E", true, 235},   {"23.5e", true, 235},
      {"55.5W", true, -555},   {"-55.5", true, -555},  {"+19.2", true, 192},
      {"0", true, 0},          {"180", true, 1800},    {"180.0W", true, -1800},
      {"4.8E", true, 48},      {"1800", false, 0},
      // Positions beyond 180 degrees, as files hold them.
      {"180.1E", true, 1801},  {"180.1", true, 1801},  {"330W", true, -3300},
      {"359.9E", true, 3599},  {"-359.9", true, -3599}, {"360", false, 0},
      {"360.0W", false, 0},
      {"99999999999", false, 0}, {"23.55", false, 0}, {"23.", false, 0},
      {".5", false, 0},        {"", false, 0},         {"-5.5W", false, 0},
      {"23.5 E", false, 0},    {"23.5EE", false, 0},   {"east", false, 0},
  };
  for (const Case& c : cases) {
    // Starting from 7, a value no case produces, shows whether a refused text wrote to tenths.
    int32_t tenths = 7;
    EXPECT_EQ(parse_position(c.text, tenths), c.accepted) << c.text;
    EXPECT_EQ(tenths, c.accepted ? c.tenths : 7) << c.text << ": untouched when refused";
  }
}

}  // namespace
}  // namespace blindscan_export
