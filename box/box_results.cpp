// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading an emulated receiver's report.
#include "box/box_results.h"

#include <fstream>
#include <sstream>

namespace box {

// `rfind(prefix, 0) == 0` tests whether an event starts with `prefix`, so an empty prefix returns
// the whole log. Matching events are returned as copies.
std::vector<module_event> box_results::events(const std::string& prefix) const {
  std::vector<module_event> found;
  for (const module_event& e : log) {
    if (e.event.rfind(prefix, 0) == 0) found.push_back(e);
  }
  return found;
}

namespace {

// "case NAME status 0 elapsed_ms 1022 ..." into `c`.
void read_case(std::istringstream& words, case_result& c) {
  // The map sends each known key to the field it fills. Keys not in the map are skipped, and
  // status is read as an int on its own.
  std::map<std::string, long*> fields = {
      {"elapsed_ms", &c.elapsed_ms}, {"start_ms", &c.start_ms},
      {"end_ms", &c.end_ms},         {"maxrss_kb", &c.maxrss_kb},
      {"syscr", &c.syscr},           {"syscw", &c.syscw}};
  std::string key;
  long value = 0;
  // Reads key and value pairs until a word does not parse as a number. For example, "status 0
  // elapsed_ms 1022" sets status 0 and elapsed_ms 1022.
  while (words >> key >> value) {
    if (key == "status") c.status = static_cast<int>(value);
    else if (fields.contains(key)) *fields[key] = value;
  }
}

}  // namespace

// Each line is handled by its first word. The function is false only when the file cannot be
// opened. complete is set only by "box end", so a report that was cut off reads as incomplete.
bool read_box_results(const std::string& path, box_results& results) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind;
    if (kind == "box") {
      std::string what;
      words >> what;
      if (what == "begin") words >> results.kernel >> results.machine >> results.userland;
      if (what == "end") results.complete = true;
      continue;
    }
    if (kind == "error") {
      results.errors.push_back(line);
      continue;
    }
    if (kind == "stb") {
      words >> name;
      results.stb_entries.push_back(name);
      continue;
    }
    if (kind == "memory") {
      std::string key;
      long value = -1;
      words >> name;
      while (words >> key >> value) {
        if (key == "vm_hwm_kb") results.tool_vm_hwm_kb = value;
        if (key == "rss_kb") results.tool_rss_kb = value;
      }
      continue;
    }
    if (kind == "module") {
      words >> name;
      std::string verdict;
      // The verdict is the rest of the line, such as "ok" or "failed: WHY".
      std::getline(words >> std::ws, verdict);
      results.module_cases[name] = verdict;
      continue;
    }
    if (kind == "unload") {
      std::string key;
      // `key` takes the "status" and "at_ms" words, so only the two numbers are kept.
      words >> key >> results.unload_status >> key >> results.unload_at_ms;
      continue;
    }
    words >> name;
    // The rest of the line after "KIND NAME ", as the box wrote it.
    const size_t rest = kind.size() + name.size() + 2;
    // For "out ku-low-horizontal foo", rest is 3 + 17 + 2 = 22, which gives "foo". A bare "KIND
    // NAME" line gives empty text.
    const std::string text = rest <= line.size() ? line.substr(rest) : "";
    if (kind == "case") read_case(words, results.cases[name]);
    else if (kind == "out") results.lines[name].push_back(text + "\n");
    else if (kind == "export") results.exported[name] += text + "\n";
    else if (kind == "err") results.stderr_lines[name].push_back(text + "\n");
    else if (kind == "modulelog") results.module_logs[name] += text + "\n";
    else if (kind == "log" || kind == "satlog") {
      module_event e;
      std::istringstream event(text);
      event >> e.time;
      // If the text has no space, find returns npos, and npos + 1 wraps to 0, so the whole text
      // becomes the event.
      e.event = text.substr(text.find(' ') + 1);
      (kind == "log" ? results.log : results.satellite_log).push_back(e);
    }
  }
  return true;
}

}  // namespace box
