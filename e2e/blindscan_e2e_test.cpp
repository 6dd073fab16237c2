// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The real blindscan binary against the simulated driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/end_to_end.h"
#include "e2e/scan_run.h"

namespace blindscan_e2e {
namespace {

// The first four arguments are the bounds the request gives in MHz (950, 2150, 2, 45). The seventh
// chooses the frontend: a 5 reaches none and a 1 reads frontend 1. Six arguments are refused.
const std::vector<std::string> kArgs = {"950", "2150", "2", "45", "0", "0", "0"};

// A DVB-S2 transponder at `khz` (Ku low band), and the line the tool prints.
std::string tp(int khz) {
  return "transponder " + std::to_string(khz) +
         " 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF FEC_3_4 8PSK ROLLOFF_35\n";
}
// The report line ends with a space before its newline, as the tool prints it.
std::string line(int khz) {
  return "OK HORIZONTAL " + std::to_string(khz) +
         " 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF FEC_3_4 8PSK ROLLOFF_35 \n";
}

// One time per read-only open of the control file; the tests count these as polls and time them
// against each other.
std::vector<double> control_reads(const scan_run& run) {
  std::vector<double> times;
  for (const log_entry& e : run.events("open frontend/0/bs_ctrl O_RDONLY")) {
    times.push_back(e.time);
  }
  return times;
}

// With one argument short, the tool exits 255 before opening anything, so the simulator logs
// nothing.
TEST_F(EndToEnd, RefusedCommandLineTouchesNothing) {
  const scan_run run = run_scan(tp(10800000), {"950", "2150", "2", "45", "0", "0"});
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(run.lines.empty());
  EXPECT_EQ(run.err, "");
  // gtest builds this message only when the check fails, so front() is taken only from a non-empty
  // log.
  EXPECT_TRUE(run.log.empty()) << run.log.front().event;
}

TEST_F(EndToEnd, RequestAsTheDriverSeesIt) {
  const scan_run run = run_scan(tp(10800000), kArgs);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.texts(), std::vector<std::string>{line(10800000)});
  ASSERT_GE(run.log.size(), 4u);
  EXPECT_EQ(run.log[0].event, "open frontend/0/bs_ctrl O_WRONLY");
  // The request fills the control file's 256 bytes: a 40-character text and 216 NULs. The bounds
  // are multiplied by 1000000 with wrapping, so 2150 MHz reaches the file as -2144967296.
  EXPECT_EQ(run.log[1].event,
            "write frontend/0/bs_ctrl offset 0 size 256 "
            "\"950000000 -2144967296 2000000 45000000 0\" + 216 NUL");
  // The simulator reads the values back as unsigned Hz, giving again the MHz bounds the arguments
  // named.
  EXPECT_EQ(run.log[2].event, "request bounds-mhz 950,2150,2,45 frontend 0");
  EXPECT_EQ(run.events("write").size(), 1u);
  // The control file is only opened and written in place, never created or truncated.
  EXPECT_TRUE(run.events("create").empty());
  EXPECT_TRUE(run.events("truncate").empty());
}

// Each bound wraps when multiplied by 1000000, and the driver reads it as unsigned. 4294 becomes
// -967296, read as 4294000000 Hz, that is 4294 MHz. -2150 becomes 2144967296, cut down to 2144
// MHz, and 5000 becomes 705032704, or 705 MHz. The 42-character text plus 214 NULs again fills 256
// bytes.
TEST_F(EndToEnd, WrappingBoundsReachTheDriverAsUnsignedMegahertz) {
  const scan_run run =
      run_scan("done\n", {"4294", "-2150", "3000", "5000", "0", "0", "0"});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.events("request").size(), 1u);
  EXPECT_EQ(run.events("request")[0].event,
            "request bounds-mhz 4294,2144,3000,705 frontend 0");
  EXPECT_EQ(run.events("write")[0].event,
            "write frontend/0/bs_ctrl offset 0 size 256 "
            "\"-967296 2144967296 -1294967296 705032704 0\" + 214 NUL");
}

// Cadence tolerances leave room for an emulated tool; the benchmark measures.
TEST_F(EndToEnd, PollsOneSecondApartAndEndsOneSecondAfterDone) {
  const scan_run run = run_scan("wait 2\n", kArgs);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.lines.empty());
  const std::vector<double> reads = control_reads(run);
  ASSERT_EQ(reads.size(), 4u);  // three steps, then busy 0
  ASSERT_FALSE(run.events("write").empty());
  // The first poll comes at least one full pause after the request is written, and under 1.5 s
  // after it.
  const double first = reads[0] - run.events("write")[0].time;
  EXPECT_GE(first, 1.0);
  EXPECT_LT(first, 1.5);
  for (size_t i = 1; i < reads.size(); ++i) {
    EXPECT_GE(reads[i] - reads[i - 1], 1.0) << "poll " << i;
    EXPECT_LT(reads[i] - reads[i - 1], 1.5) << "poll " << i;
  }
  // After the poll that finds the scan over, the tool still pauses once before it ends.
  EXPECT_GE(run.ended - reads.back(), 1.0);
  EXPECT_LT(run.ended - reads.back(), 1.5);
}

// A y2038-clean kernel has no 32-bit time calls; a C library that asks for
// them first gets ENOSYS, and the pause must still last its second.
TEST_F(EndToEnd, PollsOneSecondApartOnAKernelWithoutTheSleepCalls) {
  // The third argument is a command the tool runs under; here it is the one named by
  // BLINDSCAN_WITHOUT_SLEEP_CALLS.
  const scan_run run =
      run_scan(tp(10714000) + "wait 2\n", kArgs, {BLINDSCAN_WITHOUT_SLEEP_CALLS});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.texts(), std::vector<std::string>{line(10714000)});
  const std::vector<double> reads = control_reads(run);
  ASSERT_EQ(reads.size(), 4u);
  for (size_t i = 1; i < reads.size(); ++i) {
    EXPECT_GE(reads[i] - reads[i - 1], 1.0) << "poll " << i;
    EXPECT_LT(reads[i] - reads[i - 1], 1.5) << "poll " << i;
  }
  EXPECT_GE(run.ended - reads.back(), 1.0);
}

TEST_F(EndToEnd, EachLineArrivesBeforeTheNextPoll) {
  const scan_run run =
      run_scan(tp(10714000) + "wait\n" + tp(10729000) + "wait\n" + tp(10744000),
               kArgs);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.texts(), (std::vector<std::string>{
                             line(10714000), line(10729000), line(10744000)}));
  const std::vector<log_entry> served = run.events("served frontend/0");
  const std::vector<double> reads = control_reads(run);
  ASSERT_EQ(served.size(), 3u);
  ASSERT_EQ(reads.size(), 4u);
  // Line i follows the serving of result i and precedes poll i + 1, so no line waits in a buffer
  // across a pause.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(run.lines[i].time, served[i].time) << "line " << i;
    EXPECT_LT(run.lines[i].time, reads[i + 1]) << "line " << i;
  }
}

TEST_F(EndToEnd, VanishedControlFileEndsTheRunAtOnce) {
  const scan_run run = run_scan(tp(10714000) + "wait\nvanish control\n", kArgs);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.texts(), std::vector<std::string>{line(10714000)});
  const std::vector<double> reads = control_reads(run);
  ASSERT_EQ(reads.size(), 2u);
  // The pause after the last poll, then a failed open and no further pause.
  EXPECT_GE(run.ended - reads.back(), 1.0);
  EXPECT_LT(run.ended - reads.back(), 1.5);
}

// Frontend 5 does not exist, so the tool touches no driver file and ends after a pause of at least
// a second.
TEST_F(EndToEnd, MissingFrontendEndsAfterOneSecond) {
  const scan_run run = run_scan(tp(10714000), {"950", "2150", "2", "45", "0", "0", "5"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.lines.empty());
  EXPECT_TRUE(run.log.empty());
  EXPECT_GE(run.ended - run.started, 1.0);
  EXPECT_LT(run.ended - run.started, 3.0);  // room for an emulated start-up
}

// The scenario never ends the scan, so timeout stops the tool after 6 s with its status 124. The
// line served before that must already be on the output.
TEST_F(EndToEnd, ScanThatNeverEndsKeepsItsFlushedLines) {
  const scan_run run =
      run_scan("forever\n" + tp(10714000), kArgs, {"timeout", "6"});
  EXPECT_EQ(run.status, 124);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.texts(), std::vector<std::string>{line(10714000)});
  EXPECT_GE(control_reads(run).size(), 2u);
}

// A captured report replayed through the simulator comes out unchanged.
TEST_F(EndToEnd, ReplayReproducesACapturedScan) {
  const std::string capture =
      std::string(BLINDSCAN_SOURCE_DIR) + "/sim/scenarios/sample-capture.txt";
  std::ifstream in(capture);
  std::vector<std::string> expected;
  // getline drops each newline, so it is added back to match the tool's lines.
  for (std::string text; std::getline(in, text);) expected.push_back(text + "\n");
  ASSERT_FALSE(expected.empty());
  // With an empty scenario, the fourth argument hands the simulator --replay and the capture to
  // serve.
  const scan_run run = run_scan("", {"950", "2150", "2", "45", "1", "0", "0"}, {},
                                {"--replay", capture});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.texts(), expected);
}

TEST_F(EndToEnd, SimulatorNamesTheBadLineOfAScenario) {
  const scan_run run = run_scan("wait\n\nbogus 1\n", kArgs);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(".scenario:3: unknown keyword 'bogus'\n"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.lines.empty());
  EXPECT_TRUE(run.log.empty());
}

// Tracing and heap checks see the native binary only, not an emulator.
class NativeCost : public EndToEnd {
 protected:
  // Skips when BLINDSCAN_TOOL names an emulator command or BLINDSCAN_SANITIZED is set, so costs
  // are measured only on the native binary.
  void SetUp() override {
    EndToEnd::SetUp();
    const char* tool = std::getenv("BLINDSCAN_TOOL");
    if (tool != nullptr && *tool != '\0') GTEST_SKIP() << "emulated tool";
    if (std::getenv("BLINDSCAN_SANITIZED") != nullptr) {
      GTEST_SKIP() << "sanitized tool";
    }
  }
};

// The system calls of a trace, from strace ("read(3, ...) = 7") or from
// qemu-user ("1234 read(3,...) = 7"), as "startup N" for those before the
// request, then "idle N" or "printing N" for each poll between two pauses
// (the pause itself not counted).
std::vector<std::string> calls_per_poll(const std::string& trace_path) {
  std::ifstream trace(trace_path);
  std::vector<std::string> polls;
  int count = 0;
  bool printed = false, paused = false;
  for (std::string call; std::getline(trace, call);) {
    // Drops a qemu-user process number and its blank so that the call's name comes first; a line
    // of only digits and blanks is skipped.
    const size_t name = call.find_first_not_of("0123456789 ");
    if (name == std::string::npos) continue;
    call.erase(0, name);
    if (call.rfind("execve(", 0) == 0) continue;
    // The first open of the control file for writing ends start-up, and the count so far excludes
    // that open. The count is not reset here, so calls between it and the first pause are never
    // reported.
    if (polls.empty() && call.find("bs_ctrl\",") != std::string::npos &&
        call.find("O_WRONLY") != std::string::npos) {
      polls.push_back("startup " + std::to_string(count));
    }
    // A pause closes a poll only once a first pause has been seen. The calls since the last pause
    // are then reported and the count starts again.
    if (call.rfind("clock_nanosleep", 0) == 0 || call.rfind("nanosleep(", 0) == 0) {
      if (paused) polls.push_back((printed ? "printing " : "idle ") + std::to_string(count));
      paused = true;
      count = 0;
      printed = false;
      continue;
    }
    if (call.rfind("exit_group(", 0) == 0) continue;
    // A write or writev to descriptor 1 marks the poll as printing.
    if (call.rfind("write(1,", 0) == 0 || call.rfind("writev(1,", 0) == 0) printed = true;
    ++count;
  }
  return polls;
}

// Seven calls for a poll that prints a line, three for one that does not.
const std::vector<std::string> kTwoPrintingPolls = {"printing 7", "idle 3", "printing 7",
                                                    "idle 3"};

TEST_F(NativeCost, ThreeSystemCallsPerIdlePollAndSevenPerPrintingPoll) {
  char trace[] = "/tmp/blindscan-e2e-trace.XXXXXX";
  // mkstemp creates the file under a unique name; only its path is needed, so the descriptor is
  // closed at once.
  close(mkstemp(trace));
  const scan_run run = run_scan(tp(10714000) + "wait\nwait\n" + tp(10729000), kArgs,
                                {"strace", "-qq", "-o", trace});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines.size(), 2u);
  std::vector<std::string> polls = calls_per_poll(trace);
  ASSERT_FALSE(polls.empty());
  polls.erase(polls.begin());  // the dynamic loader's start-up
  EXPECT_EQ(polls, kTwoPrintingPolls);
  std::remove(trace);
}

// The receiver binary as qemu-user runs it, traced by qemu itself: a static
// musl binary starts with next to no system calls, and polls as the native
// one does.
class ReceiverCost : public EndToEnd {
 protected:
  // Runs only when BLINDSCAN_TOOL runs the tool through a qemu- emulator, whose own trace takes
  // the place of strace.
  void SetUp() override {
    EndToEnd::SetUp();
    const char* tool = std::getenv("BLINDSCAN_TOOL");
    if (tool == nullptr || std::string(tool).find("qemu-") == std::string::npos) {
      GTEST_SKIP() << "not an emulated receiver binary";
    }
  }
};

TEST_F(ReceiverCost, StartsWithAtMostTwoSystemCallsAndPollsLikeTheNativeOne) {
  char trace[] = "/tmp/blindscan-e2e-qemu-trace.XXXXXX";
  close(mkstemp(trace));
  // Set in this process so that the emulator started from it inherits them, and unset afterwards
  // so later runs are not traced.
  setenv("QEMU_STRACE", "1", 1);
  setenv("QEMU_LOG_FILENAME", trace, 1);
  const scan_run run = run_scan(tp(10714000) + "wait\nwait\n" + tp(10729000), kArgs);
  unsetenv("QEMU_STRACE");
  unsetenv("QEMU_LOG_FILENAME");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines.size(), 2u);
  std::vector<std::string> polls = calls_per_poll(trace);
  ASSERT_FALSE(polls.empty());
  const std::string startup = polls.front();
  // The static binary makes one or two calls before its request.
  EXPECT_TRUE(startup == "startup 1" || startup == "startup 2") << startup;
  polls.erase(polls.begin());
  EXPECT_EQ(polls, kTwoPrintingPolls);
  std::remove(trace);
}

TEST_F(NativeCost, AWholeRunAllocatesNothing) {
  const scan_run run = run_scan(tp(10714000) + "wait\n" + tp(10729000), kArgs,
                                {"valgrind", "--error-exitcode=99"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.lines.size(), 2u);
  // valgrind's heap summary on stderr must show no allocation over the whole run.
  EXPECT_NE(run.err.find("total heap usage: 0 allocs, 0 frees"), std::string::npos)
      << run.err;
}

struct fault_case {
  const char* name;
  std::string scenario;
  std::vector<std::string> lines;
  // Cases take kArgs unless they name other arguments.
  std::vector<std::string> args = kArgs;
};

// Lets gtest name a parameter by its case name instead of dumping its bytes.
void PrintTo(const fault_case& c, std::ostream* out) { *out << c.name; }

class Faults : public EndToEnd,
               public ::testing::WithParamInterface<fault_case> {};

// Every fault leaves the run succeeding with nothing on stderr; only the report lines kept differ.
TEST_P(Faults, PrintsExactlyWhatTheDriverLetsItKeep) {
  const fault_case& c = GetParam();
  const scan_run run = run_scan(c.scenario, c.args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.texts(), c.lines);
}

// Each case pairs a scenario of driver faults with the lines the tool must still print. Of several
// results served between two polls, only the last is printed, and a result counter that steps back
// still yields new lines. A result text that is malformed, out of range or holds a NUL is not
// printed, while later results are.
INSTANTIATE_TEST_SUITE_P(
    Driver, Faults,
    ::testing::Values(
        fault_case{"control_read_eio", "fail control eio\n" + tp(10714000),
                   {line(10714000)}},
        fault_case{"control_read_empty", "fail control empty 2\n" + tp(10714000),
                   {line(10714000)}},
        fault_case{"result_read_eio", "fail result eio 2\n" + tp(10714000) + "wait 3\n",
                   {line(10714000)}},
        fault_case{"result_read_empty",
                   "fail result empty 2\n" + tp(10714000) + "wait 3\n",
                   {line(10714000)}},
        fault_case{"result_missing", "hide-result 2\n" + tp(10714000) + "wait 3\n",
                   {line(10714000)}},
        fault_case{"result_missing_until_the_end",
                   "hide-result 9\n" + tp(10714000) + "wait\n", {}},
        fault_case{"request_write_fails", "request eio\n" + tp(10714000), {}},
        fault_case{"request_write_short", "request short\n" + tp(10714000), {}},
        fault_case{"control_vanishes",
                   tp(10714000) + "wait\n" + tp(10729000) + "vanish control\nwait\n" +
                       tp(10744000),
                   {line(10714000), line(10729000)}},
        fault_case{"frontend_vanishes",
                   tp(10714000) + "wait\n" + tp(10729000) + "vanish frontend\nwait\n" +
                       tp(10744000),
                   {line(10714000)}},
        fault_case{"short_control_text",
                   tp(10714000) + "control \"1\"\nwait\n" + tp(10729000),
                   {line(10729000)}},
        fault_case{"malformed_control_text",
                   tp(10714000) + "control \"busy\"\nwait\ncontrol \"1 x 0\"\nwait\n",
                   {line(10714000)}},
        fault_case{"malformed_result",
                   tp(10714000) + "wait\nresult-text \"0 1 2 x\"\nwait\n" + tp(10744000),
                   {line(10714000), line(10744000)}},
        fault_case{"out_of_range_result",
                   tp(10714000) +
                       "wait\nresult-text \"0 1 2 3 4 5 6 7 2147483648\"\nwait\n" +
                       tp(10744000),
                   {line(10714000), line(10744000)}},
        fault_case{"overlong_texts",
                   tp(10714000) + "wait\nresult-text \"" + std::string(125, ' ') +
                       "0 964000 27500000 1 2 1 3 1 0\"\nwait\ncontrol \"" +
                       std::string(130, ' ') + "0 0 0\"\nwait\n" + tp(10759000),
                   {line(10714000), line(10759000)}},
        fault_case{"nul_in_texts",
                   "control \"1\\0 1 0\"\n" + tp(10714000) +
                       "wait\nresult-text \"0 964000\\0 27500000 1 2 1 3 1 0\"\nwait\n" +
                       tp(10744000),
                   {line(10744000)}},
        fault_case{"several_results_between_polls",
                   tp(10714000) + tp(10729000) + "wait\n" + tp(10744000) + tp(10759000),
                   {line(10729000), line(10759000)}},
        fault_case{"counter_returns_to_an_earlier_value",
                   tp(10714000) + "wait\n" + tp(10729000) + "wait\n" + tp(10744000) +
                       "counter 1\n",
                   {line(10714000), line(10729000), line(10744000)}},
        fault_case{"done_with_a_new_result", tp(10714000) + "done\n",
                   {line(10714000)}},
        fault_case{"counter_stays_0", "wait 2\n", {}},
        fault_case{"second_frontend",
                   "frontend 0\n" + tp(10714000) + "frontend 1\n" + tp(10729000),
                   {line(10729000)},
                   {"950", "2150", "2", "45", "0", "0", "1"}}),
    [](const ::testing::TestParamInfo<fault_case>& param) {
      // The case name becomes the test name's suffix, so it may hold only letters, digits and
      // underscores.
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace blindscan_e2e
