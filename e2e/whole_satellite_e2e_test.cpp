// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The real blindscan-satellite under the simulator: a whole satellite's four
// scans on one frontend and on four, judged against the tool's own scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/end_to_end.h"
#include "e2e/scan_run.h"

namespace blindscan_e2e {
namespace {

// Small real satellites: a transponder or more in each polarisation and
// band, at most five in one, so that a scan takes a few seconds.
const std::string kSes9 = "/usr/share/dvb/dvb-s/SES-9-108.2E";
const std::string kStarOne = "/usr/share/dvb/dvb-s/Star-One-C2-70.0W";

// The program's four scans in the order it plans them, each as the tool
// is run for it.
struct tool_scan {
  const char* name;
  const char* lnb;
  const char* polarisation;
  std::vector<std::string> tool_args;
};
const tool_scan kScans[] = {
    {"horizontal low band", "ku-low", "horizontal", {"950", "1950", "2", "45", "0", "0", "0"}},
    {"horizontal high band", "ku-high", "horizontal", {"1100", "2150", "2", "45", "0", "1", "0"}},
    {"vertical low band", "ku-low", "vertical", {"950", "1950", "2", "45", "1", "0", "0"}},
    {"vertical high band", "ku-high", "vertical", {"1100", "2150", "2", "45", "1", "1", "0"}},
};

// Runs natively only: qemu-user does not pass the frontend commands on, and
// valgrind's memcheck is for the tool these runs wrap.
class WholeSatellite : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const char* wrapped = std::getenv("BLINDSCAN_TOOL");
    if (wrapped != nullptr && *wrapped != '\0') {
      GTEST_SKIP() << "blindscan-satellite runs native only (BLINDSCAN_TOOL is " << wrapped
                   << "; qemu-user answers the frontend commands with ENOSYS)";
    }
  }
};

std::vector<std::string> texts(const command_output& out) {
  std::vector<std::string> result;
  for (const timed_line& line : out.lines) result.push_back(line.text);
  return result;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The tool's lines for each of the four scans of `file`, under the untouched
// simulator set as the scan's LNB; the four run at once.
std::vector<std::vector<std::string>> tool_lines(const std::string& file) {
  std::vector<std::vector<std::string>> lines(std::size(kScans));
  std::vector<std::thread> runs;
  for (size_t i = 0; i < std::size(kScans); ++i) {
    runs.emplace_back([&lines, &file, i] {
      std::vector<std::string> argv = {sim_binary(), "--satellite", file, "--lnb",
                                       kScans[i].lnb, "--polarisation",
                                       kScans[i].polarisation, "--exact", "--",
                                       tool_binary()};
      argv.insert(argv.end(), kScans[i].tool_args.begin(), kScans[i].tool_args.end());
      lines[i] = texts(run_command(argv));
    });
  }
  for (std::thread& run : runs) run.join();
  return lines;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& scans) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& scan : scans) all.insert(all.end(), scan.begin(), scan.end());
  return all;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The simulator with `sim_options` serving the satellites, running `command`.
command_output run_under_sim(const std::vector<std::string>& sim_options,
                             const std::vector<std::string>& command, const std::string& log) {
  std::vector<std::string> argv = {sim_binary(), "--lnb", "ku-low", "--polarisation",
                                   "horizontal", "--exact", "--log", log};
  argv.insert(argv.end(), sim_options.begin(), sim_options.end());
  argv.push_back("--");
  argv.insert(argv.end(), command.begin(), command.end());
  return run_command(argv);
}

const std::string kProgram = BLINDSCAN_BUILT_SATELLITE;

TEST_F(WholeSatellite, PrintsTheToolsLinesForTheFourScansOnOneFrontendAndOnFour) {
  const std::vector<std::vector<std::string>> tool = tool_lines(kSes9);
  for (size_t i = 0; i < tool.size(); ++i) {
    EXPECT_FALSE(tool[i].empty()) << kScans[i].name << ": the tool found nothing";
  }
  struct case_ {
    const char* name;
    std::string frontends;
    std::vector<std::string> lnb_commands;  // in the simulator's log
  };
  const case_ cases[] = {
      {"one frontend", "0",
       {"frontend 0 voltage 18", "frontend 0 voltage 13", "frontend 0 tone on"}},
      // Each frontend takes the next scan in the planned order.
      {"four frontends", "0-3",
       {"frontend 0 voltage 18", "frontend 1 voltage 18", "frontend 1 tone on",
        "frontend 2 voltage 13", "frontend 3 voltage 13", "frontend 3 tone on"}},
  };
  for (const case_& c : cases) {
    const std::string log = temp_path("-whole-satellite.log");
    const command_output out = run_under_sim(
        {"--satellite", kSes9, "--frontends", c.frontends},
        {kProgram, "--frontends", c.frontends}, log);
    EXPECT_EQ(out.status, 0) << c.name << "\n" << out.err;
    // Not a terminal: nothing on standard error.
    EXPECT_EQ(out.err, "") << c.name;
    if (c.frontends == "0") {
      // One after the other, in the planned order.
      EXPECT_EQ(texts(out), joined(tool)) << c.name;
    } else {
      EXPECT_EQ(sorted(texts(out)), sorted(joined(tool))) << c.name;
    }
    const std::string text = file_text(log);
    for (const std::string& command : c.lnb_commands) {
      EXPECT_NE(text.find(command), std::string::npos) << c.name << ": " << command;
    }
    if (c.frontends == "0-3") {
      // Each frontend took one scan and let its LNB go.
      for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(count_of(text, "frontend " + std::to_string(f) +
                                     " voltage off (last writer closed)"),
                  1u)
            << c.name << ": frontend " << f;
      }
    } else {
      EXPECT_EQ(count_of(text, "frontend 0 voltage off (last writer closed)"), 4u) << c.name;
    }
  }
}

TEST_F(WholeSatellite, ABusyFrontendsScansGoToTheOthers) {
  const std::vector<std::string> tool = joined(tool_lines(kSes9));
  const std::string log = temp_path("-whole-satellite-busy.log");
  // Frontend 1 is held read-write by another program for the whole run.
  const command_output out =
      run_under_sim({"--satellite", kSes9, "--frontends", "0-3"},
                    {BLINDSCAN_SET_LNB, "/dev/dvb/adapter0/frontend1", "--", kProgram,
                     "--frontends", "0-3"},
                    log);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.err.find("/dev/dvb/adapter0/frontend1"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("busy"), std::string::npos) << out.err;
  EXPECT_EQ(out.err.find("frontend0"), std::string::npos) << out.err;
  EXPECT_EQ(sorted(texts(out)), sorted(tool));
  const std::string text = file_text(log);
  EXPECT_EQ(text.find("frontend 1 voltage"), std::string::npos) << "frontend 1 was set";
  for (const char* frontend : {"0", "2", "3"}) {
    EXPECT_GE(count_of(text, std::string("frontend ") + frontend +
                                 " voltage off (last writer closed)"),
              1u)
        << "frontend " << frontend;
  }
}

TEST_F(WholeSatellite, TheSwitchPortChoosesTheSatellite) {
  // Star One C2 on port 1 alone, then behind port 2 with SES-9 on port 1.
  const std::string log = temp_path("-whole-satellite-port.log");
  const command_output alone = run_under_sim({"--satellite", kStarOne, "--frontends", "0-3"},
                                             {kProgram, "--frontends", "0-3"}, log);
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_FALSE(alone.lines.empty());
  const command_output behind =
      run_under_sim({"--satellite", kSes9, "--satellite", kStarOne + "@2", "--frontends", "0-3"},
                    {kProgram, "--frontends", "0-3", "--diseqc", "2"}, log);
  EXPECT_EQ(behind.status, 0) << behind.err;
  EXPECT_EQ(sorted(texts(behind)), sorted(texts(alone)));
  const std::string text = file_text(log);
  EXPECT_EQ(count_of(text, "-> port 2"), 4u) << text;
  EXPECT_EQ(count_of(text, "-> port 1"), 0u) << text;
}

TEST_F(WholeSatellite, AStopSignalKeepsLinesWholeAndReleasesEveryFrontend) {
  const std::string log = temp_path("-whole-satellite-stop.log");
  // Mid-scan: the horizontal and vertical high bands are still running.
  const command_output out =
      run_under_sim({"--satellite", kSes9, "--frontends", "0-3"},
                    {BLINDSCAN_STOP_AFTER, "2500", kProgram, "--frontends", "0-3"}, log);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.err.find("stop_after: ended by signal 15\n"), std::string::npos) << out.err;
  EXPECT_FALSE(out.lines.empty());
  EXPECT_LT(out.lines.size(), joined(tool_lines(kSes9)).size()) << "the scans were not cut";
  for (const timed_line& line : out.lines) {
    EXPECT_EQ(line.text.rfind("OK ", 0), 0u) << line.text;
    EXPECT_EQ(line.text.back(), '\n') << line.text;
  }
  const std::string text = file_text(log);
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(count_of(text, "frontend " + std::to_string(f) +
                                 " voltage off (last writer closed)"),
              1u)
        << "frontend " << f << "\n"
        << text;
  }
}

TEST_F(WholeSatellite, AStopSignalIgnoredWhenStartedStaysIgnored) {
  // As a shell leaves SIGINT ignored for a job it puts in the background,
  // or nohup-like wrappers do for SIGTERM.
  const std::vector<std::string> horizontal_low_band = tool_lines(kSes9)[0];
  for (const char* signal : {"INT", "TERM"}) {
    const std::string script = std::string("trap '' ") + signal + "; " + kProgram +
                               " --polarisations h --bands low & sleep 1; kill -" + signal +
                               " $!; wait $!";
    const command_output out =
        run_under_sim({"--satellite", kSes9}, {"sh", "-c", script},
                      temp_path("-whole-satellite-ignored.log"));
    EXPECT_EQ(out.status, 0) << signal << "\n" << out.err;
    EXPECT_EQ(texts(out), horizontal_low_band) << signal;
  }
}

TEST_F(WholeSatellite, ReportLinesStandardOutputCannotTakeAreAFailure) {
  struct case_ {
    const char* name;
    const char* redirection;
  };
  const case_ cases[] = {
      {"a full device", ">/dev/full"},
      {"a closed standard output", ">&-"},
  };
  for (const case_& c : cases) {
    // SES-9's horizontal low band has a transponder to print.
    const command_output out = run_under_sim(
        {"--satellite", kSes9},
        {"sh", "-c",
         "exec " + kProgram + " --polarisations h --bands low " + c.redirection},
        temp_path("-whole-satellite-output.log"));
    EXPECT_EQ(out.status, 1) << c.name << "\n" << out.err;
    EXPECT_EQ(out.err, "blindscan-satellite: standard output did not take every report line\n")
        << c.name;
  }
}

TEST_F(WholeSatellite, AProgressLinePerScanOnlyOnATerminal) {
  struct case_ {
    const char* name;
    std::vector<std::string> options;
    size_t progress_lines;
  };
  const case_ cases[] = {
      {"a terminal", {}, 2},
      {"a terminal, --quiet", {"--quiet"}, 0},
  };
  for (const case_& c : cases) {
    // script(1) gives the program a pseudo-terminal for all three streams.
    std::string command = kProgram + " --frontends 0-1 --bands low";
    for (const std::string& option : c.options) command += " " + option;
    const command_output out = run_under_sim(
        {"--satellite", kSes9, "--frontends", "0-1"},
        {"script", "-qec", command, "/dev/null"}, temp_path("-progress.log"));
    EXPECT_EQ(out.status, 0) << c.name << "\n" << out.err;
    std::string said;
    for (const timed_line& line : out.lines) said += line.text;
    EXPECT_EQ(count_of(said, "blindscan-satellite: "), c.progress_lines) << c.name << "\n" << said;
    if (c.progress_lines > 0) {
      for (const char* scan : {"horizontal low band (10700-11700 MHz) done on frontend ",
                               "vertical low band (10700-11700 MHz) done on frontend "}) {
        EXPECT_NE(said.find(scan), std::string::npos) << c.name << ": " << scan << "\n" << said;
      }
      EXPECT_NE(said.find("2/2 "), std::string::npos) << c.name << "\n" << said;
    }
    EXPECT_NE(said.find("OK HORIZONTAL "), std::string::npos) << c.name << "\n" << said;
  }
}

}  // namespace
}  // namespace blindscan_e2e
