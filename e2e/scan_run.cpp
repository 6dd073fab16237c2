// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Process plumbing for the end-to-end tests.
#include "e2e/scan_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace blindscan_e2e {

namespace {

// The environment overrides the binaries of this build.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  if (value != nullptr && *value != '\0') return value;
  const std::string variable = name;
  // Only this name picks the simulator; any other name falls back to the built tool, and an empty
  // variable counts as unset.
  if (variable == "BLINDSCAN_SIM") return BLINDSCAN_BUILT_SIM;
  return BLINDSCAN_BUILT_TOOL;
}

// Splits on whitespace with no quoting, so each word of BLINDSCAN_TOOL becomes one argument.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> list;
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

}  // namespace

std::string temp_path(const std::string& suffix) {
  // mkstemps fills the six X's in front of the suffix, e.g. ".log" gives
  // "/tmp/blindscan-e2e.k3Q9zP.log". Closing the descriptor leaves the empty file in place, so the
  // name stays taken.
  std::string pattern = "/tmp/blindscan-e2e.XXXXXX" + suffix;
  const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd >= 0) close(fd);
  return pattern;
}

command_output run_command(const std::vector<std::string>& argv,
                           const std::string& input_path) {
  int out[2], err[2];
  command_output result;
  // Close-on-exec, so that a command run by another thread does not hold
  // these pipes open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  // Built before the fork: the child must not allocate, since another
  // thread may hold the allocator's lock at the fork (ASan's allocator then
  // deadlocks the child).
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Opened before the fork; if it cannot be opened, input is -1 and the child keeps this process's
  // standard input.
  const int input =
      input_path.empty() ? -1 : open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  const pid_t child = fork();
  if (child == 0) {
    // The duplicates lose close-on-exec, so only they survive the exec, while the originals close
    // with it.
    if (input >= 0) dup2(input, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    execvp(args[0], args.data());
    // A failed exec ends the child with 127, and _exit skips this process's exit handlers in the
    // child.
    _exit(127);
  }
  // The parent must drop its write ends, or the reads below would never see end-of-file.
  if (input >= 0) close(input);
  close(out[1]);
  close(err[1]);
  std::string pending;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (poll(fds, 2, -1) < 0) continue;
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(p.fd, buffer, sizeof buffer);
      // End-of-file or a read error retires that stream; the loop ends once both are retired.
      if (n <= 0) {
        close(p.fd);
        p.fd = -1;
        --open_fds;
        continue;
      }
      if (&p == &fds[1]) {
        result.err.append(buffer, static_cast<size_t>(n));
        continue;
      }
      // One clock reading per read, so every line completed by the same read shares its time.
      const double now = monotonic_now();
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      // For example, pending "a\nb" yields the line "a\n" and keeps "b" for the next read.
      while ((end = pending.find('\n')) != std::string::npos) {
        result.lines.push_back({now, pending.substr(0, end + 1)});
        pending.erase(0, end + 1);
      }
    }
  }
  // Output without a final newline still becomes a last line, one without '\n'.
  if (!pending.empty()) result.lines.push_back({monotonic_now(), pending});
  int status = 0;
  waitpid(child, &status, 0);
  // A command ended by SIGTERM (15) reports 143.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {

// Each line is "TIME EVENT". Lines without a space are skipped, and strtod reads the time from the
// start of the line.
std::vector<log_entry> read_log(const std::string& path) {
  std::vector<log_entry> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    entries.push_back({std::strtod(line.c_str(), nullptr), line.substr(space + 1)});
  }
  return entries;
}

}  // namespace

double monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::string> scan_run::texts() const {
  std::vector<std::string> result;
  for (const timed_line& line : lines) result.push_back(line.text);
  return result;
}

std::vector<log_entry> scan_run::events(const std::string& prefix) const {
  std::vector<log_entry> result;
  for (const log_entry& entry : log) {
    // A starts-with test, so an empty prefix returns every entry.
    if (entry.event.rfind(prefix, 0) == 0) result.push_back(entry);
  }
  return result;
}

scan_run run_scan(const std::string& scenario,
                  const std::vector<std::string>& args,
                  const std::vector<std::string>& wrapper,
                  const std::vector<std::string>& sim_options) {
  const std::string scenario_path = temp_path(".scenario");
  const std::string log_path = temp_path(".log");
  std::ofstream(scenario_path) << scenario;
  // The layout is SIM --log LOG, then sim_options or else the scenario file, then "--", the
  // wrapper, the tool's words and args. The scenario file is written even when sim_options replace
  // it.
  std::vector<std::string> argv = {env("BLINDSCAN_SIM"), "--log", log_path};
  argv.insert(argv.end(), sim_options.begin(), sim_options.end());
  if (sim_options.empty()) argv.push_back(scenario_path);
  argv.push_back("--");
  argv.insert(argv.end(), wrapper.begin(), wrapper.end());
  const std::vector<std::string> tool = words(env("BLINDSCAN_TOOL"));
  argv.insert(argv.end(), tool.begin(), tool.end());
  argv.insert(argv.end(), args.begin(), args.end());
  scan_run run;
  run.started = monotonic_now();
  command_output output = run_command(argv);
  run.ended = monotonic_now();
  run.status = output.status;
  run.lines = std::move(output.lines);
  run.err = std::move(output.err);
  // Read only after run_command has waited for the simulator to exit, so the log is complete.
  run.log = read_log(log_path);
  std::remove(scenario_path.c_str());
  std::remove(log_path.c_str());
  return run;
}

std::vector<std::string> tool_command() { return words(env("BLINDSCAN_TOOL")); }

std::string tool_binary() {
  const std::vector<std::string> tool = words(env("BLINDSCAN_TOOL"));
  return tool.empty() ? "" : tool.back();
}

std::vector<std::string> export_command() {
  std::vector<std::string> command = words(env("BLINDSCAN_TOOL"));
  if (command.empty()) command.emplace_back(BLINDSCAN_BUILT_TOOL);
  std::string& binary = command.back();
  // With no '/', rfind gives npos and npos + 1 is 0, so the whole word is replaced. For example,
  // "build/mipsel/blindscan" becomes "build/mipsel/blindscan-export".
  binary.replace(binary.rfind('/') + 1, std::string::npos, "blindscan-export");
  return command;
}

std::string sim_binary() { return env("BLINDSCAN_SIM"); }

std::string simulator_unavailable() {
  const std::string scenario_path = temp_path(".scenario");
  std::ofstream(scenario_path) << "done\n";
  // Runs "true" under a scenario holding only "done", so a nonzero status means the simulator
  // itself failed.
  const command_output probe =
      run_command({env("BLINDSCAN_SIM"), scenario_path, "--", "true"});
  std::remove(scenario_path.c_str());
  return probe.status == 0 ? "" : "blindscan-sim cannot run here: " + probe.err;
}

}  // namespace blindscan_e2e
