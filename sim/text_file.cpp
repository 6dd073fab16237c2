// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Whole input files of the simulator.
#include "sim/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace blindscan_sim {

// Reads in 64 KiB chunks and appends each one to text. It returns 0 or the errno, and any failure
// leaves text empty.
int read_text_file(const std::string& path, std::string& text, size_t limit) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char chunk[65536];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried, not reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    // The size is checked before appending, so exactly limit bytes succeeds. With a 32-byte file
    // and limit 31, the first chunk already gives EFBIG.
    if (text.size() + static_cast<size_t>(n) > limit) {
      error = EFBIG;
      break;
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  // Partial content is dropped, so an error never comes with part of a file.
  if (error != 0) text.clear();
  return error;
}

std::string read_failure(const std::string& path, int error, size_t limit) {
  // strerror would not name the cap, so EFBIG reports the limit instead.
  const std::string why = error == EFBIG ? "larger than " + std::to_string(limit) + " bytes"
                                         : std::strerror(error);
  return "cannot read " + path + ": " + why;
}

}  // namespace blindscan_sim
