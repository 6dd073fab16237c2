// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The real outside world: POSIX file calls, nanosleep and stdio.
#pragma once

#include <ctime>

#include "scan/system_interface.h"

namespace blindscan {

// The calls a pause is made of: nanosleep, the monotonic clock, and a wait
// of whole milliseconds that takes no time structure (poll with no
// descriptors). Each returns 0 or -1 with errno, as the system calls do.
struct pause_calls {
  int (*sleep)(timespec* remaining);  // sleeps *remaining, updates it
  int (*now)(timespec* now);
  int (*wait_ms)(int milliseconds);
};

// Pauses one second, the full second even when a handled signal interrupts
// it. A kernel without the time system calls that `sleep` uses answers
// ENOSYS at once (a kernel with only the 64-bit ones, under a C library that
// asks for the 32-bit ones first); the second is then waited with `wait_ms`
// against `now`, and `sleep_missing` is set so that later pauses go there
// directly.
void pause_one_second(const pause_calls& calls, bool& sleep_missing);

class posix_system : public system_interface {
 public:
  // Gives stdout a fixed buffer, so that printing never allocates.
  posix_system();
  posix_system(const posix_system&) = delete;
  posix_system& operator=(const posix_system&) = delete;

  int open_for_reading(const char* path) override;
  int open_for_writing(const char* path) override;
  long read(int fd, char* buffer, size_t size) override;
  void write(int fd, const char* bytes, size_t size) override;
  void close(int fd) override;
  // Sleeps the full second even when a handled signal interrupts it.
  void pause_one_second() override;
  void print(const char* line) override;

 private:
  bool sleep_missing_ = false;
};

}  // namespace blindscan
