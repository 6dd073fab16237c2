// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "scan/posix_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <cerrno>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "scan/blindscan.h"

namespace blindscan {
namespace {

// Real files under a fresh temporary directory; the pause only counts.
class PosixFiles : public ::testing::Test {
 protected:
  // Only the pause is replaced, by a counter, so tests finish at once while file calls go to the
  // real filesystem.
  struct counting_system : posix_system {
    int pauses = 0;
    void pause_one_second() override { ++pauses; }
  };

  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array, not a pointer to
    // a literal.
    char pattern[] = "/tmp/blindscan-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    ASSERT_EQ(std::system(("rm -rf " + root_).c_str()), 0);
  }

  // A directory named by the index under `root_`, the layout `make_frontend_paths(index, root_)`
  // points into.
  std::string make_frontend(int index) {
    const std::string dir = root_ + "/" + std::to_string(index);
    EXPECT_EQ(mkdir(dir.c_str(), 0755), 0);
    return dir;
  }
  static void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int run(std::vector<const char*> args) {
    // argv[0] is prepended because parsing starts at position 1.
    args.insert(args.begin(), "blindscan");
    return run_blindscan(static_cast<int>(args.size()), args.data(), system_,
                         root_.c_str());
  }

  std::string root_;
  counting_system system_;
};

// A 400-byte file of 'x': the request must fill exactly bytes 0 to 255 (its text, then NULs) and
// leave bytes 256 to 399 as they were, so no truncation happens.
TEST_F(PosixFiles, RequestOverwritesOnlyTheFirst256Bytes) {
  const std::string control = make_frontend(0) + "/bs_ctrl";
  const std::string before(400, 'x');
  write_file(control, before);
  scan_settings settings;
  settings.scan_bounds[0] = 950;
  settings.scan_bounds[1] = 2150;
  settings.scan_bounds[2] = 2;
  settings.scan_bounds[3] = 45;
  settings.frontend_index = 0;
  start_scan(settings, make_frontend_paths(0, root_.c_str()), system_);
  const std::string text = "950000000 -2144967296 2000000 45000000 0";
  EXPECT_EQ(read_file(control), text + std::string(256 - text.size(), '\0') +
                                    before.substr(256));
}

// The frontend directory exists but has no bs_ctrl. The run still ends with status 0 after one
// pause, and the write open must not create the file.
TEST_F(PosixFiles, MissingControlFileIsNotCreated) {
  const std::string dir = make_frontend(1);
  EXPECT_EQ(run({"950", "2150", "2", "45", "0", "0", "1"}), 0);
  EXPECT_EQ(access((dir + "/bs_ctrl").c_str(), F_OK), -1);
  EXPECT_EQ(system_.pauses, 1);
}

// Not even the directory exists; the same single pause and status 0, and nothing is created.
TEST_F(PosixFiles, MissingFrontendDirectoryGivesThePauseAndStatus0) {
  EXPECT_EQ(run({"950", "2150", "2", "45", "0", "0", "7"}), 0);
  EXPECT_EQ(access((root_ + "/7").c_str(), F_OK), -1);
  EXPECT_EQ(system_.pauses, 1);
}

TEST_F(PosixFiles, ReadsAtMostTheSizeAsked) {
  const std::string path = make_frontend(0) + "/bs_info";
  write_file(path, std::string(300, '7'));
  const int fd = system_.open_for_reading(path.c_str());
  ASSERT_GE(fd, 0);
  char buffer[200];
  // 128 of 300 bytes: one read never returns more than asked.
  EXPECT_EQ(system_.read(fd, buffer, 128), 128);
  system_.close(fd);
  EXPECT_EQ(system_.open_for_reading((root_ + "/none").c_str()), -1);
}

TEST_F(PosixFiles, ControlFileOpensWriteOnlyWithoutTruncating) {
  const std::string path = make_frontend(0) + "/bs_ctrl";
  write_file(path, "abc");
  const int fd = system_.open_for_writing(path.c_str());
  ASSERT_GE(fd, 0);
  // The access mode must be write-only, without O_APPEND; reading the file back afterwards shows
  // opening did not truncate it.
  const int flags = fcntl(fd, F_GETFL);
  EXPECT_EQ(flags & O_ACCMODE, O_WRONLY);
  EXPECT_EQ(flags & O_APPEND, 0);
  system_.close(fd);
  EXPECT_EQ(read_file(path), "abc");
}

// A handler that does nothing: the default action for SIGALRM ends the process, whereas a handled
// signal only interrupts the sleep with EINTR.
void ignore_signal(int) {}

TEST(PosixPause, LastsTheFullSecondThroughASignal) {
  struct sigaction action {};
  action.sa_handler = ignore_signal;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer{};
  // One shot after 200 ms, since `it_interval` stays zero; the pause must still last the full
  // second.
  timer.it_value.tv_usec = 200000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  posix_system system;
  const auto start = std::chrono::steady_clock::now();
  system.pause_one_second();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Restores the earlier handler before the check, so a failure does not leave this handler
  // installed.
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(elapsed, std::chrono::seconds(1));
}

// A kernel as the pause sees it: a clock in milliseconds, whether it has
// the sleep call, and a signal that interrupts the next call after some time.
struct fake_kernel {
  bool has_sleep = true;
  bool has_clock = true;
  // Starts at 5000 ms, so one full pause must leave it at 6000 in every case below.
  long long clock_ms = 5000;
  int signal_after_ms = -1;  // interrupts the next sleep or wait once
  int sleeps = 0, waits = 0, clock_reads = 0;

  // How long a call asking for `ms` runs, and whether a signal ended it.
  bool runs(long long ms, long long& ran) {
    ran = ms;
    // Only a signal strictly before the end interrupts. Example: 1000 ms asked, signal at 300: the
    // clock moves 300 to 5300, errno is EINTR, and the signal is cleared so the retry runs
    // through.
    if (signal_after_ms >= 0 && signal_after_ms < ms) {
      ran = signal_after_ms;
      signal_after_ms = -1;
      clock_ms += ran;
      errno = EINTR;
      return false;
    }
    clock_ms += ms;
    return true;
  }
};
// Global because `pause_calls` holds plain function pointers, which cannot capture; each case
// assigns it afresh.
fake_kernel kernel;

int fake_sleep(timespec* remaining) {
  ++kernel.sleeps;
  if (!kernel.has_sleep) {
    errno = ENOSYS;
    return -1;
  }
  const long long ms = remaining->tv_sec * 1000 + remaining->tv_nsec / 1000000;
  long long ran = 0;
  const bool whole = kernel.runs(ms, ran);
  // Example: {1, 0} is 1000 ms; interrupted after 300, the remainder becomes {0, 700000000}, so
  // the retry sleeps 700.
  remaining->tv_sec = (ms - ran) / 1000;
  remaining->tv_nsec = (ms - ran) % 1000 * 1000000;
  return whole ? 0 : -1;
}
int fake_now(timespec* now) {
  ++kernel.clock_reads;
  if (!kernel.has_clock) {
    errno = ENOSYS;
    return -1;
  }
  now->tv_sec = kernel.clock_ms / 1000;
  now->tv_nsec = kernel.clock_ms % 1000 * 1000000;
  return 0;
}
int fake_wait(int ms) {
  ++kernel.waits;
  long long ran = 0;
  return kernel.runs(ms, ran) ? 0 : -1;
}

// Trace of "a signal during the wait": sleep answers ENOSYS, the deadline is read as 6000, a 1000
// ms wait is cut at 5300, the clock gives 700 left, and a 700 ms wait reaches 6000: 1 sleep, 2
// waits.
TEST(PosixPause, HoldsOnKernelsWithEitherKindOfTimeCalls) {
  const pause_calls calls{fake_sleep, fake_now, fake_wait};
  struct {
    const char* name;
    fake_kernel kernel;
    int sleeps, waits;
    bool sleep_missing;
  } const cases[] = {
      {"32-bit time calls only (kernels 3.x, 4.x)", {}, 1, 0, false},
      {"sleep interrupted by a signal", {true, true, 5000, 300}, 2, 0, false},
      {"64-bit time calls only", {false}, 1, 1, true},
      {"64-bit only, a signal during the wait", {false, true, 5000, 300}, 1, 2,
       true},
      {"no sleep and no clock", {false, false}, 1, 1, true},
  };
  for (const auto& c : cases) {
    kernel = c.kernel;
    bool sleep_missing = false;
    pause_one_second(calls, sleep_missing);
    EXPECT_EQ(kernel.clock_ms, 6000) << c.name;
    EXPECT_EQ(kernel.sleeps, c.sleeps) << c.name;
    EXPECT_EQ(kernel.waits, c.waits) << c.name;
    EXPECT_EQ(sleep_missing, c.sleep_missing) << c.name;
  }
}

TEST(PosixPause, KernelWithoutTheSleepCallIsAskedOnce) {
  const pause_calls calls{fake_sleep, fake_now, fake_wait};
  // No sleep call: only the first pause asks for it, and all three go straight to waits.
  kernel = fake_kernel{false};
  bool sleep_missing = false;
  for (int pause = 0; pause < 3; ++pause) pause_one_second(calls, sleep_missing);
  EXPECT_EQ(kernel.clock_ms, 8000);
  EXPECT_EQ(kernel.sleeps, 1);
  EXPECT_EQ(kernel.waits, 3);
  // One clock read a pause for its deadline, none after a wait that ran out.
  EXPECT_EQ(kernel.clock_reads, 3);
}

TEST(PosixPrint, LineReachesAPipeAtOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Flushes first so nothing already buffered lands in the pipe.
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_EQ(dup2(fds[1], STDOUT_FILENO), STDOUT_FILENO);
  {
    // The constructor gives stdout its 128-byte full buffer, so only the flush in `print` can push
    // the line into the pipe before this scope ends.
    posix_system system;
    system.print("OK HORIZONTAL 10750000 27500000 DVB-S  \n");
  }
  // Non-blocking, so a line that never arrived makes the read fail instead of hanging the test.
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  char buffer[128] = {};
  const ssize_t count = read(fds[0], buffer, sizeof buffer - 1);
  dup2(saved, STDOUT_FILENO);
  // Puts stdout back on a stdio-chosen, line-buffered buffer, away from posix_system's static one.
  setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  close(saved);
  close(fds[0]);
  close(fds[1]);
  EXPECT_STREQ(buffer, "OK HORIZONTAL 10750000 27500000 DVB-S  \n");
  // 40 is the byte count of the line, newline included: it arrived whole.
  EXPECT_EQ(count, 40);
}

}  // namespace
}  // namespace blindscan
