// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "satellite/satellite_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "report/report_line.h"
#include "satellite/fake_frontends.h"
#include "satellite/lnb_setup.h"
#include "satellite/scan_plan.h"
#include "scan/fake_system.h"

namespace blindscan {
namespace {

// A driver under "/fe" that runs each request it is given for a number of
// polls chosen by the scan's first bound, one result per poll after the
// first, the last poll reading busy 0.
class SatelliteRun : public ::testing::Test {
 protected:
  // Files by path stand for the driver's control and result files; printed collects report lines
  // and calls logs every open, read, write, close and pause.
  fake_system system;
  fake_frontends frontends;
  satellite_options options;
  // The key is the request's first number divided by a million, so 950 picks the low band and 1100
  // the high band of a universal LNB.
  std::map<int32_t, int> results_by_bound;  // by the first bound in MHz; else 2
  std::vector<std::string> requests;        // "frontend F: TEXT"
  // The wait that returns the signal ends the run before the tool polls again.
  int stop_at_wait = 0;                     // 0: never

  // One scan the fake driver is running on a frontend: its first bound in MHz, the results it will
  // give, and how many it has given so far.
  struct running_scan {
    int32_t bound = 0;
    int results = 0;
    int given = 0;
  };
  // Keyed by frontend number; a new request on the same frontend replaces that frontend's entry.
  std::map<int32_t, running_scan> scans;

  SatelliteRun() {
    // Each wait first moves the fake driver on, so what the tool polls after a wait shows one more
    // second of scanning.
    frontends.on_wait = [this] {
      move_driver_on();
      return frontends.waits == stop_at_wait ? SIGTERM : 0;
    };
  }

  // These match the paths the run uses under the root "/fe", which every test passes to
  // run_satellite.
  static std::string control(int32_t f) { return "/fe/" + std::to_string(f) + "/bs_ctrl"; }
  static std::string result(int32_t f) { return "/fe/" + std::to_string(f) + "/bs_info"; }

  // Registers the device as adapter 0's frontend f, with an idle control file (busy 0, counter 0)
  // and an empty result file; a frontend never added cannot be opened.
  void add_frontend(int32_t f, const fake_frontends::device& device = {}) {
    frontends.devices[make_frontend_device_path(0, f).text] = device;
    system.files[control(f)] = "0 0 0";
    system.files[result(f)] = "";
  }
  // The order given is the list the run hands scans to.
  void use_frontends(std::vector<int32_t> list) {
    options.frontend_count = static_cast<int>(list.size());
    std::copy(list.begin(), list.end(), options.frontends);
  }

  void move_driver_on() {
    std::vector<int32_t> started;
    for (auto& [path, content] : system.files) {
      // A control file exactly kRequestSize long holds a fresh request: the tool writes that many
      // bytes over the short status text, and this fake then sets it back to a short status, so
      // each request is seen once.
      if (path.ends_with("/bs_ctrl") && content.size() == kRequestSize) {
        // substr(4) drops "/fe/" and stoi stops at the slash, so "/fe/12/bs_ctrl" gives 12.
        const int32_t f = std::stoi(path.substr(4));
        // c_str() cuts the request at its first NUL, keeping only the text before the padding.
        const std::string request = content.c_str();
        requests.push_back("frontend " + std::to_string(f) + ": " + request);
        // The first number is in Hz: "950000000 ..." gives 950.
        const int32_t bound = static_cast<int32_t>(std::stoll(request) / 1000000);
        const auto found = results_by_bound.find(bound);
        scans[f] = {bound, found != results_by_bound.end() ? found->second : 2, 0};
        // Busy with no result yet; marking it started keeps the second loop from also giving it a
        // result in this same wait.
        content = "1 0 0";
        started.push_back(f);
      }
    }
    for (auto& [f, scan] : scans) {
      if (std::find(started.begin(), started.end(), f) != started.end()) continue;
      // Only a scan whose control still reads what this fake last wrote moves on; an ended scan
      // reads busy 0 and is skipped.
      if (system.files[control(f)] != "1 " + std::to_string(scan.given) + " 0") continue;
      // Result n of a scan with bound B has IF (B + n) × 1000, so bound 950 gives 951000 then
      // 952000; the control reads busy 0 at the same wait as the last result.
      if (scan.given < scan.results) {
        ++scan.given;
        system.files[result(f)] =
            "0 " + std::to_string((scan.bound + scan.given) * 1000) + " 27500000 1 0 0 3 0 0";
      }
      system.files[control(f)] = std::string(scan.given == scan.results ? "0 " : "1 ") +
                                 std::to_string(scan.given) + " 0";
    }
  }

  // The lines the tool prints for `count` results of the planned scan
  // `index`, as the driver above gives them.
  std::vector<std::string> lines_of(int index, int count) {
    // Builds the expected lines from the same plan the run uses and the values the fake driver
    // writes, so a line from another scan or result fails the comparison.
    const planned_scan planned = plan_scans(options).scans[index];
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
      bs_result r;
      r.if_frequency = (planned.settings.scan_bounds[0] + i) * 1000;
      r.symbol_rate = 27500000;
      r.is_dvb_s2 = 1;
      r.fec = 3;
      lines.emplace_back(format_report_line(planned.settings, r).text);
    }
    return lines;
  }

  // Lines from several frontends arrive in polling order rather than plan order.
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// With one frontend the four scans run one after another in plan order: horizontal low, horizontal
// high, vertical low, vertical high.
TEST_F(SatelliteRun, OneFrontendRunsEveryScanInTurn) {
  add_frontend(0);
  const run_outcome outcome = run_satellite(options, false, system, frontends, "/fe");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.signal, 0);
  // Each request holds the bounds in Hz, the symbol rates in symbols per second and the frontend
  // number; 2150 MHz in Hz does not fit 32 bits and reads as 2150000000 − 4294967296 =
  // −2144967296. No polarisation is in the request, so the pair repeats.
  const std::vector<std::string> expected_requests = {
      "frontend 0: 950000000 1950000000 2000000 45000000 0",
      "frontend 0: 1100000000 -2144967296 2000000 45000000 0",
      "frontend 0: 950000000 1950000000 2000000 45000000 0",
      "frontend 0: 1100000000 -2144967296 2000000 45000000 0"};
  EXPECT_EQ(requests, expected_requests);
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) {
    for (const std::string& line : lines_of(i, 2)) expected.push_back(line);
  }
  // Two lines per scan, since results_by_bound is empty.
  EXPECT_EQ(system.printed, expected);
  // Each scan: the poll that sees it start, one per result.
  EXPECT_EQ(frontends.waits, 4 * 3);
  // No device or descriptor stays open, and with progress off nothing is told.
  EXPECT_EQ(frontends.open_devices(), 0u);
  EXPECT_EQ(system.open_descriptors(), 0u);
  EXPECT_TRUE(frontends.told.empty());
}

TEST_F(SatelliteRun, AFrontendThatFinishesEarlyTakesTheNextScan) {
  add_frontend(0);
  add_frontend(1);
  use_frontends({0, 1});
  // Low bands have 1 result, the high bands 6: frontend 1 keeps the
  // horizontal high band while frontend 0 runs the vertical low band, then
  // takes the vertical high band.
  results_by_bound = {{950, 1}, {1100, 6}};
  const run_outcome outcome = run_satellite(options, true, system, frontends, "/fe");
  EXPECT_EQ(outcome.status, 0);
  // Frontend 1 takes the second scan with its own number as the last field; frontend 0 is free
  // again after waits 2 and 4, so it takes both vertical scans while frontend 1's six-result scan
  // runs to wait 7.
  const std::vector<std::string> expected_requests = {
      "frontend 0: 950000000 1950000000 2000000 45000000 0",
      "frontend 1: 1100000000 -2144967296 2000000 45000000 1",
      "frontend 0: 950000000 1950000000 2000000 45000000 0",
      "frontend 0: 1100000000 -2144967296 2000000 45000000 0"};
  EXPECT_EQ(requests, expected_requests);
  std::vector<std::string> expected;
  for (const int scan : {0, 2}) {
    for (const std::string& line : lines_of(scan, 1)) expected.push_back(line);
  }
  for (const int scan : {1, 3}) {
    for (const std::string& line : lines_of(scan, 6)) expected.push_back(line);
  }
  // Lines of concurrent scans interleave, so only the sets are compared.
  EXPECT_EQ(sorted(system.printed), sorted(expected));
  // About as long as its longest chain: two 2-poll scans, then a 7-poll one.
  EXPECT_EQ(frontends.waits, 2 + 2 + 7);
  ASSERT_EQ(frontends.told.size(), 4u);
  // With progress on a line follows each scan's end: one result reads "transponder", six
  // "transponders"; told[0] and told[3] are the first and last scans to end, at waits 2 and 11.
  EXPECT_EQ(frontends.told[0],
            "blindscan-satellite: 1/4 horizontal low band (10700-11700 MHz) done on "
            "frontend 0: 1 transponder\n");
  EXPECT_EQ(frontends.told[3],
            "blindscan-satellite: 4/4 vertical high band (11700-12750 MHz) done on "
            "frontend 0: 6 transponders\n");
}

// Four frontends take the four scans at once; with three results each, every scan needs four
// waits, so the whole run takes four.
TEST_F(SatelliteRun, LinesOfConcurrentScansAreWholeAndPolledOnceASecond) {
  for (int32_t f = 0; f < 4; ++f) add_frontend(f);
  use_frontends({0, 1, 2, 3});
  results_by_bound = {{950, 3}, {1100, 3}};
  EXPECT_EQ(run_satellite(options, false, system, frontends, "/fe").status, 0);
  EXPECT_EQ(requests.size(), 4u);
  EXPECT_EQ(frontends.waits, 4);
  EXPECT_EQ(system.printed.size(), 12u);
  // Between two waits each frontend's control file is read once.
  int reads = 0;
  for (const std::string& call : system.calls) {
    // The fake logs each read as "read PATH", so this counts frontend 0's polls: one after each of
    // the four waits.
    if (call.starts_with("read /fe/0/bs_ctrl")) ++reads;
  }
  EXPECT_EQ(reads, 4);
}

// Frontend 0 fails to open with EBUSY, frontend 2 is a cable (QAM) frontend and frontend 3 has no
// device, so frontend 1 runs every scan alone.
TEST_F(SatelliteRun, BusyOrUnfitFrontendsAreLeftOutAndTheOthersTakeTheirScans) {
  fake_frontends::device busy;
  busy.open_error = EBUSY;
  fake_frontends::device cable;
  cable.type = FE_QAM;
  cable.name = "Fake DVB-C";
  add_frontend(0, busy);
  add_frontend(1);
  add_frontend(2, cable);
  use_frontends({0, 1, 2, 3});  // 3 is missing
  const run_outcome outcome = run_satellite(options, false, system, frontends, "/fe");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(requests.size(), 4u);
  for (const std::string& request : requests) {
    EXPECT_TRUE(request.starts_with("frontend 1: ")) << request;
  }
  // Four scans of two results each.
  EXPECT_EQ(system.printed.size(), 8u);
  // Left-out frontends are told in the listed order, each with its reason.
  const std::vector<std::string> told = {
      "blindscan-satellite: /dev/dvb/adapter0/frontend0 is in use by another program: "
      "Device or resource busy; left out\n",
      "blindscan-satellite: /dev/dvb/adapter0/frontend2 (Fake DVB-C) is not a satellite "
      "frontend; left out\n",
      "blindscan-satellite: /dev/dvb/adapter0/frontend3 cannot be opened: No such file or "
      "directory; left out\n"};
  EXPECT_EQ(frontends.told, told);
}

// With both frontends busy and only horizontal asked for, no scan starts and no wait happens.
TEST_F(SatelliteRun, NoUsableFrontendIsAFailure) {
  fake_frontends::device busy;
  busy.open_error = EBUSY;
  add_frontend(0, busy);
  add_frontend(1, busy);
  use_frontends({0, 1});
  options.vertical = false;
  const run_outcome outcome = run_satellite(options, true, system, frontends, "/fe");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(system.printed.empty());
  EXPECT_EQ(frontends.waits, 0);
  // The first two lines told name the busy frontends; then each planned scan is named as not
  // scanned.
  ASSERT_EQ(frontends.told.size(), 4u);
  EXPECT_EQ(frontends.told[2],
            "blindscan-satellite: horizontal low band (10700-11700 MHz) not scanned: no "
            "usable frontend left\n");
  EXPECT_EQ(frontends.told[3],
            "blindscan-satellite: horizontal high band (11700-12750 MHz) not scanned: no "
            "usable frontend left\n");
}

// Frontend 0 opens but has no control file, so it is closed and left out and frontend 1 runs all
// four scans.
TEST_F(SatelliteRun, AFrontendWithoutBlindScanIsLeftOut) {
  add_frontend(0);
  add_frontend(1);
  system.files.erase(control(0));
  use_frontends({0, 1});
  EXPECT_EQ(run_satellite(options, false, system, frontends, "/fe").status, 0);
  EXPECT_EQ(requests.size(), 4u);
  for (const std::string& request : requests) {
    EXPECT_TRUE(request.starts_with("frontend 1: ")) << request;
  }
  const std::vector<std::string> told = {
      "blindscan-satellite: /dev/dvb/adapter0/frontend0 has no blind scan at "
      "/fe/0/bs_ctrl; left out\n"};
  EXPECT_EQ(frontends.told, told);
  EXPECT_EQ(frontends.open_devices(), 0u);
}

// Frontend 0's low band gives result 1 at wait 2, which is printed; at wait 3 the fake writes
// result 2 and then removes the control file, so the next poll cannot open it and that result
// never prints.
TEST_F(SatelliteRun, AScanWhoseFrontendVanishesIsCutShortAndAFailure) {
  add_frontend(0);
  add_frontend(1);
  use_frontends({0, 1});
  results_by_bound = {{950, 3}, {1100, 3}};
  // Frontend 0's blind scan disappears after its first result.
  frontends.on_wait = [this] {
    move_driver_on();
    if (frontends.waits == 3) system.files.erase(control(0));
    return 0;
  };
  const run_outcome outcome = run_satellite(options, true, system, frontends, "/fe");
  // Status 1 because the cut scan counts as not run; it is not handed on, as none of frontend 1's
  // three requests repeats the horizontal low band.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.signal, 0);
  const std::vector<std::string> expected_requests = {
      "frontend 0: 950000000 1950000000 2000000 45000000 0",
      "frontend 1: 1100000000 -2144967296 2000000 45000000 1",
      "frontend 1: 950000000 1950000000 2000000 45000000 1",
      "frontend 1: 1100000000 -2144967296 2000000 45000000 1"};
  EXPECT_EQ(requests, expected_requests);
  // One line from the cut scan and three from each of frontend 1's three scans.
  EXPECT_EQ(system.printed.size(), 1u + 3u * 3u);
  ASSERT_FALSE(frontends.told.empty());
  EXPECT_EQ(frontends.told[0],
            "blindscan-satellite: horizontal low band (10700-11700 MHz) cut short: "
            "/fe/0/bs_ctrl is gone; frontend 0 left out\n");
  for (const std::string& line : frontends.told) {
    EXPECT_EQ(line.find("horizontal low band (10700-11700 MHz) done"), std::string::npos)
        << line;
  }
  EXPECT_EQ(frontends.open_devices(), 0u);
  EXPECT_EQ(system.open_descriptors(), 0u);
}

// Each frontend runs a five-result scan; the hook returns SIGTERM at wait 3, after each frontend's
// first result has been printed.
TEST_F(SatelliteRun, AStopSignalClosesEveryFrontendAndEndsTheRun) {
  add_frontend(0);
  add_frontend(1);
  use_frontends({0, 1});
  results_by_bound = {{950, 5}, {1100, 5}};
  stop_at_wait = 3;
  const run_outcome outcome = run_satellite(options, false, system, frontends, "/fe");
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_EQ(frontends.waits, 3);
  EXPECT_EQ(frontends.open_devices(), 0u);
  EXPECT_EQ(system.open_descriptors(), 0u);
  // Two polls each before the stop: one line each, and nothing after it.
  EXPECT_EQ(system.printed.size(), 2u);
  // The last call on the frontends is a close, so nothing is opened after the stop.
  EXPECT_EQ(frontends.calls.back().substr(0, 6), "close ");
  // No scan is requested after the stop.
  EXPECT_EQ(requests.size(), 2u);
}

}  // namespace
}  // namespace blindscan
