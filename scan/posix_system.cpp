// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// POSIX implementation of the tool's outside world.
#include "scan/posix_system.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "report/report_line.h"

namespace blindscan {

posix_system::posix_system() {
  // stdio's own buffer for stdout would come from the heap.
  // Room for the longest line, so that each line leaves in one write.
  static char stdout_buffer[128];
  static_assert(sizeof stdout_buffer > kMaxReportLineLength);
  (void)std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

int posix_system::open_for_reading(const char* path) {
  return ::open(path, O_RDONLY);
}

int posix_system::open_for_writing(const char* path) {
  return ::open(path, O_WRONLY);
}

long posix_system::read(int fd, char* buffer, size_t size) {
  return static_cast<long>(::read(fd, buffer, size));
}

void posix_system::write(int fd, const char* bytes, size_t size) {
  [[maybe_unused]] const ssize_t written = ::write(fd, bytes, size);
}

void posix_system::close(int fd) { ::close(fd); }

namespace {

constexpr long kNanosecondsPerSecond = 1000000000;

// Whole milliseconds from `now` to `deadline`, rounded up; 0 once it passed.
// REQUIRES: `deadline` at most a second after `now`. The arithmetic stays in
// 32 bits, so that no 64-bit division routine enters a 32-bit binary.
int milliseconds_until(const timespec& deadline, const timespec& now) {
  const auto seconds = deadline.tv_sec - now.tv_sec;
  if (seconds < 0 || seconds > 1) return seconds < 0 ? 0 : 1000;
  const long nanoseconds = static_cast<long>(seconds) * kNanosecondsPerSecond +
                           (deadline.tv_nsec - now.tv_nsec);
  if (nanoseconds <= 0) return 0;
  return static_cast<int>((nanoseconds + 999999) / 1000000);
}

void wait_one_second(const pause_calls& calls) {
  timespec deadline{};
  if (calls.now(&deadline) != 0) {
    // No clock either: one uninterrupted wait is the best there is.
    while (calls.wait_ms(1000) != 0 && errno == EINTR) {
    }
    return;
  }
  deadline.tv_sec += 1;
  int left = 1000;
  // A wait that ran out took at least what it was asked for.
  while (calls.wait_ms(left) != 0 && errno == EINTR) {
    timespec now{};
    if (calls.now(&now) != 0) return;
    left = milliseconds_until(deadline, now);
    if (left == 0) return;
  }
}

int sleep_remaining(timespec* remaining) {
  return ::nanosleep(remaining, remaining);
}
int monotonic_now(timespec* now) { return ::clock_gettime(CLOCK_MONOTONIC, now); }
int wait_milliseconds(int milliseconds) {
  return ::poll(nullptr, 0, milliseconds) < 0 ? -1 : 0;
}

}  // namespace

void pause_one_second(const pause_calls& calls, bool& sleep_missing) {
  if (!sleep_missing) {
    timespec remaining{1, 0};
    int status = 0;
    while ((status = calls.sleep(&remaining)) != 0 && errno == EINTR) {
    }
    if (status == 0 || errno != ENOSYS) return;
    sleep_missing = true;
  }
  wait_one_second(calls);
}

void posix_system::pause_one_second() {
  static constexpr pause_calls kCalls{sleep_remaining, monotonic_now,
                                      wait_milliseconds};
  blindscan::pause_one_second(kCalls, sleep_missing_);
}

void posix_system::print(const char* line) {
  (void)std::fputs(line, stdout);
  (void)std::fflush(stdout);
}

}  // namespace blindscan
