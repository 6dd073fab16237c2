// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// File access of the emulated receivers' PID 1.
#include "box/box_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "driver/decimal.h"

namespace box {

// One buffer shared by every read_file call, so each read overwrites the last one's text; callers
// copy what they still need, as run_unload does with its pipe output. One byte is kept for the
// terminating NUL.
char file_buffer[(1 << 20) + 4096];

// The loop covers partial writes to the serial port. A failed or zero-byte write drops the rest of
// the text rather than retrying, so a dead port cannot stall the init.
void report::put(const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

long long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // CLOCK_MONOTONIC in milliseconds: 2 s and 345678901 ns give 2345.
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// poll's timeout takes no time structure: a receiver kernel without the
// 32-bit time calls has it, while musl's nanosleep would ask for those.
void sleep_ms(long ms) {
  const long long until = now_ms() + ms;
  // `left` is recomputed from a fixed deadline, so a poll that returns early on a signal sleeps
  // again only for what remains.
  for (long long left = ms; left > 0; left = until - now_ms()) {
    ::poll(nullptr, 0, static_cast<int>(left));
  }
}

long read_file(const char* path) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return -1;
  size_t size = 0;
  for (;;) {
    // Reads until end of file or until the buffer is full. A larger file is cut off at sizeof
    // file_buffer - 1 bytes, and that size is returned.
    const ssize_t n =
        ::read(fd, file_buffer + size, sizeof file_buffer - 1 - size);
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  file_buffer[size] = '\0';
  return static_cast<long>(size);
}

bool command(const char* text) {
  const int fd = ::open(kControl, O_WRONLY);
  if (fd < 0) return false;
  // The module sees each write as one command, so the whole text must go in one write; a short
  // write counts as failure.
  const bool ok = ::write(fd, text, std::strlen(text)) ==
                  static_cast<ssize_t>(std::strlen(text));
  ::close(fd);
  return ok;
}

bool load_module(report& r, int frontends) {
  const int fd = ::open("/bs_sim.ko", O_RDONLY);
  char parameters[32];
  blindscan::text_builder(parameters).append("frontends=").append_decimal(frontends);
  if (fd < 0 || syscall(SYS_finit_module, fd, parameters, 0) != 0) {
    r.line("error cannot load /bs_sim.ko: ", std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

long unload_module() { return syscall(SYS_delete_module, "bs_sim", O_NONBLOCK); }

}  // namespace box
