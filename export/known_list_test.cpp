// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/known_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace blindscan_export {
namespace {

std::string describe_all(const known_list& list) {
  std::string text;
  for (size_t i = 0; i < list.count(); ++i) {
    const carrier& c = list[i];
    text += std::string(c.vertical ? "V " : "H ") + std::to_string(c.frequency_khz) +
            " " + std::to_string(c.symbol_rate) + (c.dvb_s2 ? " S2 " : " S ") +
            modulation_name(c.modulation) + " " +
            (c.fec == kNoCode ? "-" : std::to_string(c.fec)) + "\n";
  }
  return text;
}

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

TEST(KnownList, ReadsTheSatelliteBlocksOfAChannelFile) {
  auto list = std::make_unique<known_list>();
  const known_verdict verdict = read_known(kChannels, nullptr, *list);
  ASSERT_EQ(verdict.problem, known_problem::none) << verdict.line << verdict.what;
  // FEC_7_8 is 7, FEC_2_3 is 2; AUTO is not known; DVB-T is left out; the
  // second entry at 10758 MHz is the first one again; LEFT is horizontal.
  EXPECT_EQ(describe_all(*list),
            "V 10758000 22000000 S QPSK 7\n"
            "H 11515000 27500000 S2 8PSK -\n"
            "H 12000000 30000000 S2 AUTO 2\n");
}

TEST(KnownList, ReadsTheChosenSatOfASatellitesXml) {
  struct Case {
    const char* name;
    int32_t position;
    const char* sat_name;
    const char* transponders;
  };
  const Case cases[] = {
      {"23.5E", 235, "Astra 3B & 3C (23.5E)",
       "H 11515000 27500000 S2 8PSK 11\n"  // fec_inner 9 is FEC_9_10
       "V 12000000 30000000 S2 AUTO -\n"
       "V 10758000 22000000 S QPSK 0\n"},
      {"5W", -50, "Eutelsat 5 West B",
       "H 11013000 29950000 S2 16APSK 5\n"},  // fec_inner 4 is FEC_5_6
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    const known_verdict verdict = read_known(kSatellitesXml, &c.position, *list);
    ASSERT_EQ(verdict.problem, known_problem::none) << c.name << " " << verdict.what;
    EXPECT_STREQ(list->name(), c.sat_name) << c.name;
    EXPECT_EQ(describe_all(*list), c.transponders) << c.name;
  }
}

TEST(KnownList, ANameIsKeptAsXmlText) {
  struct Case {
    const char* name;
    std::string_view text;
    bool xml_escaped;
    const char* kept;
  };
  const Case cases[] = {
      {"references", "Astra &amp; T&#xfc;rksat", true, "Astra & T\xc3\xbcrksat"},
      {"control characters", "a&#9;b\x7f", true, "a?b?"},
      {"bytes that are no UTF-8", "A\xff\xc3 B", true, "A?? B"},
      {"a surrogate", "x\xed\xa0\x80", false, "x???"},
      {"an unknown reference, kept as written", "a&nbsp;", true, "a&nbsp;"},
  };
  for (const Case& c : cases) {
    auto list = std::make_unique<known_list>();
    list->set_name(c.text, c.xml_escaped);
    EXPECT_STREQ(list->name(), c.kept) << c.name;
  }
  auto list = std::make_unique<known_list>();
  const std::string long_name(200, 'n');
  list->set_name(long_name, true);
  EXPECT_EQ(list->name(), long_name.substr(0, known_list::kMaxNameLength - 1));
}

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

TEST(KnownList, ALongListStopsAtItsCapacity) {
  std::string text;
  for (size_t i = 0; i <= known_list::kCapacity; ++i) {
    text += "[C]\nFREQUENCY = " + std::to_string(10000000 + i * 100000) +
            "\nSYMBOL_RATE = 1000000\nPOLARIZATION = HORIZONTAL\n";
  }
  auto list = std::make_unique<known_list>();
  EXPECT_EQ(read_known(text, nullptr, *list).problem, known_problem::too_many);
}

class KnownFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/known_list_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { (void)std::system(("rm -rf " + dir_).c_str()); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }
  std::string dir_;
};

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
    EXPECT_EQ(verdict.error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace blindscan_export
