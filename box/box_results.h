// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// What an emulated receiver reported on its second serial port, read back on
// the host: each case's status and figures, the lines it printed, the driver
// module's access log.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace box {

struct case_result {
  int status = -1;
  long elapsed_ms = -1, start_ms = -1, end_ms = -1;  // monotonic, as the box's
  long maxrss_kb = -1, syscr = -1, syscw = -1;        // -1: not reported
};

struct module_event {
  double time = 0;  // seconds, the module's monotonic clock
  std::string event;
};

struct box_results {
  std::string kernel;    // uname's release
  std::string machine;   // uname's machine, as the box's init sees it
  std::string userland;  // the init's word size: "32-bit" or "64-bit"
  bool complete = false;  // the report ended with "box end"
  std::map<std::string, case_result> cases;  // "NAME", or "NAME/export"
  std::map<std::string, std::vector<std::string>> lines;  // each with its '\n'
  std::map<std::string, std::string> exported;  // the export's output text
  std::vector<module_event> log;
  std::map<std::string, std::vector<std::string>> stderr_lines;  // "err" lines
  std::vector<module_event> satellite_log;  // the log of the satellite runs
  std::vector<std::string> stb_entries;  // below /proc/stb, once loaded
  long unload_status = -1, unload_at_ms = -1;
  long tool_vm_hwm_kb = -1;  // VmHWM of the tool in the middle of a scan
  long tool_rss_kb = -1;     // its resident pages then (smaps_rollup), or -1
  std::map<std::string, std::string> module_cases;  // NAME: "ok" or "failed: WHY"
  std::map<std::string, std::string> module_logs;   // NAME: the log's end, if failed
  std::vector<std::string> errors;

  // Log events that start with `prefix`.
  std::vector<module_event> events(const std::string& prefix) const;
};

// False when the file cannot be read.
bool read_box_results(const std::string& path, box_results& results);

}  // namespace box
