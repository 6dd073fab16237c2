// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// What PID 1 of an emulated receiver does with files: its report to the host,
// whole small files, the driver module's control file, loading the module.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>

namespace box {

inline constexpr const char* kControl = "/proc/bs_sim/control";

// One buffer for every whole file read; read_file's result lives here.
extern char file_buffer[(1 << 20) + 4096];

// The report to the host, one line at a time, on the second serial port.
class report {
 public:
  explicit report(int fd) : fd_(fd) {}
  void line(const char* a, const char* b = "", const char* c = "") {
    put(a);
    put(b);
    put(c);
    put("\n");
  }
  void put(const char* text) { put(text, std::strlen(text)); }
  void put(const char* text, size_t size);

 private:
  int fd_;
};

long long now_ms();
// Sleeps `ms` milliseconds on any kernel, signals or not.
void sleep_ms(long ms);

// The whole file in file_buffer; its size, or -1.
long read_file(const char* path);

// One write of `text` to the module's control file; true when all of it
// was taken.
bool command(const char* text);

// Loads /bs_sim.ko with `frontends`; false (said on `r`) when it fails.
bool load_module(report& r, int frontends);

// delete_module without waiting; 0, or -1 with errno.
long unload_module();

}  // namespace box
