// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Judges what the emulated receivers reported: the unmodified receiver
// binaries on MIPS kernels (Debian's stock one, and a release 1 kernel with
// only the 64-bit time calls) and ARM kernels (Debian's armmp, and its arm64
// with the aarch64 binaries and with a 32-bit userland) against the tuner
// driver as a kernel module. Each box booted once before these tests
// (boot-box); the lines of its scans are compared with what the simulated
// driver gives the native tool here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "box/box_cases.h"
#include "box/box_results.h"
#include "e2e/channel_lines.h"
#include "e2e/end_to_end.h"
#include "e2e/scan_run.h"

namespace box {
namespace {

using blindscan_e2e::running_in_ci;

// Each box, the end of its kernel's release (the receiver kernel has no
// Debian flavour: nullptr), what uname calls its CPU, the word size of its
// userland, and the flags the driver sees on the tool's request file (musl
// adds O_LARGEFILE, 0x2000 on MIPS, 0x20000 on ARM).
struct box_kind {
  const char* name;
  const char* flavour;
  const char* machine;
  const char* userland;
  const char* request_flags;
};
constexpr box_kind kKinds[] = {
    {"stock", "-4kc-malta", "mips", "32-bit", "0x2001"},
    {"receiver", nullptr, "mips", "32-bit", "0x2001"},
    {"armhf", "-armmp", "armv7l", "32-bit", "0x20001"},
    {"aarch64", "-arm64", "aarch64", "64-bit", "0x20001"},
    {"aarch64-armhf", "-arm64", "aarch64", "32-bit", "0x20001"},
};
constexpr std::array<const char*, std::size(kKinds)> names_of_boxes() {
  std::array<const char*, std::size(kKinds)> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kKinds[i].name;
  return names;
}
constexpr auto kBoxes = names_of_boxes();

const box_results& results_of(const std::string& name) {
  static std::map<std::string, box_results> all;
  auto found = all.find(name);
  if (found == all.end()) {
    box_results r;
    read_box_results(std::string(BLINDSCAN_BOX_DIR) + "/" + name + "/results.txt", r);
    found = all.emplace(name, std::move(r)).first;
  }
  return found->second;
}

const scan_case& scan_named(const std::string& name) {
  for (const scan_case& c : kScans) {
    if (name == c.name) return c;
  }
  return kUnload;
}

std::vector<std::string> args_of(const scan_case& c) {
  std::vector<std::string> args;
  for (int i = 0; c.args[i] != nullptr; ++i) args.emplace_back(c.args[i]);
  return args;
}

// The lines the native tool prints for the same scan through the simulated
// driver sweeping over the same satellite's list on the same frontend.
std::vector<std::string> simulator_lines(const scan_case& c) {
  const result_list* list = nullptr;
  for (const result_list& l : kLists) {
    if (std::string(l.name) == c.list) list = &l;
  }
  if (list == nullptr) return {};
  const blindscan_e2e::scan_run run = blindscan_e2e::run_scan(
      "", args_of(c), {},
      {"--satellite", std::string("/usr/share/dvb/dvb-s/") + list->satellite, "--lnb",
       list->lnb, "--polarisation", list->polarisation, "--frontend",
       std::to_string(c.frontend)});
  EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
  return run.texts();
}

class Box : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream unavailable(std::string(BLINDSCAN_BOX_DIR) + "/unavailable");
    std::string reason;
    for (const char* name : kBoxes) {
      if (access((std::string(BLINDSCAN_BOX_DIR) + "/" + name).c_str(), F_OK) != 0) {
        reason = std::string("the ") + name +
                 " box was never built (cmake --build --preset default --target box)";
      }
    }
    if ((unavailable && std::getline(unavailable, reason)) || !reason.empty()) {
      if (running_in_ci()) FAIL() << reason;
      GTEST_SKIP() << reason;
    }
    for (const char* name : kBoxes) {
      const box_results& r = results_of(name);
      ASSERT_TRUE(r.complete) << "the " << name << " box did not finish its cases";
      ASSERT_EQ(r.errors, std::vector<std::string>{}) << name;
    }
  }

  // Times of the polls (reads of bs_ctrl from the start) of each run on
  // `frontend`, a run ending at the next request to it.
  static std::vector<std::vector<double>> polls(const box_results& r, int frontend) {
    const std::string name = "frontend/" + std::to_string(frontend) + "/bs_ctrl";
    std::vector<std::vector<double>> runs;
    for (const module_event& e : r.log) {
      if (e.event.rfind("write " + name + " ", 0) == 0) runs.push_back({e.time});
      if (e.event.rfind("open " + name + " O_RDONLY", 0) == 0 && !runs.empty()) {
        runs.back().push_back(e.time);
      }
    }
    return runs;
  }
};

TEST_F(Box, RunsOnTheKernelItWasBuiltFor) {
  for (const box_kind& kind : kKinds) {
    const box_results& r = results_of(kind.name);
    if (kind.flavour == nullptr) {
      EXPECT_EQ(r.kernel.find('-'), std::string::npos) << kind.name << ": " << r.kernel;
    } else {
      const std::string flavour = kind.flavour;
      EXPECT_TRUE(r.kernel.size() > flavour.size() &&
                  r.kernel.compare(r.kernel.size() - flavour.size(), flavour.size(), flavour) == 0)
          << kind.name << ": " << r.kernel;
    }
    EXPECT_EQ(r.machine, kind.machine) << kind.name;
    EXPECT_EQ(r.userland, kind.userland) << kind.name;
  }
}

// The module serves the two files of each frontend under /proc/stb and
// nothing else there.
TEST_F(Box, DriverModuleServesTheFrontendFilesAndNothingElse) {
  std::vector<std::string> expected = {"/proc/stb/frontend"};
  for (int frontend = 0; frontend < kFrontends; ++frontend) {
    const std::string dir = "/proc/stb/frontend/" + std::to_string(frontend);
    expected.insert(expected.end(), {dir, dir + "/bs_ctrl", dir + "/bs_info"});
  }
  std::sort(expected.begin(), expected.end());
  for (const char* name : kBoxes) {
    std::vector<std::string> entries = results_of(name).stb_entries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected) << name;
  }
}

// Every scan's lines, byte for byte, as the simulated driver gives them:
// real satellites in every band, a narrow window given high to low, bs_info
// absent until the first result, and the scans that ended early (the
// frontend's directory removed, the module unloaded) up to where they ended.
TEST_F(Box, ScansPrintTheSimulatorsLines) {
  std::vector<const scan_case*> scans;
  for (const scan_case& c : kScans) {
    if (c.list != nullptr && c.driver != driver_setup::refuse_request &&
        c.driver != driver_setup::paced_300ms && !c.piped_to_export &&
        std::string(c.name) != "refused-command-line") {
      scans.push_back(&c);
    }
  }
  std::vector<std::future<std::vector<std::string>>> expected;
  for (const scan_case* c : scans) {
    expected.push_back(std::async(std::launch::async, simulator_lines, *c));
  }
  std::map<std::string, std::vector<std::string>> reference;
  for (size_t i = 0; i < scans.size(); ++i) reference[scans[i]->name] = expected[i].get();
  EXPECT_GE(reference["c-horizontal"].size(), 20u);
  EXPECT_EQ(reference["narrow-window"].size(), 3u);

  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    for (const scan_case* c : scans) {
      const auto lines = r.lines.find(c->name);
      const std::vector<std::string> got =
          lines == r.lines.end() ? std::vector<std::string>{} : lines->second;
      std::vector<std::string> want = reference[c->name];
      if (c->driver == driver_setup::vanish_after_3) want.resize(3);
      EXPECT_EQ(got, want) << name << " box, " << c->name;
      EXPECT_EQ(r.cases.at(c->name).status, 0) << name << " box, " << c->name;
    }
    // The unload came after the third line; a poll may have printed one more.
    const std::vector<std::string> before_unload =
        r.lines.count(kUnload.name) != 0 ? r.lines.at(kUnload.name)
                                         : std::vector<std::string>{};
    const std::vector<std::string>& full = reference["ku-low-vertical"];
    ASSERT_GE(before_unload.size(), static_cast<size_t>(kLinesBeforeUnload)) << name;
    ASSERT_LE(before_unload.size(), full.size()) << name;
    EXPECT_TRUE(std::equal(before_unload.begin(), before_unload.end(), full.begin()))
        << name << " box: the lines before the unload";
  }
}

// A result every 300 ms from the module's timer, polled once a second: the
// tool prints what is there at each poll, some results are passed over, and
// the run ends one second after the poll that sees the scan finished.
TEST_F(Box, TimerPacedScanPrintsWhatEachPollFinds) {
  const scan_case& paced = scan_named("paced");
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    const std::vector<std::string>& all = r.lines.at("ku-high-horizontal");
    const std::vector<std::string> got =
        r.lines.count(paced.name) != 0 ? r.lines.at(paced.name) : std::vector<std::string>{};
    // 23 results in 6.9 s: one line a poll, in the sweep's order.
    EXPECT_GE(got.size(), 5u) << name;
    EXPECT_LT(got.size(), all.size()) << name;
    auto from = all.begin();
    for (const std::string& line : got) {
      from = std::find(from, all.end(), line);
      ASSERT_NE(from, all.end()) << name << ": out of order or unknown: " << line;
      ++from;
    }
    EXPECT_EQ(got.back(), all.back()) << name << ": the last result stays";
    const case_result& c = r.cases.at(paced.name);
    EXPECT_EQ(c.status, 0) << name;
    EXPECT_LT(c.elapsed_ms, 11000) << name;
  }
}

// The request reaches the proc write handler as the tool writes it: once,
// 256 bytes in one write, on a file opened write-only (with O_LARGEFILE),
// and each poll is one read of at most 128 bytes from the start.
TEST_F(Box, RequestArrivesAsOneWriteOf256Bytes) {
  const scan_case& scan = scan_named("narrow-window");
  const std::string file = "frontend/" + std::to_string(scan.frontend) + "/bs_ctrl";
  for (const box_kind& kind : kKinds) {
    const char* name = kind.name;
    const box_results& r = results_of(name);
    const auto opens = r.events("open " + file + " O_WRONLY");
    ASSERT_EQ(opens.size(), 1u) << name;
    EXPECT_EQ(opens[0].event, "open " + file + " O_WRONLY flags " + kind.request_flags) << name;
    const auto writes = r.events("write " + file);
    ASSERT_EQ(writes.size(), 1u) << name;
    EXPECT_EQ(writes[0].event, "write " + file +
                                   " offset 0 size 256 \"1250000000 1100000000 45000000 "
                                   "2000000 6\" + 216 NUL")
        << name;
    const auto reads = r.events("read " + file);
    ASSERT_FALSE(reads.empty()) << name;
    for (const module_event& read : reads) {
      EXPECT_EQ(read.event.rfind("read " + file + " offset 0 size 128 -> ", 0), 0u)
          << name << ": " << read.event;
    }
  }
}

TEST_F(Box, RefusedCommandLineGives255AndNoRequestReachesTheDriver) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    const case_result& c = r.cases.at("refused-command-line");
    EXPECT_EQ(c.status, 255) << name;
    EXPECT_EQ(r.lines.count("refused-command-line"), 0u) << name;
    for (const module_event& e : r.log) {
      EXPECT_EQ(e.event.find("frontend/10/"), std::string::npos) << name << ": " << e.event;
    }
  }
}

TEST_F(Box, MissingFrontendEndsWith0AboutOneSecondAfterTheStart) {
  for (const char* name : kBoxes) {
    const case_result& c = results_of(name).cases.at("missing-frontend");
    EXPECT_EQ(c.status, 0) << name;
    EXPECT_GE(c.elapsed_ms, 1000) << name;
    EXPECT_LT(c.elapsed_ms, 1500) << name;
  }
}

TEST_F(Box, RefusedRequestWriteLeavesTheToolPollingAsBefore) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    EXPECT_EQ(r.events("fault request write on frontend/8 -> EINVAL").size(), 1u) << name;
    // The driver shows no scan ("0 0 100"): one poll, its pause, status 0.
    const auto runs = polls(r, 8);
    ASSERT_EQ(runs.size(), 1u) << name;
    EXPECT_EQ(runs[0].size(), 2u) << name << ": the request and one poll";
    EXPECT_EQ(r.cases.at("refused-request-write").status, 0) << name;
    EXPECT_EQ(r.lines.count("refused-request-write"), 0u) << name;
  }
}

TEST_F(Box, RemovedDirectoryOrUnloadedModuleEndsTheRunWithinASecond) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    const auto vanished = r.events("vanish frontend/9");
    ASSERT_EQ(vanished.size(), 1u) << name;
    const case_result& removed = r.cases.at("directory-removed-at-step-3");
    EXPECT_EQ(removed.status, 0) << name;
    EXPECT_LT(static_cast<double>(removed.end_ms) / 1000.0 - vanished[0].time, 1.5) << name;

    EXPECT_EQ(r.unload_status, 0) << name << ": delete_module";
    const case_result& unloaded = r.cases.at(kUnload.name);
    EXPECT_EQ(unloaded.status, 0) << name;
    EXPECT_LT(unloaded.end_ms - r.unload_at_ms, 1500) << name;
  }
}

TEST_F(Box, PollsOneSecondApartByTheModulesClock) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    size_t intervals = 0;
    for (int frontend = 0; frontend < kFrontends; ++frontend) {
      for (const std::vector<double>& run : polls(r, frontend)) {
        for (size_t i = 1; i < run.size(); ++i) {
          const double gap = run[i] - run[i - 1];
          EXPECT_GE(gap, 1.0) << name << " box, frontend " << frontend << ", poll " << i;
          EXPECT_LT(gap, 1.5) << name << " box, frontend " << frontend << ", poll " << i;
          ++intervals;
        }
      }
    }
    EXPECT_GT(intervals, 150u) << name;
  }
}

// Report lines without the later reports of a carrier already reported: the
// same polarisation, frequencies less than half the smaller symbol rate apart.
std::vector<std::string> once_each(const std::vector<std::string>& lines) {
  struct carrier {
    std::string polarisation;
    long long khz, rate;
  };
  std::vector<carrier> kept;
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string ok;
    carrier c{};
    fields >> ok >> c.polarisation >> c.khz >> c.rate;
    const bool again = std::any_of(kept.begin(), kept.end(), [&](const carrier& k) {
      return k.polarisation == c.polarisation &&
             std::llabs(k.khz - c.khz) * 1000 * 2 < std::min(k.rate, c.rate);
    });
    if (again) continue;
    kept.push_back(c);
    result.push_back(line);
  }
  return result;
}

TEST_F(Box, ExportInTheBoxIsReadBackByDvbFormatConvert) {
  if (blindscan_e2e::run_command({"sh", "-c", "command -v dvb-format-convert"}).status != 0) {
    if (running_in_ci()) FAIL() << "dvb-format-convert is missing (package dvb-tools)";
    GTEST_SKIP() << "dvb-format-convert is missing (package dvb-tools)";
  }
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    EXPECT_EQ(r.cases.at("export/export").status, 0) << name;
    ASSERT_EQ(r.exported.count("export"), 1u) << name;
    char in_path[] = "/tmp/box-export.XXXXXX", out_path[] = "/tmp/box-convert.XXXXXX";
    close(mkstemp(in_path));
    close(mkstemp(out_path));
    std::ofstream(in_path) << r.exported.at("export");
    const blindscan_e2e::command_output convert = blindscan_e2e::run_command(
        {"dvb-format-convert", "-I", "DVBV5", "-O", "DVBV5", in_path, out_path});
    std::ifstream converted(out_path);
    std::stringstream text;
    text << converted.rdbuf();
    std::remove(in_path);
    std::remove(out_path);
    ASSERT_EQ(convert.status, 0) << name << ": " << convert.err;
    std::string error;
    const auto back = blindscan_e2e::report_lines_of(text.str(), error);
    ASSERT_TRUE(back.has_value()) << name << ": " << error;
    // The export's scan is the Ku high band horizontal one, on another
    // frontend; a carrier the demodulator reported twice is exported once.
    EXPECT_EQ(*back, once_each(r.lines.at("ku-high-horizontal"))) << name;
    EXPECT_GE(back->size(), 20u) << name;
  }
}

// On the receiver's own kernel the export compares the box's Ku high band
// scan with the published list as this machine's export does, and finds
// nothing new or changed: the driver swept over that list (what it missed
// shows as gone).
TEST_F(Box, ExportComparesWithThePublishedListInTheBox) {
  const std::string listed = "/usr/share/dvb/dvb-s/Astra-23.5E";
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    ASSERT_EQ(r.cases.count("changes/export"), 1u) << name << ": the comparison never ran";
    EXPECT_EQ(r.cases.at("changes/export").status, 0) << name;
    ASSERT_EQ(r.exported.count("changes"), 1u) << name;
    const std::string& in_box = r.exported.at("changes");
    EXPECT_EQ(in_box.rfind("# Astra 23.5E: ", 0), 0u) << name << ": " << in_box;
    EXPECT_NE(in_box.find(" 0 new, "), std::string::npos) << name << ": " << in_box;
    EXPECT_NE(in_box.find(" 0 changed, offset "), std::string::npos) << name << ": " << in_box;

    char in_path[] = "/tmp/box-changes.XXXXXX";
    close(mkstemp(in_path));
    {
      std::ofstream scan(in_path);
      for (const std::string& line : r.lines.at("ku-high-horizontal")) scan << line;
    }
    std::vector<std::string> argv = blindscan_e2e::export_command();
    argv.insert(argv.end(), {"--format", "changes", "--known", listed, "--range", "11550-12750",
                             "--name", "Astra 23.5E", in_path});
    const blindscan_e2e::command_output here = blindscan_e2e::run_command(argv);
    std::remove(in_path);
    ASSERT_EQ(here.status, 0) << here.err;
    std::string expected;
    for (const blindscan_e2e::timed_line& line : here.lines) expected += line.text;
    EXPECT_EQ(in_box, expected) << name;
  }
}

// The driver module's own fault cases (box_cases.h), each reported ok in
// every box.
TEST_F(Box, DriverModuleSurvivesItsFaultCases) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    for (const char* module_case : kModuleCases) {
      const auto found = r.module_cases.find(module_case);
      ASSERT_NE(found, r.module_cases.end()) << name << ": " << module_case << " never ran";
      const auto log = r.module_logs.find(module_case);
      EXPECT_EQ(found->second, "ok")
          << name << ": " << module_case << "; the module log ended:\n"
          << (log == r.module_logs.end() ? "" : log->second);
    }
  }
}

// The four scans of a whole satellite behind a universal LNB, in the order
// blindscan-satellite plans them, as the native tool prints them through the
// simulated driver for each band's bounds at the tuner.
const std::vector<std::string>& whole_satellite_lines() {
  static const std::vector<std::string> lines = [] {
    const scan_case scans[] = {
        {"h-low", kLists[0].name, 0, driver_setup::none, false,
         {"950", "1950", "2", "45", "0", "0", "0"}},
        {"h-high", kLists[2].name, 0, driver_setup::none, false,
         {"1100", "2150", "2", "45", "0", "1", "0"}},
        {"v-low", kLists[1].name, 0, driver_setup::none, false,
         {"950", "1950", "2", "45", "1", "0", "0"}},
        {"v-high", kLists[3].name, 0, driver_setup::none, false,
         {"1100", "2150", "2", "45", "1", "1", "0"}},
    };
    std::vector<std::string> all;
    for (const scan_case& c : scans) {
      const std::vector<std::string> some = simulator_lines(c);
      EXPECT_FALSE(some.empty()) << c.name;
      all.insert(all.end(), some.begin(), some.end());
    }
    return all;
  }();
  return lines;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> lines_of(const std::map<std::string, std::vector<std::string>>& all,
                                  const std::string& name) {
  const auto found = all.find(name);
  return found == all.end() ? std::vector<std::string>{} : found->second;
}

// A whole satellite (two polarisations, two bands) on four frontends at
// once, on one, and on four of which one is held open by another process:
// every line the tool prints for the four scans, whole, and nothing else;
// on one frontend in the plan's order. The held frontend is named once on
// stderr and its scans go to the others, with status 0.
TEST_F(Box, WholeSatellitePrintsWhatTheModuleServedForEachLnbState) {
  const std::vector<std::string>& want = whole_satellite_lines();
  ASSERT_GE(want.size(), 40u);
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    for (const scan_case& c : kSatelliteScans) {
      EXPECT_EQ(r.cases.count(c.name), 1u) << name << " box, " << c.name;
      if (r.cases.count(c.name) == 0) continue;
      EXPECT_EQ(r.cases.at(c.name).status, 0) << name << " box, " << c.name;
      const std::vector<std::string> got = lines_of(r.lines, c.name);
      EXPECT_EQ(sorted(got), sorted(want)) << name << " box, " << c.name;
      const std::vector<std::string> errors = lines_of(r.stderr_lines, c.name);
      if (c.frontend == kHeldFrontend) {
        ASSERT_EQ(errors.size(), 1u) << name << " box, " << c.name;
        EXPECT_NE(errors[0].find("/dev/dvb/adapter0/frontend" + std::to_string(kHeldFrontend) +
                                 " is in use by another program"),
                  std::string::npos)
            << name << " box: " << errors[0];
      } else {
        EXPECT_EQ(errors, std::vector<std::string>{}) << name << " box, " << c.name;
      }
    }
    EXPECT_EQ(lines_of(r.lines, "satellite-one-frontend"), want) << name << " box";
    // What the module served: each request's sweep, summed over the run.
    size_t served = 0;
    for (const module_event& e : r.satellite_log) {
      for (int frontend = 0; frontend < 4; ++frontend) {
        const std::string sweep = "sweep on frontend/" + std::to_string(frontend) + ": ";
        if (e.event.rfind(sweep, 0) == 0) served += std::stoul(e.event.substr(sweep.size()));
      }
    }
    EXPECT_EQ(served, want.size()) << name << " box";
  }
}

// Before each request the frontend's LNB was set as the standard asks: tone
// off, the voltage, 15 ms, the DiSEqC command, 15 ms, the tone burst, 15 ms,
// the tone for the high band, 20 ms; the module then served the LNB state
// the request was made in. The held frontend saw no command of the program.
TEST_F(Box, WholeSatelliteSetsTheLnbBeforeEachRequest) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    for (int frontend = 0; frontend < kSatelliteFrontends; ++frontend) {
      const std::string fe = "frontend/" + std::to_string(frontend);
      const bool switched = frontend > kHeldFrontend;
      std::vector<module_event> sequence;
      int requests = 0;
      for (size_t i = 0; i < r.satellite_log.size(); ++i) {
        const module_event& e = r.satellite_log[i];
        if (e.event == "lnb " + fe + " tone off") sequence.clear();
        if (e.event.rfind("lnb " + fe + " ", 0) == 0 &&
            e.event.rfind("lnb " + fe + " at the request", 0) != 0) {
          sequence.push_back(e);
        }
        if (e.event.rfind("write " + fe + "/bs_ctrl ", 0) != 0) continue;
        ++requests;
        std::string setting;
        for (size_t j = i + 1; j < r.satellite_log.size() && setting.empty(); ++j) {
          const std::string at = "lnb " + fe + " at the request: ";
          if (r.satellite_log[j].event.rfind(at, 0) == 0) {
            setting = r.satellite_log[j].event.substr(at.size());
          }
        }
        const std::string where = std::string(name) + " box, " + fe + " request " +
                                  std::to_string(requests) + " (" + setting + ")";
        const bool vertical = setting.find("vertical") != std::string::npos;
        const bool high = setting.find("high") != std::string::npos;
        ASSERT_TRUE(setting.rfind("port 1 ", 0) == 0) << where;
        std::vector<std::string> want = {"tone off", vertical ? "voltage 13" : "voltage 18"};
        if (switched) {
          const char* data[] = {"f0", "f1", "f2", "f3"};
          want.push_back(std::string("diseqc e0 10 38 ") + data[(vertical ? 0 : 2) + (high ? 1 : 0)] +
                         " -> port 1");
          want.push_back("burst A");
        }
        if (high) want.push_back("tone on");
        std::vector<std::string> got;
        for (const module_event& command : sequence) {
          got.push_back(command.event.substr(("lnb " + fe + " ").size()));
        }
        EXPECT_EQ(got, want) << where;
        for (size_t j = 2; j < sequence.size(); ++j) {
          EXPECT_GE(sequence[j].time - sequence[j - 1].time, 0.015) << where << ": " << got[j];
        }
        if (!sequence.empty()) {
          const double settle = e.time - sequence.back().time;
          EXPECT_GE(settle, sequence.size() > 2 && high ? 0.020 : 0.015) << where;
        }
        sequence.clear();
      }
      const int want_requests = frontend < 4 ? 1 : frontend == 4 ? 4 : -1;
      if (want_requests > 0) {
        EXPECT_EQ(requests, want_requests) << name << " box, " << fe;
      }
      if (frontend == kHeldFrontend) {
        EXPECT_EQ(requests, 0) << name << " box";
        // Only dvb-core's power-down once its holder let go.
        for (const module_event& e : r.satellite_log) {
          if (e.event.rfind("lnb " + fe + " ", 0) == 0) {
            EXPECT_EQ(e.event, "lnb " + fe + " voltage off") << name << " box";
          }
        }
      }
    }
  }
}

// With four frontends the four requests are all written before the first
// scan ends: the scans run at once.
TEST_F(Box, WholeSatelliteOnFourFrontendsRequestsEveryScanAtOnce) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    std::vector<double> requests;
    double first_end = 1e9;
    for (const module_event& e : r.satellite_log) {
      for (int frontend = 0; frontend < 4; ++frontend) {
        const std::string fe = "frontend/" + std::to_string(frontend);
        if (e.event.rfind("write " + fe + "/bs_ctrl ", 0) == 0) requests.push_back(e.time);
        if (e.event == "scan finished on " + fe) first_end = std::min(first_end, e.time);
      }
    }
    ASSERT_EQ(requests.size(), 4u) << name;
    for (const double at : requests) EXPECT_LT(at, first_end) << name;
  }
}

// What the kernel prints when it finds a fault of its own or of the module
// (lockdep, the object and slab debuggers, sleeping in atomic context, oopses
// and panics): a console showing any of it fails the box.
TEST_F(Box, ConsoleShowsNoKernelSplat) {
  static const char* const kSplats[] = {
      "BUG:", "] BUG ", "WARNING:", "Oops", "Kernel panic", "Call Trace:",
      "possible circular locking", "possible recursive locking", "inconsistent lock state",
      "locking correctness validator", "ODEBUG:", "DEBUG_LOCKS_WARN_ON", "INFO: task",
      "blocked for more than", "Unable to handle kernel", "general protection"};
  for (const char* name : kBoxes) {
    std::ifstream console(std::string(BLINDSCAN_BOX_DIR) + "/" + name + "/console.log");
    ASSERT_TRUE(console) << name;
    std::vector<std::string> splats;
    for (std::string line; std::getline(console, line);) {
      if (line.rfind("BUG ", 0) == 0) line = "] " + line;  // a slab report, untimed
      for (const char* splat : kSplats) {
        if (line.find(splat) != std::string::npos) {
          splats.push_back(line);
          break;
        }
      }
    }
    EXPECT_EQ(splats, std::vector<std::string>{}) << name;
  }
}

// The figures of ./scripts/bench: peak memory, read and write system calls
// per poll, and how far beyond one second the polls came, per box.
TEST_F(Box, Figures) {
  for (const char* name : kBoxes) {
    const box_results& r = results_of(name);
    const long peak = std::max(r.tool_vm_hwm_kb, r.tool_rss_kb);
    const scan_case& scan = scan_named("ku-high-horizontal");
    const case_result& c = r.cases.at(scan.name);
    // Loading the binary counts as reads too: a run refused at once shows them.
    const case_result& start = r.cases.at("refused-command-line");
    EXPECT_EQ(start.syscw, 0) << name;
    const auto runs = polls(r, scan.frontend);
    ASSERT_EQ(runs.size(), 1u) << name;
    const double poll_count = static_cast<double>(runs[0].size() - 1);
    const size_t printed = r.lines.at(scan.name).size();
    std::vector<double> beyond;
    for (int frontend = 0; frontend < kFrontends; ++frontend) {
      for (const std::vector<double>& run : polls(r, frontend)) {
        for (size_t i = 2; i < run.size(); ++i) beyond.push_back(run[i] - run[i - 1] - 1.0);
      }
    }
    ASSERT_FALSE(beyond.empty()) << name;
    std::sort(beyond.begin(), beyond.end());
    // "figure BOX KEY VALUE" lines, which ./scripts/bench turns into its table.
    std::printf("figure %s kernel %s\n", name, r.kernel.c_str());
    std::printf("figure %s machine %s\n", name, r.machine.c_str());
    std::printf("figure %s userland %s\n", name, r.userland.c_str());
    std::printf("figure %s peak_rss_kib %ld\n", name, peak);
    std::printf("figure %s polls %.0f lines %zu reads %ld loading %ld writes %ld\n", name,
                poll_count, printed, c.syscr, start.syscr, c.syscw);
    std::printf("figure %s reads_per_poll %.2f\n", name,
                static_cast<double>(c.syscr - start.syscr) / poll_count);
    std::printf("figure %s writes_per_poll %.2f\n", name,
                static_cast<double>(c.syscw) / poll_count);
    std::printf("figure %s spacing_median_ms %.3f\n", name, beyond[beyond.size() / 2] * 1000);
    std::printf("figure %s spacing_largest_ms %.3f\n", name, beyond.back() * 1000);
    std::printf("figure %s intervals %zu\n", name, beyond.size());
    for (const char* run : {"satellite-one-frontend", "satellite-four-frontends"}) {
      const auto found = r.cases.find(run);
      std::printf("figure %s %s_ms %ld\n", name, run,
                  found == r.cases.end() ? -1L : found->second.elapsed_ms);
    }
    EXPECT_GT(peak, 0) << name;
    // One read a poll, one more per line; one write per line and the request.
    EXPECT_EQ(c.syscr - start.syscr, static_cast<long>(runs[0].size() - 1 + printed)) << name;
    EXPECT_EQ(c.syscw, static_cast<long>(printed + 1)) << name;
  }
}

}  // namespace
}  // namespace box
