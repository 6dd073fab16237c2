// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/known_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "export/satellites_xml.h"

namespace blindscan_export {
namespace {

// Gives one line per carrier, in list order, so that a whole list compares as a single string: "V
// " or "H ", the frequency in kHz, the symbol rate, " S " or " S2 ", the modulation name, then the
// FEC code, or "-" for kNoCode. For example, a vertical DVB-S carrier at 10758000 kHz and 22000000
// symbols per second, with FEC 7 and no modulation, gives "V 10758000 22000000 S AUTO 7\n".
std::string describe_all(const known_list& list) {
  std::string text;
  for (size_t i = 0; i < list.count(); ++i) {
    const carrier& c = list[i];
    // The carrier's fields are joined in a fixed order, with no padding, so the expected strings
    // in the tests below must match the spacing exactly.
    text += std::string(c.vertical ? "V " : "H ") + std::to_string(c.frequency_khz) +
            " " + std::to_string(c.symbol_rate) + (c.dvb_s2 ? " S2 " : " S ") +
            modulation_name(c.modulation) + " " +
            (c.fec == kNoCode ? "-" : std::to_string(c.fec)) + "\n";
  }
  return text;
}

// Holds five blocks: two DVB-S, two DVB-S2 (one of them LEFT circular) and one DVB-T. The last
// block lies 100 kHz from the first at the same symbol rate. Only three carriers are expected from
// it.
constexpr char kChannels[] =
    "# Astra 23.5E\n"
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 10758000\n"
    "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 7/8\n"
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 11515000\n"
    "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n\tINNER_FEC = AUTO\n"
    "\tMODULATION = PSK/8\n"
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 12000000\n"
    "\tPOLARIZATION = LEFT\n\tSYMBOL_RATE = 30000000\n\tINNER_FEC = 2/3\n"
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBT\n\tFREQUENCY = 474000000\n"
    "\tBANDWIDTH_HZ = 8000000\n"
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 10758100\n"
    "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 22000000\n";

// Holds three <sat> elements at 192, 235 and -50 tenths of a degree, so a position must be given
// to read it. The 23.5E name holds an &amp; reference. Its last transponder has no system
// attribute but gives a modulation.
constexpr char kSatellitesXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- from the receiver's own file -->\n"
    "<satellites>\n"
    "\t<sat name=\"Astra 1KR/1L/1M/1N (19.2E)\" flags=\"1\" position=\"192\">\n"
    "\t\t<transponder frequency=\"10729000\" symbol_rate=\"22000000\" "
    "polarization=\"1\" fec_inner=\"2\" system=\"0\" modulation=\"1\"/>\n"
    "\t</sat>\n"
    "\t<sat name=\"Astra 3B &amp; 3C (23.5E)\" flags=\"1\" position=\"235\">\n"
    "\t\t<transponder frequency=\"11515000\" symbol_rate=\"27500000\" "
    "polarization=\"0\" fec_inner=\"9\" system=\"1\" modulation=\"2\" rolloff=\"0\" "
    "pilot=\"2\"/>\n"
    "\t\t<transponder frequency=\"12000000\" symbol_rate=\"30000000\" "
    "polarization=\"3\" fec_inner=\"0\" system=\"1\"/>\n"
    "\t\t<transponder frequency=\"10758000\" symbol_rate=\"22000000\" "
    "polarization=\"1\" fec_inner=\"15\" modulation=\"5\"/>\n"
    "\t</sat>\n"
    "\t<sat name=\"Eutelsat 5 West B\" flags=\"0\" position=\"-50\">\n"
    "\t\t<transponder frequency=\"11013000\" symbol_rate=\"29950000\" "
    "polarization=\"2\" fec_inner=\"4\" system=\"1\" modulation=\"4\"/>\n"
    "\t</sat>\n"
    "</satellites>\n";

// No position is given: a channel file lists one satellite.
TEST(KnownList, ReadsTheSatelliteBlocksOfAChannelFile) {
  auto list = std::make_unique<known_list>();
  // read_known takes the position as a pointer, and nullptr means that none was given.
  const known_verdict verdict = read_known(kChannels, nullptr, *list);
  // On failure the message shows the line and detail from the verdict.
  ASSERT_EQ(verdict.problem, known_problem::none) << verdict.line << verdict.what;
  // FEC_7_8 is 7, FEC_2_3 is 2; AUTO is not known; DVB-T is left out; the
  // second entry at 10758 MHz is the first one again; LEFT is horizontal.
  EXPECT_EQ(describe_all(*list),
            "V 10758000 22000000 S AUTO 7\n"
            "H 11515000 27500000 S2 8PSK -\n"
            "H 12000000 30000000 S2 AUTO 2\n");
}

// Each case chooses one <sat> of kSatellitesXml by its position. The expected name shows that
// &amp; is decoded to '&'.
TEST(KnownList, ReadsTheChosenSatOfASatellitesXml) {
  struct Case {
    const char* name;
    int32_t position;
    const char* sat_name;
    const char* transponders;
  };
  // In the expected lines, polarization 0 and 2 read as H and 1 and 3 as V. Where a transponder
  // gives no FEC or no modulation, the line shows "-" or AUTO.
  const Case cases[] = {
      {"23.5E", 235, "Astra 3B & 3C (23.5E)",
       "H 11515000 27500000 S2 8PSK 11\n"  // fec_inner 9 is FEC_9_10
       "V 12000000 30000000 S2 AUTO -\n"
       "V 10758000 22000000 S 32APSK 0\n"},  // as listed, though DVB-S
      {"5W", -50, "Eutelsat 5 West B",
       "H 11013000 29950000 S2 16APSK 5\n"},  // fec_inner 4 is FEC_5_6
  };
  // A fresh list for each case: a list keeps what it has added, so one list cannot be reused
  // across reads.
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    // The list is allocated on the heap because it holds kCapacity carriers plus a
    // duplicate_filter, which may be large for the stack.
    const known_verdict verdict = read_known(kSatellitesXml, &c.position, *list);
    ASSERT_EQ(verdict.problem, known_problem::none) << c.name << " " << verdict.what;
    EXPECT_STREQ(list->name(), c.sat_name) << c.name;
    EXPECT_EQ(describe_all(*list), c.transponders) << c.name;
  }
}

// A modulation a list gives is kept, DVB-S too (turbo-coded 8PSK on North
// American satellites); one it does not give, or AUTO, is unknown, DVB-S
// too: such lists often leave it out.
// DVBv5 words count in any case, as libdvbv5 reads them.
// A list read without a position, and its carriers as describe_all gives them.
struct read_case {
  // A label for failure messages.
  const char* name;
  // Either channel-file or satellites.xml text, told apart by read_known itself.
  std::string text;
  // The list as describe_all prints it.
  const char* read;
};

// The array is taken by reference, so N is the number of cases. An ASSERT that fails returns from
// this helper only: the cases after it are skipped, and the test still fails.
template <size_t N>
void expect_read(const read_case (&cases)[N]) {
  for (const read_case& c : cases) {
    auto list = std::make_unique<known_list>();
    // No position is given, so each XML case in the callers holds a single <sat>.
    const known_verdict verdict = read_known(c.text, nullptr, *list);
    ASSERT_EQ(verdict.problem, known_problem::none) << c.name << ": " << verdict.what;
    EXPECT_EQ(describe_all(*list), c.read) << c.name;
  }
}

TEST(KnownList, KeepsTheModulationTheListGives) {
  // Gives a channel block with fixed frequency, RIGHT polarisation (so V) and symbol rate,
  // followed by the keys under test. Each key ends with its own newline.
  const auto block = [](const std::string& keys) {
    return "[CHANNEL]\nFREQUENCY = 11715000\nPOLARIZATION = RIGHT\nSYMBOL_RATE = 21500000\n" +
           keys;
  };
  // Gives a one-<sat> satellites.xml in single-quoted attributes at -1190, with polarization 3
  // (V). The attributes under test go into the transponder.
  const auto sat = [](const std::string& attributes) {
    return "<satellites><sat position='-1190'><transponder frequency='11715000' "
           "symbol_rate='21500000' polarization='3' " + attributes + "/></sat></satellites>";
  };
  // The pairs show DVB-S and DVB-S2 both keeping a given modulation and both reading an absent or
  // AUTO one as AUTO, in either format. Words in any case and numbers with a '+' read the same.
  const read_case cases[] = {
      {"DVB-S 8PSK", block("DELIVERY_SYSTEM = DVBS\nINNER_FEC = 2/3\nMODULATION = PSK/8\n"),
       "V 11715000 21500000 S 8PSK 2\n"},
      {"DVB-S without a modulation", block("DELIVERY_SYSTEM = DVBS\n"),
       "V 11715000 21500000 S AUTO -\n"},
      {"DVB-S AUTO", block("DELIVERY_SYSTEM = DVBS\nMODULATION = AUTO\n"),
       "V 11715000 21500000 S AUTO -\n"},
      {"DVB-S2 without a modulation", block("DELIVERY_SYSTEM = DVBS2\n"),
       "V 11715000 21500000 S2 AUTO -\n"},
      {"words in lower case",
       "[channel]\ndelivery_system = dvbs2\nfrequency = 11715000\npolarization = right\n"
       "symbol_rate = 21500000\ninner_fec = 3/4\nmodulation = apsk/16\n",
       "V 11715000 21500000 S2 16APSK 3\n"},
      {"words in mixed case",
       "[CHANNEL]\nDelivery_System = DvbS\nFrequency = 11715000\nPolarization = Horizontal\n"
       "Symbol_Rate = 21500000\nInner_Fec = Auto\nModulation = Psk/8\n",
       "H 11715000 21500000 S 8PSK -\n"},
      {"satellites.xml DVB-S 8PSK", sat("fec_inner='2' system='0' modulation='2'"),
       "V 11715000 21500000 S 8PSK 2\n"},
      {"satellites.xml DVB-S without a modulation", sat("system='0'"),
       "V 11715000 21500000 S AUTO -\n"},
      {"satellites.xml DVB-S AUTO", sat("modulation='0'"), "V 11715000 21500000 S AUTO -\n"},
      {"satellites.xml numbers with a '+'", sat("fec_inner='+2' system='+0' modulation='+2'"),
       "V 11715000 21500000 S 8PSK 2\n"},
      {"satellites.xml DVB-S2 AUTO", sat("system='1' modulation='0'"),
       "V 11715000 21500000 S2 AUTO -\n"},
  };
  // A single call runs every case.
  expect_read(cases);
}

// A list's carriers are one only when they overlap and their symbol rates
// agree, as for the report lines: real lists hold distinct carriers that
// overlap with other rates (Eutelsat 16A, EchoStar 14's spot beams).
TEST(KnownList, KeepsOverlappingCarriersOfOtherSymbolRates) {
  // The section header "[C]" is not "[CHANNEL]" and is still read. Each block gives DVB-S2 with no
  // modulation or FEC, so every expected line ends "S2 AUTO -".
  const auto block = [](int32_t khz, int32_t rate) {
    return "[C]\nDELIVERY_SYSTEM = DVBS2\nPOLARIZATION = HORIZONTAL\nFREQUENCY = " +
           std::to_string(khz) + "\nSYMBOL_RATE = " + std::to_string(rate) + "\n";
  };
  // The first case is two carriers 2 MHz apart at different rates, and both are kept. The second
  // lists one frequency at two rates, with the second rate twice, and gives two carriers. The
  // third is 500 kHz and 70 kS/s apart, and reads as one carrier, the first listed.
  const read_case cases[] = {
      {"11,041 MHz at 4,167 beside 11,043 at 7,120",
       block(11041000, 4167000) + block(11043000, 7120000),
       "H 11041000 4167000 S2 AUTO -\nH 11043000 7120000 S2 AUTO -\n"},
      {"one frequency at 20,000 and 21,500 kS/s",
       block(12224000, 20000000) + block(12224000, 21500000) + block(12224000, 21500000),
       "H 12224000 20000000 S2 AUTO -\nH 12224000 21500000 S2 AUTO -\n"},
      {"one carrier listed twice, rates 1 % apart",
       block(11043000, 7120000) + block(11043500, 7190000), "H 11043000 7120000 S2 AUTO -\n"},
  };
  // The third case needs the second entry dropped, which shows the duplicate rule tolerates small
  // rate differences.
  expect_read(cases);
}

// The changes and the picture name a known carrier alike, with what the
// list gives and AUTO for what it does not.
TEST(KnownList, OneNameForAKnownCarriersSignal) {
  // The carrier fields are in declaration order: vertical, frequency, symbol rate, dvb_s2,
  // modulation, fec.
  struct Case {
    carrier c;
    const char* named;
  };
  // The third case gives kNoCode and modulation_kind::unknown, which name as FEC_AUTO and AUTO.
  const Case cases[] = {
      {{false, 11715000, 21500000, false, modulation_kind::psk8, 2}, "DVB-S 8PSK FEC_2_3"},
      {{false, 11000000, 27500000, true, modulation_kind::apsk16, 3}, "DVB-S2 16APSK FEC_3_4"},
      {{true, 11000000, 27500000, true, modulation_kind::unknown, kNoCode},
       "DVB-S2 AUTO FEC_AUTO"},
  };
  for (const Case& c : cases) {
    // 64 bytes is enough for the longest expected name plus its terminator.
    char text[64];
    blindscan::text_builder builder(text);
    // The EXPECT_STREQ that follows reads the text as a C string, so append_signal is expected to
    // leave it terminated.
    append_signal(builder, c.c);
    EXPECT_STREQ(text, c.named);
  }
}

// A byte-order mark does not make a satellites.xml a DVBv5 file: the kind
// is told after it, and each reader judges it (libdvbv5 refuses a DVBv5
// file that starts with one).
TEST(KnownList, TellsTheKindsApartAfterAByteOrderMark) {
  struct Case {
    const char* name;
    std::string text;
    known_problem problem;
    const char* what;
  };
  // The UTF-8 byte-order mark, put before each text.
  const std::string mark = "\xef\xbb\xbf";
  // 39 is the length of the XML declaration line with its newline, so undeclared begins at the
  // comment line of kSatellitesXml.
  const std::string undeclared = std::string(kSatellitesXml).substr(39);
  const int32_t position = 235;
  // The DVBv5 case is refused for the mark itself, and the UTF-16 case for its encoding, each with
  // its own detail.
  const Case cases[] = {
      {"satellites.xml", mark + kSatellitesXml, known_problem::none, ""},
      {"satellites.xml without a declaration, after white space", mark + "\n " + undeclared,
       known_problem::none, ""},
      {"DVBv5", mark + kChannels, known_problem::malformed,
       "a byte-order mark, which no DVBv5 channel file starts with"},
      {"satellites.xml in UTF-16", std::string("\xff\xfe<\0?\0", 6) + "x",
       known_problem::malformed,
       "UTF-16 (its byte-order mark), which is not read: only UTF-8, "
       "ISO-8859-1 and US-ASCII are"},
  };
  // The detail is compared for every case, and an empty what is expected where the read succeeds.
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    const known_verdict verdict = read_known(c.text, &position, *list);
    EXPECT_EQ(verdict.problem, c.problem) << c.name << ": " << verdict.what;
    EXPECT_STREQ(verdict.what, c.what) << c.name;
    if (c.problem == known_problem::none) {
      EXPECT_EQ(list->count(), 3u) << c.name;
    }
  }
}

// The export's own --format satellites-xml output, a <sat> element alone,
// is a known list, with or without a position; a <sat> within it, or
// deeper than a receiver's file holds them, is none.
TEST(KnownList, ReadsTheExportsOwnSat) {
  // The transponder is built as the export would find it, with FEC 2 and is_8psk set; it should
  // read back as "S 8PSK 2".
  found_transponder t;
  t.vertical = true;
  t.frequency_khz = 11715000;
  t.symbol_rate = 21500000;
  t.fec = 2;
  t.is_8psk = true;
  // The export's own output is assembled from the satellites_xml formatters, so this test follows
  // any change to them.
  const std::string own = std::string(format_sat_opening("Anik F3", -1190).text) +
                          format_xml_transponder(t).text + kSatClosing;
  struct Case {
    const char* name;
    std::string text;
    bool has_position;
    int32_t position;
    known_problem problem;
  };
  // The first four cases read the lone <sat>, with or without a position. The last two put a <sat>
  // deeper than the root's children and find none at the position.
  const Case cases[] = {
      {"as written, with its position", own, true, -1190, known_problem::none},
      {"as written, without a position", own, false, 0, known_problem::none},
      {"with a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + own, true,
       -1190, known_problem::none},
      {"at another position", own, true, 235, known_problem::no_satellite_at_position},
      {"a <sat> within the <sat>",
       "<sat position='235'><sat position='-1190'><transponder frequency='1' "
       "symbol_rate='2' polarization='0'/></sat></sat>",
       true, -1190, known_problem::no_satellite_at_position},
      {"a <sat> two levels down",
       "<satellites><group><sat position='-1190'><transponder frequency='1' "
       "symbol_rate='2' polarization='0'/></sat></group></satellites>",
       true, -1190, known_problem::no_satellite_at_position},
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    // has_position picks between passing the case's position and passing none.
    const known_verdict verdict =
        read_known(c.text, c.has_position ? &c.position : nullptr, *list);
    EXPECT_EQ(verdict.problem, c.problem) << c.name << ": " << verdict.what;
    // Refused cases leave the list unchecked.
    if (c.problem != known_problem::none) continue;
    EXPECT_STREQ(list->name(), "Anik F3") << c.name;
    EXPECT_EQ(describe_all(*list), "V 11715000 21500000 S 8PSK 2\n") << c.name;
  }
}

// Any position a file holds can be chosen, in either form a place has: a
// position and that less a full circle are the same place.
TEST(KnownList, ChoosesAnyPositionAFileHolds) {
  // A held value is the position attribute in tenths of a degree. A given value is --position text
  // as parse_position reads it. chosen says whether they name the same place.
  struct Case {
    const char* held;   // the <sat>'s position attribute
    const char* given;  // --position
    bool chosen;
  };
  // Worked example: held 1801 (180.1E) less 3600 is -1799, which is 179.9W, so both are chosen.
  // Held -300 is 30W, which is 3300 (330E). "180.0E" and "30E" differ from 1801 and -300, so they
  // are not chosen.
  const Case cases[] = {
      {"1801", "180.1E", true},  {"1801", "179.9W", true}, {"-1799", "180.1E", true},
      {"-300", "30W", true},     {"-300", "330E", true},   {"3300", "30.0W", true},
      {"0", "0", true},          {"1800", "180W", true},   {"3599", "0.1W", true},
      {"1801", "180.0E", false}, {"-300", "30E", false},   {"235", "23.6E", false},
      // An attribute is text: a '+' or leading zeros still give the number.
      {"+1801", "180.1E", true}, {"01801", "180.1E", true}, {"+0", "0", true},
      {"-0", "0", true},
  };
  for (const Case& c : cases) {
    int32_t position = 0;
    // parse_position is expected to accept every given form. An ASSERT ends the test on the first
    // one it does not accept.
    ASSERT_TRUE(parse_position(c.given, position)) << c.given;
    const std::string text = std::string("<satellites><sat name='S' position='") + c.held +
                             "'><transponder frequency='11000000' symbol_rate='27500000' "
                             "polarization='0'/></sat></satellites>";
    auto list = std::make_unique<known_list>();
    const known_verdict verdict = read_known(text, &position, *list);
    EXPECT_EQ(verdict.problem, c.chosen ? known_problem::none
                                        : known_problem::no_satellite_at_position)
        << c.held << " as " << c.given;
  }
}

// A position beyond a full circle either way names no place (5401 would be
// 180.1E twice round): such a <sat>, or one whose position is no number, is
// refused with what is wrong, at its line.
TEST(KnownList, APositionIsTenthsOfADegreeWithinAFullCircle) {
  // held is the attribute text, or null to leave the attribute out. what is the detail describe
  // gives.
  struct Case {
    const char* held;  // null: no position attribute
    const char* what;
  };
  // One detail for each kind of bad number: beyond ±3599, a fraction, a suffix, empty, a sign with
  // no digits, two signs, or leading white space.
  const char* const beyond =
      "a <sat> position that is not a whole number of tenths of a degree from -3599 to 3599";
  const Case cases[] = {
      {"5401", beyond}, {"-5399", beyond}, {"3600", beyond}, {"-3600", beyond},
      {"180.1", beyond}, {"1801E", beyond}, {"", beyond}, {"+", beyond},
      {"+-1801", beyond}, {"++1801", beyond}, {" 1801", beyond},
      {nullptr, "a <sat> without a position"},
  };
  for (const Case& c : cases) {
    const std::string position =
        c.held == nullptr ? "" : std::string(" position='") + c.held + "'";
    const std::string text = "<satellites>\n<sat name='S'" + position +
                             "><transponder frequency='11000000' symbol_rate='27500000' "
                             "polarization='0'/></sat></satellites>";
    // Each attribute is tried with no position and with 180.1E. A bad position is refused the same
    // way in both cases, rather than only when a position is compared with it.
    for (const bool given : {false, true}) {
      const int32_t chosen = 1801;
      auto list = std::make_unique<known_list>();
      const known_verdict verdict = read_known(text, given ? &chosen : nullptr, *list);
      const std::string name = std::string(c.held == nullptr ? "none" : c.held) +
                               (given ? " with --position 180.1E" : "");
      EXPECT_EQ(verdict.problem, known_problem::malformed) << name;
      EXPECT_EQ(verdict.line, 2) << name;
      // describe takes the same position as the read, so that the detail can speak of it.
      EXPECT_STREQ(describe(verdict, given ? &chosen : nullptr).detail, c.what) << name;
    }
  }
}

// Several <sat> at one place (files merged): the first is taken, and the
// note says which and how many there were; the others are left alone.
TEST(KnownList, TheFirstOfSeveralSatsAtAPositionIsTakenAndNamed) {
  // Four <sat> elements. 235 and -3365 (235 - 3600) are one place, and the last, also at 235, has
  // no transponders. The element at 192 stands alone.
  const std::string text =
      "<satellites>\n"
      "<sat name='Astra 3B' position='235'><transponder frequency='11000000' "
      "symbol_rate='27500000' polarization='0'/></sat>\n"
      "<sat name='Astra 3B (2019)' position='-3365'><transponder frequency='12000000' "
      "symbol_rate='27500000' polarization='0'/></sat>\n"
      "<sat name='Astra 1' position='192'><transponder frequency='12500000' "
      "symbol_rate='27500000' polarization='0'/></sat>\n"
      "<sat name='Astra 3B (2014)' position='235'/>\n"
      "</satellites>\n";
  struct Case {
    const char* name;
    int32_t position;
    int32_t others;
    const char* note;
  };
  // -3365 is written in the note as 336.5W, the form the position was given in.
  const Case cases[] = {
      {"three at 23.5E", 235, 2,
       "the first of 3 <sat> elements at 23.5E is taken: \"Astra 3B\""},
      {"the same place written otherwise", -3365, 2,
       "the first of 3 <sat> elements at 336.5W is taken: \"Astra 3B\""},
      {"one alone", 192, 0, nullptr},
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    const known_verdict verdict = read_known(text, &c.position, *list);
    ASSERT_EQ(verdict.problem, known_problem::none) << c.name;
    EXPECT_EQ(verdict.others_at_position, c.others) << c.name;
    // Only the first <sat>'s transponder is read, so the list holds one carrier. The transponders
    // of the others at the place are not merged in.
    EXPECT_EQ(list->count(), 1u) << c.name;
    if (c.note != nullptr) {
      // describe_choice takes the position value itself, not a pointer, because a note only arises
      // when a position was given.
      EXPECT_STREQ(describe_choice(verdict, *list, c.position).detail, c.note) << c.name;
    }
  }
}

TEST(KnownList, ANameIsKeptAsXmlText) {
  struct Case {
    const char* name;
    std::string_view text;
    bool xml_escaped;
    const char* kept;
  };
  // Numeric references are decoded to UTF-8, and control characters become '?'. Each byte that is
  // not valid UTF-8 becomes a '?' of its own. A reference that is not known, such as &nbsp;, is
  // kept as written. With xml_escaped false, references are not looked for.
  const Case cases[] = {
      {"references", "Astra &amp; T&#xfc;rksat", true, "Astra & T\xc3\xbcrksat"},
      {"control characters", "a&#9;b\x7f", true, "a?b?"},
      {"bytes that are no UTF-8", "A\xff\xc3 B", true, "A?? B"},
      {"a surrogate", "x\xed\xa0\x80", false, "x???"},
      {"the 8-bit CSI, a C1 control", "a&#x9b;31m", true, "a?31m"},
      {"the last C1 control and the first character after", "\xc2\x9f\xc2\xa0", false,
       "?\xc2\xa0"},
      {"an unknown reference, kept as written", "a&nbsp;", true, "a&nbsp;"},
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    list->set_name(c.text, c.xml_escaped);
    EXPECT_STREQ(list->name(), c.kept) << c.name;
  }
  // 200 bytes exceeds kMaxNameLength, so the name is cut to 127 characters, leaving room for the
  // terminator.
  auto list = std::make_unique<known_list>();
  const std::string long_name(200, 'n');
  list->set_name(long_name, true);
  EXPECT_EQ(list->name(), long_name.substr(0, known_list::kMaxNameLength - 1));
}

// line is the line the verdict names, or 0 where a problem belongs to no line. The detail is
// checked only for being non-empty.
TEST(KnownList, RefusesListsItCannotUse) {
  struct Case {
    const char* name;
    std::string text;
    bool has_position;
    int32_t position;
    known_problem problem;
    int line;
  };
  const Case cases[] = {
      {"empty", "", false, 0, known_problem::no_transponder, 0},
      {"comments only", "# nothing\n", false, 0, known_problem::no_transponder, 0},
      {"terrestrial only",
       "[C]\nDELIVERY_SYSTEM = DVBT\nFREQUENCY = 474000000\n", false, 0,
       known_problem::no_transponder, 0},
      {"no frequency", "[C]\nSYMBOL_RATE = 27500000\nPOLARIZATION = VERTICAL\n",
       false, 0, known_problem::malformed, 1},
      {"no polarisation", "\n[C]\nFREQUENCY = 1\nSYMBOL_RATE = 2\n", false, 0,
       known_problem::malformed, 2},
      {"a frequency that is not a number",
       "[C]\nFREQUENCY = 11.5GHz\n", false, 0, known_problem::malformed, 2},
      {"a frequency beyond 32 bits",
       "[C]\nFREQUENCY = 4294967296\n", false, 0, known_problem::malformed, 2},
      {"a circular-less polarisation", "[C]\nPOLARIZATION = OFF\n", false, 0,
       known_problem::malformed, 2},
      {"not a channel file", "frequency 11000\n", false, 0,
       known_problem::malformed, 1},
      {"several sats, no position", kSatellitesXml, false, 0,
       known_problem::several_satellites, 0},
      {"no sat at the position", kSatellitesXml, true, 130,
       known_problem::no_satellite_at_position, 0},
      {"malformed XML", "<satellites>\n<sat position='1'>\n</satellites>", true, 1,
       known_problem::malformed, 3},
      {"a sat without a position", "<s>\n<sat name='x'/></s>", false, 0,
       known_problem::malformed, 2},
      {"a transponder without a symbol rate",
       "<s><sat position='1'>\n<transponder frequency='1' polarization='0'/>"
       "</sat></s>",
       false, 0, known_problem::malformed, 2},
      {"a polarisation beyond 3",
       "<s><sat position='1'><transponder frequency='1' symbol_rate='2' "
       "polarization='4'/></sat></s>",
       false, 0, known_problem::malformed, 1},
      {"a sat without transponders", "<s><sat position='1'/></s>", false, 0,
       known_problem::no_transponder, 0},
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    const known_verdict verdict =
        read_known(c.text, c.has_position ? &c.position : nullptr, *list);
    EXPECT_EQ(verdict.problem, c.problem) << c.name;
    EXPECT_EQ(verdict.line, c.line) << c.name;
    EXPECT_STRNE(describe(verdict, c.has_position ? &c.position : nullptr).detail, "")
        << c.name;
  }
}

// The loop runs kCapacity + 1 times, one block beyond the list's capacity. The blocks are 100 kHz
// apart at the same symbol rate.
TEST(KnownList, ALongListStopsAtItsCapacity) {
  std::string text;
  for (size_t i = 0; i <= known_list::kCapacity; ++i) {
    text += "[C]\nFREQUENCY = " + std::to_string(10000000 + i * 100000) +
            "\nSYMBOL_RATE = 1000000\nPOLARIZATION = HORIZONTAL\n";
  }
  auto list = std::make_unique<known_list>();
  // The read fails as too_many rather than keeping the first kCapacity carriers.
  EXPECT_EQ(read_known(text, nullptr, *list).problem, known_problem::too_many);
}

// Each test gets its own directory from mkdtemp, which replaces the XXXXXX in place, so pattern
// must be a writable array. TearDown removes the directory with everything written into it.
class KnownFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/known_list_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { (void)std::system(("rm -rf " + dir_).c_str()); }
  // Writes the text as given, in binary length, so NUL bytes are kept, and returns the path for
  // load_known.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }
  std::string dir_;
};

// The channel file names the list by its file name. The XML file names it by the chosen <sat>, not
// by "satellites.xml".
TEST_F(KnownFile, NamesTheListByTheFileOrItsSat) {
  auto list = std::make_unique<known_list>();
  EXPECT_EQ(load_known(write("Astra-23.5E", kChannels).c_str(), nullptr, *list).problem,
            known_problem::none);
  EXPECT_STREQ(list->name(), "Astra-23.5E");
  auto xml = std::make_unique<known_list>();
  const int32_t position = -50;
  EXPECT_EQ(load_known(write("satellites.xml", kSatellitesXml).c_str(), &position, *xml)
                .problem,
            known_problem::none);
  EXPECT_STREQ(xml->name(), "Eutelsat 5 West B");
}

TEST_F(KnownFile, RefusesWhatIsNoListFile) {
  struct Case {
    const char* name;
    std::string path;
    known_problem problem;
    int error;
  };
  // A missing path and a directory give cannot_read with their errno. /dev/zero never ends, so
  // reading stops at kMaxKnownFileSize with too_large. /dev/null reads as empty text, which has no
  // transponder.
  const Case cases[] = {
      {"missing", dir_ + "/missing", known_problem::cannot_read, ENOENT},
      {"a directory", dir_, known_problem::cannot_read, EISDIR},
      {"an endless file", "/dev/zero", known_problem::too_large, 0},
      {"an empty file", "/dev/null", known_problem::no_transponder, 0},
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    const known_verdict verdict = load_known(c.path.c_str(), nullptr, *list);
    EXPECT_EQ(verdict.problem, c.problem) << c.name;
    // error stays 0 for the problems that are not a failed read.
    EXPECT_EQ(verdict.error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace blindscan_export
