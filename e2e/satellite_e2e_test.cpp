// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The real tool against the simulated driver sweeping over published
// satellite transponder lists (Debian's dtv-scan-tables).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/end_to_end.h"
#include "e2e/scan_run.h"
#include "driver/bs_files.h"
#include "report/report_line.h"
#include "sim/channel_file.h"

namespace blindscan_e2e {
namespace {

const std::string kTables = "/usr/share/dvb/dvb-s/";

// What a report line says of a transponder, as far as a channel file says it
// too.
struct transponder {
  std::string polarisation;
  int64_t khz = 0;
  int64_t symbol_rate = 0;  // rounded down to 1,000
  std::string system, fec, modulation;
  auto operator<=>(const transponder&) const = default;
};

std::ostream& operator<<(std::ostream& out, const transponder& t) {
  return out << t.polarisation << ' ' << t.khz << ' ' << t.symbol_rate << ' '
             << t.system << ' ' << t.fec << ' ' << t.modulation;
}

transponder from_line(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream words(line);
  for (std::string field; std::getline(words, field, ' ');) fields.push_back(field);
  transponder t;
  if (fields.size() < 10) return t;
  t.polarisation = fields[1];
  t.khz = std::stoll(fields[2]);
  t.symbol_rate = std::stoll(fields[3]);
  t.system = fields[4];
  t.fec = fields[7];
  t.modulation = fields[8];
  return t;
}

bool tool_names_fec(const std::string& name) {
  for (int32_t code = 0; *blindscan::fec_name(code) != '\0'; ++code) {
    if (name == blindscan::fec_name(code)) return true;
  }
  return false;
}

// The entries of a channel file that a result can express, as the driver
// serves them (the values a list leaves out as AUTO, a missing modulation as
// QPSK, circular polarisation as the LNB's linear setting), within the radio
// frequencies [low_khz, high_khz] and symbol rates of 2 to 45 Msym/s; an
// entry at the frequency and polarisation of an earlier one is the same
// transponder.
std::vector<blindscan_sim::channel> expressible_channels(
    const std::vector<blindscan_sim::channel>& channels, int64_t low_khz, int64_t high_khz) {
  std::vector<blindscan_sim::channel> list;
  std::set<std::pair<std::string, int64_t>> seen;
  for (blindscan_sim::channel c : channels) {
    const std::string& p = c.polarization;
    c.polarization = p == "HORIZONTAL" || p == "LEFT"  ? "HORIZONTAL"
                     : p == "VERTICAL" || p == "RIGHT" ? "VERTICAL"
                                                       : "";
    for (std::string* value : {&c.inner_fec, &c.inversion, &c.pilot, &c.rolloff}) {
      if (value->empty()) *value = "AUTO";
    }
    if (c.modulation.empty()) c.modulation = "QPSK";
    std::string fec = "FEC_" + c.inner_fec;
    std::replace(fec.begin(), fec.end(), '/', '_');
    const bool codes_named =
        (c.rolloff == "AUTO" || c.rolloff == "35" || c.rolloff == "20" || c.rolloff == "25") &&
        (c.inversion == "AUTO" || c.inversion == "ON" || c.inversion == "OFF") &&
        (c.pilot == "AUTO" || c.pilot == "ON" || c.pilot == "OFF");
    if (c.polarization.empty() ||
        (c.delivery_system != "DVBS" && c.delivery_system != "DVBS2") ||
        (c.modulation != "QPSK" && c.modulation != "PSK/8") || !tool_names_fec(fec) ||
        !codes_named || c.frequency_khz < low_khz || c.frequency_khz > high_khz ||
        c.symbol_rate < 2000000 || c.symbol_rate > 45000000) {
      continue;
    }
    c.symbol_rate = c.symbol_rate / 1000 * 1000;
    if (seen.insert({c.polarization, c.frequency_khz}).second) list.push_back(c);
  }
  return list;
}

// The same as the tool would print them.
std::vector<transponder> expressible(const std::vector<blindscan_sim::channel>& channels,
                                     int64_t low_khz, int64_t high_khz) {
  std::vector<transponder> list;
  for (const blindscan_sim::channel& c : expressible_channels(channels, low_khz, high_khz)) {
    transponder t;
    t.polarisation = c.polarization;
    t.khz = c.frequency_khz;
    t.symbol_rate = c.symbol_rate;
    t.system = c.delivery_system == "DVBS" ? "DVB-S" : "DVB-S2";
    t.fec = "FEC_" + c.inner_fec;
    std::replace(t.fec.begin(), t.fec.end(), '/', '_');
    t.modulation = c.modulation == "QPSK" ? "QPSK" : "8PSK";
    list.push_back(t);
  }
  return list;
}

// The values of a channel file entry that an export carries, one text.
std::string exported_values(const blindscan_sim::channel& c) {
  return c.delivery_system + " " + std::to_string(c.frequency_khz) + " " + c.polarization +
         " " + std::to_string(c.symbol_rate) + " " + c.inner_fec + " " + c.modulation + " " +
         c.inversion + " " + c.pilot + " " + c.rolloff;
}

std::vector<blindscan_sim::channel> read_satellite(const std::string& name) {
  std::ifstream in(kTables + name);
  std::ostringstream text;
  text << in.rdbuf();
  blindscan_sim::scenario_error error;
  auto channels = blindscan_sim::parse_channel_file(text.str(), error);
  EXPECT_TRUE(channels.has_value()) << name << ":" << error.line << ": " << error.message;
  return channels.value_or(std::vector<blindscan_sim::channel>{});
}

struct lnb_setting {
  const char* lnb;           // --lnb
  const char* polarisation;  // --polarisation
  int64_t oscillator_khz;    // negative: the tuner frequency falls as the RF rises
  std::vector<std::string> flags;  // positions 5 to 9 of the command line
};

// Tuner frequency of `khz` through the LNB.
int64_t tuner_khz(const lnb_setting& s, int64_t khz) {
  return s.oscillator_khz < 0 ? -s.oscillator_khz - khz : khz - s.oscillator_khz;
}

const lnb_setting kKuLowH = {"ku-low", "horizontal", 9750000, {"0", "0", "0"}};
const lnb_setting kKuLowV = {"ku-low", "vertical", 9750000, {"1", "0", "0"}};
const lnb_setting kKuHighH = {"ku-high", "horizontal", 10600000, {"0", "1", "0"}};
const lnb_setting kKuHighV = {"ku-high", "vertical", 10600000, {"1", "1", "0"}};
const lnb_setting kCBandH = {"c-band", "horizontal", -5150000, {"0", "0", "0", "0", "1"}};
const lnb_setting kCBandV = {"c-band", "vertical", -5150000, {"1", "0", "0", "0", "1"}};

scan_run sweep(const std::string& satellite, const lnb_setting& s,
               const std::vector<std::string>& bounds,
               const std::vector<std::string>& extra_options = {}) {
  std::vector<std::string> args = bounds;
  args.insert(args.end(), s.flags.begin(), s.flags.end());
  std::vector<std::string> options = {"--satellite", kTables + satellite, "--lnb",
                                      s.lnb, "--polarisation", s.polarisation, "--exact"};
  options.insert(options.end(), extra_options.begin(), extra_options.end());
  return run_scan("", args, {}, options);
}

const std::vector<std::string> kWholeRange = {"950", "2150", "2", "45"};

class RealSatellite : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::ifstream(kTables + "Astra-23.5E")) return;
    if (running_in_ci()) FAIL() << kTables << " is missing (package dtv-scan-tables)";
    GTEST_SKIP() << kTables << " is missing (package dtv-scan-tables)";
  }

  // The transponders of a run's lines, checking that they arrive in
  // ascending order of tuner frequency and that each lies within the
  // tuner's range through the LNB.
  static std::vector<transponder> found(const scan_run& run, const lnb_setting& s) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<transponder> list;
    for (const std::string& line : run.texts()) {
      const transponder t = from_line(line);
      const int64_t tuner = tuner_khz(s, t.khz);
      EXPECT_TRUE(tuner >= 950000 && tuner <= 2150000) << s.lnb << ": " << line;
      if (!list.empty()) {
        EXPECT_LT(tuner_khz(s, list.back().khz), tuner) << s.lnb << ": " << line;
      }
      list.push_back(t);
    }
    return list;
  }
};

struct band_case {
  const char* satellite;
  int64_t low_khz, high_khz;  // what the band's scans cover together
  std::vector<lnb_setting> scans;
};

void PrintTo(const band_case& c, std::ostream* out) { *out << c.satellite; }

class EveryBand : public RealSatellite,
                  public ::testing::WithParamInterface<band_case> {};

// All scans of a band, run at once, find together exactly the expressible
// entries of the list in the band; their lines, exported to a DVBv5 channel
// file, give back each of those entries once, value for value, although the
// overlapping Ku low and high band scans both find the transponders between
// 11.55 and 11.90 GHz.
TEST_P(EveryBand, FindsExactlyTheExpressibleEntriesAndExportsThemOnce) {
  const band_case& c = GetParam();
  std::vector<std::future<scan_run>> runs;
  for (const lnb_setting& s : c.scans) {
    runs.push_back(std::async(std::launch::async, [&c, &s] {
      return sweep(c.satellite, s, kWholeRange);
    }));
  }
  std::set<transponder> union_of_scans;
  std::string all_lines;
  for (size_t i = 0; i < runs.size(); ++i) {
    const scan_run run = runs[i].get();
    const std::vector<transponder> scan = found(run, c.scans[i]);
    std::cout << c.satellite << " " << c.scans[i].lnb << " " << c.scans[i].polarisation
              << ": " << scan.size() << " transponders\n";
    union_of_scans.insert(scan.begin(), scan.end());
    for (const std::string& line : run.texts()) all_lines += line;
  }
  const std::vector<blindscan_sim::channel> channels = read_satellite(c.satellite);
  const std::vector<transponder> list = expressible(channels, c.low_khz, c.high_khz);
  EXPECT_GT(list.size(), 10u);
  EXPECT_EQ(union_of_scans, std::set<transponder>(list.begin(), list.end()));

  char lines_path[] = "/tmp/blindscan-e2e-lines.XXXXXX";
  close(mkstemp(lines_path));
  std::ofstream(lines_path) << all_lines;
  std::vector<std::string> command = export_command();
  command.emplace_back(lines_path);
  const command_output exported = run_command(command);
  std::remove(lines_path);
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  std::string channel_file;
  for (const timed_line& line : exported.lines) channel_file += line.text;
  blindscan_sim::scenario_error error;
  const auto exported_channels = blindscan_sim::parse_channel_file(channel_file, error);
  ASSERT_TRUE(exported_channels.has_value()) << error.line << ": " << error.message;
  std::multiset<std::string> expected, got;
  for (const auto& entry : expressible_channels(channels, c.low_khz, c.high_khz)) {
    expected.insert(exported_values(entry));
  }
  for (const auto& entry : *exported_channels) got.insert(exported_values(entry));
  EXPECT_EQ(got, expected);

  // The same lines as satellites.xml, read by xmllint: every code the
  // receivers' front end has, FEC 6/7 as 10 and roll-off AUTO as 3 among
  // them; the attribute left out only for FEC 2/5.
  if (run_command({"sh", "-c", "command -v xmllint"}).status != 0) return;
  char xml_path[] = "/tmp/blindscan-e2e-xml.XXXXXX";
  close(mkstemp(xml_path));
  std::ofstream(xml_path) << all_lines;
  command = export_command();
  for (const char* word : {"--format", "satellites-xml", "--position", "1.0E"}) {
    command.emplace_back(word);
  }
  command.emplace_back(xml_path);
  std::string xml;
  for (const timed_line& line : run_command(command).lines) xml += line.text;
  std::ofstream(xml_path) << xml;
  const auto count = [&xml_path](const std::string& predicate) {
    std::string value;
    for (const timed_line& line :
         run_command({"xmllint", "--xpath", "count(//transponder" + predicate + ")", xml_path})
             .lines) {
      value += line.text;
    }
    return value.empty() ? -1 : std::stoi(value);
  };
  // Each exported transponder's FEC and roll-off, as its DVBv5 entry says.
  const std::map<std::string, std::string> fec_codes = {
      {"NONE", "15"}, {"1/2", "1"}, {"2/3", "2"}, {"3/4", "3"}, {"4/5", "8"},
      {"5/6", "4"},   {"6/7", "10"}, {"7/8", "5"}, {"8/9", "6"}, {"AUTO", "0"},
      {"3/5", "7"},   {"9/10", "9"}};
  const std::map<std::string, std::string> rolloff_codes = {
      {"35", "0"}, {"25", "1"}, {"20", "2"}, {"AUTO", "3"}};
  std::map<std::string, int> fec_count, rolloff_count;
  for (const auto& entry : *exported_channels) {
    ++fec_count[fec_codes.count(entry.inner_fec) != 0 ? fec_codes.at(entry.inner_fec) : ""];
    ++rolloff_count[rolloff_codes.at(entry.rolloff.empty() ? "AUTO" : entry.rolloff)];
  }
  EXPECT_EQ(count(""), static_cast<int>(exported_channels->size()));
  for (const auto& [code, n] : fec_count) {
    EXPECT_EQ(count(code.empty() ? "[not(@fec_inner)]" : "[@fec_inner='" + code + "']"), n)
        << "fec_inner " << code;
  }
  for (const auto& [code, n] : rolloff_count) {
    EXPECT_EQ(count("[@rolloff='" + code + "']"), n) << "rolloff " << code;
  }
  EXPECT_GT(rolloff_count["3"], 0) << "a list without roll-off AUTO proves nothing here";
  std::remove(xml_path);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, EveryBand,
    ::testing::Values(
        // Ku low band: 10.70-11.90 GHz; high band: 11.55-12.75 GHz.
        band_case{"Astra-23.5E", 10700000, 12750000, {kKuLowH, kKuLowV, kKuHighH, kKuHighV}},
        // C band: 3.00-4.20 GHz; it holds a transponder at exactly 2 Msym/s.
        band_case{"Intelsat34_C-55.5W", 3000000, 4200000, {kCBandH, kCBandV}}),
    [](const auto& param_info) {
      std::string name = param_info.param.satellite;
      std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
      return name;
    });

// --print-sweep gives the results that the driver serves, in its order: the
// lists that the emulated receivers' driver module is loaded with.
TEST_F(RealSatellite, PrintedSweepIsWhatTheDriverServes) {
  const scan_run scan = sweep("Astra-23.5E", kKuLowH, kWholeRange);
  const command_output printed =
      run_command({sim_binary(), "--satellite", kTables + "Astra-23.5E", "--lnb", "ku-low",
                   "--polarisation", "horizontal", "--exact", "--print-sweep"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::vector<std::string> lines;
  blindscan::scan_settings settings;  // horizontal, Ku low band
  for (const timed_line& result : printed.lines) {
    blindscan::bs_result r;
    ASSERT_EQ(blindscan::parse_bs_result(result.text.c_str(), r), blindscan::kResultFields)
        << result.text;
    lines.push_back(blindscan::format_report_line(settings, r).text);
  }
  EXPECT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines, scan.texts());
}

TEST_F(RealSatellite, NarrowBoundsSelectExactlyWhatLiesInside) {
  const std::vector<transponder> list =
      expressible(read_satellite("Astra-23.5E"), 10700000, 11900000);
  struct Case {
    const char* name;
    std::vector<std::string> bounds;
    int64_t low_khz, high_khz, low_rate, high_rate;  // radio frequency, symbol/s
  };
  const Case cases[] = {
      {"100 MHz window", {"1100", "1200", "2", "45"}, 10850000, 10950000, 2000000, 45000000},
      {"window given high to low", {"1900", "1800", "45", "2"}, 11550000, 11650000, 2000000,
       45000000},
      {"20-30 Msym/s", {"950", "2150", "20", "30"}, 10700000, 11900000, 20000000, 30000000},
  };
  for (const Case& c : cases) {
    std::vector<transponder> expected;
    for (const transponder& t : list) {
      if (t.polarisation == "HORIZONTAL" && t.khz >= c.low_khz && t.khz <= c.high_khz &&
          t.symbol_rate >= c.low_rate && t.symbol_rate <= c.high_rate) {
        expected.push_back(t);
      }
    }
    std::sort(expected.begin(), expected.end(),
              [](const transponder& a, const transponder& b) { return a.khz < b.khz; });
    EXPECT_FALSE(expected.empty()) << c.name;
    const std::vector<transponder> scan = found(sweep("Astra-23.5E", kKuLowH, c.bounds), kKuLowH);
    EXPECT_EQ(scan, expected) << c.name;
  }
}

TEST_F(RealSatellite, APaceFasterThanThePollsLosesSomeButInventsNone) {
  const std::vector<transponder> list =
      expressible(read_satellite("Intelsat34_C-55.5W"), 3000000, 4200000);
  const std::set<transponder> in_file(list.begin(), list.end());
  size_t horizontal = 0;
  for (const transponder& t : list) horizontal += t.polarisation == "HORIZONTAL";
  const std::vector<transponder> scan =
      found(sweep("Intelsat34_C-55.5W", kCBandH, kWholeRange, {"--pace", "300"}), kCBandH);
  EXPECT_FALSE(scan.empty());
  EXPECT_LT(scan.size(), horizontal);
  for (const transponder& t : scan) EXPECT_TRUE(in_file.contains(t)) << t;
}

// By default the driver reports what a demodulator measures when it locks:
// the frequencies off by one LNB offset and each carrier's own error, no
// AUTO pilot or roll-off, DVB-S always roll-off 0.35 without pilots; the
// same for the same seed, and what --print-sweep prints.
TEST_F(RealSatellite, DefaultSweepReportsWhatALockMeasures) {
  // The report lines of the results --print-sweep gives with `options`.
  const auto printed_with = [](const std::vector<std::string>& options) {
    std::vector<std::string> argv = {sim_binary(), "--satellite", kTables + "Astra-23.5E",
                                     "--lnb", "ku-high", "--polarisation", "horizontal",
                                     "--print-sweep"};
    argv.insert(argv.end(), options.begin(), options.end());
    const command_output printed = run_command(argv);
    EXPECT_EQ(printed.status, 0) << printed.err;
    blindscan::scan_settings settings;
    settings.high_band = true;
    std::vector<std::string> lines;
    for (const timed_line& result : printed.lines) {
      blindscan::bs_result r;
      blindscan::parse_bs_result(result.text.c_str(), r);
      lines.push_back(blindscan::format_report_line(settings, r).text);
    }
    return lines;
  };
  const auto khz_of = [](const std::string& line) {
    return std::stol(line.substr(line.find(' ', 3) + 1));
  };
  const std::vector<std::string> measured = printed_with({});
  const std::vector<std::string> exact = printed_with({"--exact"});
  ASSERT_GT(measured.size(), 20u);
  EXPECT_EQ(printed_with({"--seed", "1"}), measured) << "the default seed is 1";
  EXPECT_NE(printed_with({"--seed", "2"}), measured);
  EXPECT_NE(measured, exact);
  for (const std::string& line : measured) {
    EXPECT_EQ(line.find("PILOT_AUTO"), std::string::npos) << line;
    EXPECT_EQ(line.find("ROLLOFF_AUTO"), std::string::npos) << line;
    EXPECT_EQ(line.find("FEC_AUTO"), std::string::npos) << line;
    if (line.find(" DVB-S ") != std::string::npos) {
      EXPECT_NE(line.find(" PILOT_OFF "), std::string::npos) << line;
      EXPECT_NE(line.find(" ROLLOFF_35 "), std::string::npos) << line;
    }
  }
  // One offset for all: with --lnb-offset 1500, each carrier lies within its
  // own estimate error (at most 27 kHz at 27,500 kS/s) of the listed one
  // moved by 1.5 MHz.
  for (const std::string& line : printed_with({"--lnb-offset", "1500"})) {
    long nearest = 1L << 30;
    for (const std::string& listed : exact) {
      const long shift = khz_of(line) - khz_of(listed) - 1500;
      if (std::labs(shift) < std::labs(nearest)) nearest = shift;
    }
    EXPECT_LE(std::labs(nearest), 46) << line;
  }

  // The tool prints what the driver serves, in a window of the band.
  const scan_run run = run_scan("", {"1100", "1300", "2", "45", "0", "1", "0"}, {},
                                {"--satellite", kTables + "Astra-23.5E", "--lnb", "ku-high",
                                 "--polarisation", "horizontal"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> inside;
  for (const std::string& line : measured) {
    const long at_tuner = khz_of(line) - 10600000;
    if (at_tuner >= 1100000 && at_tuner <= 1300000) inside.push_back(line);
  }
  EXPECT_FALSE(inside.empty());
  EXPECT_EQ(run.texts(), inside);
}

// An entry whose frequency does not fit 32 bits is left out before any
// arithmetic on it; the rest of the list is served.
TEST_F(RealSatellite, AFrequencyBeyond32BitsIsLeftOut) {
  char path[] = "/tmp/blindscan-e2e-channels.XXXXXX";
  close(mkstemp(path));
  std::ofstream(path) << "[LOW]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = -9223372036854775808\n"
                         "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 27500000\n"
                         "[HIGH]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 9223372036854775807\n"
                         "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 27500000\n"
                         "[REAL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 11000000\n"
                         "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 27500000\n";
  for (const char* lnb : {"ku-low", "ku-high", "c-band"}) {
    const command_output printed = run_command({sim_binary(), "--satellite", path, "--lnb", lnb,
                                              "--polarisation", "vertical", "--print-sweep"});
    EXPECT_EQ(printed.status, 0) << lnb << ": " << printed.err;
    EXPECT_EQ(printed.lines.size(), std::string(lnb) == "ku-low" ? 1u : 0u) << lnb;
    EXPECT_EQ(printed.err.find("runtime error"), std::string::npos) << lnb << ": " << printed.err;
  }
  std::remove(path);
}

TEST_F(RealSatellite, BadInputStopsBeforeTheCommand) {
  char bad_file[] = "/tmp/blindscan-e2e-channels.XXXXXX";
  close(mkstemp(bad_file));
  std::ofstream(bad_file) << "[CHANNEL]\n\tFREQUENCY = 11362000\n\tSYMBOL_RATE = fast\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {"unreadable file",
       {"--satellite", "/nonexistent/list", "--lnb", "ku-low", "--polarisation", "vertical"},
       "blindscan-sim: cannot read /nonexistent/list"},
      {"a directory as the channel file",
       {"--satellite", ".", "--lnb", "ku-low", "--polarisation", "vertical"},
       "blindscan-sim: cannot read .: Is a directory\n"},
      {"an endless channel file",
       {"--satellite", "/dev/zero", "--lnb", "ku-low", "--polarisation", "vertical"},
       "blindscan-sim: cannot read /dev/zero: larger than 16777216 bytes\n"},
      {"a directory as the capture", {"--replay", "."},
       "blindscan-sim: cannot read .: Is a directory\n"},
      {"value not a number",
       {"--satellite", bad_file, "--lnb", "ku-low", "--polarisation", "vertical"},
       std::string("blindscan-sim: ") + bad_file + ":3: SYMBOL_RATE 'fast' is not a number\n"},
      {"unknown LNB",
       {"--satellite", kTables + "Astra-23.5E", "--lnb", "ku", "--polarisation", "vertical"},
       "blindscan-sim: --lnb takes ku-low, ku-high or c-band, not 'ku'\n"},
      {"unknown polarisation",
       {"--satellite", kTables + "Astra-23.5E", "--lnb", "ku-low", "--polarisation", "left"},
       "blindscan-sim: --polarisation takes horizontal or vertical, not 'left'\n"},
      {"no polarisation",
       {"--satellite", kTables + "Astra-23.5E", "--lnb", "ku-low"},
       "blindscan-sim: --satellite needs --lnb and --polarisation\n"},
      {"a printed sweep with a command",
       {"--satellite", kTables + "Astra-23.5E", "--lnb", "ku-low", "--polarisation",
        "vertical", "--print-sweep"},
       "usage: blindscan-sim"},
  };
  for (const Case& c : cases) {
    const scan_run run = run_scan("", {"950", "2150", "2", "45", "0", "0", "0"}, {}, c.options);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
    EXPECT_TRUE(run.lines.empty()) << c.name;
    EXPECT_TRUE(run.log.empty()) << c.name;
  }
  std::remove(bad_file);
}

}  // namespace
}  // namespace blindscan_e2e
