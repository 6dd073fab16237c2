// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The polling loop.
#include "scan/poll_scan.h"

#include <cstdint>

#include "report/report_line.h"

namespace blindscan {

namespace {

using driver_text = char[kReadSize + 1];

// Reads at most kReadSize bytes into a buffer one longer and ends the text after them; a failed or
// empty read leaves an empty string.
void read_text(system_interface& system, int fd, driver_text& text) {
  const long count = system.read(fd, text, kReadSize);
  text[count > 0 && count <= static_cast<long>(kReadSize) ? count : 0] = '\0';
}

// Prints the result now in the result file; false if there is none to print.
bool report_result(const scan_settings& settings, const frontend_paths& paths,
                   system_interface& system) {
  const int fd = system.open_for_reading(paths.result_path);
  if (fd < 0) return false;
  driver_text text;
  read_text(system, fd, text);
  bs_result result;
  // Only a result whose every field parsed is printed; a partial line prints nothing and returns
  // false.
  const bool complete = parse_bs_result(text, result) == kResultFields;
  if (complete) system.print(format_report_line(settings, result).text);
  system.close(fd);
  return complete;
}

}  // namespace

bool poll_once(const scan_settings& settings, const frontend_paths& paths,
               system_interface& system, poll_state& state) {
  const int fd = system.open_for_reading(paths.control_path);
  if (fd < 0) return false;
  driver_text text;
  read_text(system, fd, text);
  system.close(fd);
  parse_bs_status(text, state.status);
  // The counter is kept only once its line prints, so a result not yet fully written is tried
  // again at the next poll; a counter that moves by two between polls prints just the latest
  // result.
  if (state.status.result_counter != state.last_counter &&
      report_result(settings, paths, system)) {
    state.last_counter = state.status.result_counter;
  }
  return true;
}

int poll_scan(const scan_settings& settings, const frontend_paths& paths,
              system_interface& system) {
  poll_state state;
  // Busy is tested before polling, so the first poll happens only because a fresh poll_state reads
  // busy; a pause follows every poll that opened the file, the last included.
  while (state.status.busy != 0) {
    if (!poll_once(settings, paths, system, state)) return 0;
    system.pause_one_second();
  }
  return 0;
}

}  // namespace blindscan
