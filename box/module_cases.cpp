// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The driver module under the faults a careless or hostile user brings: files
// held open while they are taken away, the pace changed mid-scan, several
// commands in one write, a NUL or trailing words in one, a paced directory
// removal, unloads racing requests, a full log, and all of it at random at
// once.
#include "box/module_cases.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "box/box_cases.h"
#include "driver/bs_files.h"
#include "driver/decimal.h"

namespace box {
namespace {

using blindscan::text_builder;

constexpr const char* kLog = "/proc/bs_sim/log";
constexpr long kCaseDeadlineMs = 40000;

// The status of `frontend` as one poll reads it; busy -1 when it cannot be
// read.
blindscan::bs_status poll(int frontend) {
  blindscan::bs_status status;
  status.busy = -1;
  const blindscan::frontend_paths paths = blindscan::make_frontend_paths(frontend);
  const int fd = ::open(paths.control_path, O_RDONLY);
  if (fd < 0) return status;
  char text[blindscan::kReadSize + 1];
  const ssize_t n = ::read(fd, text, blindscan::kReadSize);
  ::close(fd);
  if (n <= 0) return status;
  text[n] = '\0';
  blindscan::parse_bs_status(text, status);
  return status;
}

// A request for the whole band, as the tool writes it; 0, or the errno of
// the open or write.
int request(int frontend, int32_t low = 950, int32_t high = 2150) {
  const int32_t bounds[4] = {low, high, 2, 45};
  const blindscan::bs_request r = blindscan::format_bs_request(bounds, frontend);
  const blindscan::frontend_paths paths = blindscan::make_frontend_paths(frontend);
  const int fd = ::open(paths.control_path, O_WRONLY);
  if (fd < 0) return errno;
  const int error = ::write(fd, r.bytes, sizeof r.bytes) < 0 ? errno : 0;
  ::close(fd);
  return error;
}

// `count` results in the band onto `frontend`, 10 MHz apart.
bool load_results(int frontend, int count) {
  for (int i = 0; i < count; ++i) {
    char text[96];
    text_builder(text).append("result ").append_decimal(frontend).append(" 0 ")
        .append_decimal(1000000 + i * 10000).append(" 22000000 0 0 0 0 0 0");
    if (!command(text)) return false;
  }
  return true;
}

// One write of `size` bytes to the control file; 0, or its errno.
int control_write(const char* bytes, size_t size) {
  const int fd = ::open(kControl, O_WRONLY);
  if (fd < 0) return errno;
  const int error = ::write(fd, bytes, size) < 0 ? errno : 0;
  ::close(fd);
  return error;
}

bool set_parameter(const char* name, const char* value) {
  char path[96];
  text_builder(path).append("/sys/module/bs_sim/parameters/").append(name);
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, value, std::strlen(value)) > 0;
  ::close(fd);
  return ok;
}

bool fail(text_builder& why, const char* text) {
  why.append(text);
  return false;
}

// Says what the status was when it should not have been; false.
bool describe(text_builder& why, const char* what, const blindscan::bs_status& s) {
  why.append(what).append(": busy ").append_decimal(s.busy).append(" counter ")
      .append_decimal(s.result_counter);
  return false;
}

// Taking bs_info away while it is open must neither hang nor lose the log.
bool hide_info_with_info_open(text_builder& why) {
  const blindscan::frontend_paths paths = blindscan::make_frontend_paths(0);
  const int fd = ::open(paths.result_path, O_RDONLY);
  if (fd < 0) return fail(why, "cannot open bs_info");
  const bool taken = command("hide-info 0");
  ::close(fd);
  if (!taken) return fail(why, "hide-info refused");
  if (access(paths.result_path, F_OK) == 0) return fail(why, "bs_info still there");
  if (read_file(kLog) <= 0) return fail(why, "the log cannot be read");
  if (!load_results(0, 2) || request(0) != 0) return fail(why, "no scan");
  const blindscan::bs_status s = poll(0);
  if (s.result_counter != 1 || access(paths.result_path, F_OK) != 0) {
    return describe(why, "bs_info did not come back with the first result", s);
  }
  return true;
}

// A scan keeps the pace it started with: setting pace 0 under a timer-paced
// scan neither divides by zero nor hands out every result at once.
bool pace_to_zero_mid_scan(text_builder& why) {
  if (!command("pace 1 200") || !load_results(1, 10) || request(1) != 0) {
    return fail(why, "no paced scan");
  }
  sleep_ms(250);
  if (!command("pace 1 0")) return fail(why, "pace 0 refused");
  sleep_ms(250);
  blindscan::bs_status s = poll(1);
  if (s.busy != 1 || s.result_counter < 2 || s.result_counter > 5) {
    return describe(why, "half a second in, at 200 ms a result", s);
  }
  sleep_ms(2000);
  s = poll(1);
  if (s.busy != 0 || s.result_counter != 10) {
    return describe(why, "2.5 s in, at 200 ms a result", s);
  }
  return true;
}

// A scan paced by the polls goes on when a pace is set mid-scan; the next
// scan takes the new pace.
bool pace_from_zero_mid_scan(text_builder& why) {
  if (!command("pace 2 0") || !load_results(2, 5) || request(2) != 0) {
    return fail(why, "no scan");
  }
  blindscan::bs_status s = poll(2);
  if (!command("pace 2 100")) return fail(why, "pace 100 refused");
  for (int i = 0; i < 6; ++i) s = poll(2);
  if (s.busy != 0 || s.result_counter != 5) {
    return describe(why, "seven polls of a scan of five", s);
  }
  if (request(2) != 0) return fail(why, "no second scan");
  sleep_ms(800);
  s = poll(2);
  if (s.busy != 0 || s.result_counter != 5) {
    return describe(why, "the next scan, 800 ms at 100 ms a result", s);
  }
  return true;
}

// One write, two lines: both commands are taken.
bool two_commands_in_one_write(text_builder& why) {
  if (!command("pace 3 0\nrefuse 3\n")) return fail(why, "pace and refuse refused");
  const int refused = request(3);
  if (refused != EINVAL) {
    why.append("refuse was not taken: the request gave errno ").append_decimal(refused);
    return false;
  }
  if (!command("result 4 0 1000000 22000000 0 0 0 0 0 0\n"
               "result 4 0 1010000 22000000 0 0 0 0 0 0\n") ||
      request(4) != 0) {
    return fail(why, "two results refused");
  }
  blindscan::bs_status s;
  for (int i = 0; i < 3; ++i) s = poll(4);
  if (s.busy != 0 || s.result_counter != 2) {
    return describe(why, "three polls of two results", s);
  }
  return true;
}

// A NUL inside a write fails it whole: the command after it would never be
// done, and the one before it is not done either.
bool nul_inside_a_write(text_builder& why) {
  static const char kWrite[] = "pace 9 100\0refuse 9\n";
  const int error = control_write(kWrite, sizeof kWrite - 1);
  if (error != EINVAL) {
    why.append("the write gave errno ").append_decimal(error).append(", not EINVAL");
    return false;
  }
  if (!load_results(9, 2) || request(9) != 0) return fail(why, "the request was refused");
  const blindscan::bs_status s = poll(9);
  if (s.busy != 1 || s.result_counter != 1) {
    return describe(why, "one poll of a scan paced by its polls", s);
  }
  return true;
}

// Words after a command's last field are refused alike for every command,
// and the command is not done.
bool trailing_words(text_builder& why) {
  static const char* const kCommands[] = {"refuse 10 garbage here", "refuse 10x",
                                          "hide-info 10 x", "pace 10 100 200",
                                          "vanish 10 3 4"};
  for (const char* c : kCommands) {
    const int error = control_write(c, std::strlen(c));
    if (error != EINVAL) {
      why.append("'").append(c).append("' gave errno ").append_decimal(error);
      return false;
    }
  }
  if (!load_results(10, 2) || request(10) != 0) return fail(why, "the request was refused");
  const blindscan::bs_status s = poll(10);
  if (s.busy != 1 || s.result_counter != 1) return describe(why, "one poll", s);
  if (access(blindscan::make_frontend_paths(10).result_path, F_OK) != 0) {
    return fail(why, "bs_info was hidden");
  }
  if (!command("refuse 10") || request(10) != EINVAL) {
    return fail(why, "refuse without trailing words was not taken");
  }
  return true;
}

// With a pace, the directory goes once the first poll after result STEP
// became due has had time to read it, however long before that poll it
// became due.
bool paced_vanish_after_a_poll(text_builder& why) {
  if (!command("pace 11 200") || !command("vanish 11 3") || !load_results(11, 30) ||
      request(11) != 0) {
    return fail(why, "no paced scan");
  }
  const blindscan::frontend_paths paths = blindscan::make_frontend_paths(11);
  sleep_ms(1500);  // result 3 was due 400 ms in
  if (access(paths.control_path, F_OK) != 0) return fail(why, "the directory went before a poll");
  const blindscan::bs_status s = poll(11);
  if (s.busy != 1 || s.result_counter < 3) return describe(why, "the first poll", s);
  if (read_file(paths.result_path) <= 0) return fail(why, "bs_info could not be read after it");
  for (const long long deadline = now_ms() + 5000;
       access(paths.control_path, F_OK) == 0 && now_ms() < deadline;) {
    sleep_ms(50);
  }
  if (access(paths.control_path, F_OK) == 0) return fail(why, "the directory stayed");
  return true;
}

// Requests, polls and a directory's removal racing an unload that pauses
// between stopping the module's work and removing its files: nothing may be
// left queued in the freed module.
bool request_writes_racing_an_unload(text_builder& why) {
  for (int frontend = 5; frontend <= 7; ++frontend) {
    char pace[32];
    text_builder(pace).append("pace ").append_decimal(frontend).append(" 20");
    if (!command(pace) || !load_results(frontend, 50)) return fail(why, "no setup");
  }
  if (!command("vanish 6 2") || !set_parameter("exit_pause_ms", "300")) {
    return fail(why, "no vanish or pause");
  }
  pid_t writers[3];
  for (int i = 0; i < 3; ++i) {
    writers[i] = fork();
    if (writers[i] == 0) {
      const long long end = now_ms() + 1500;
      while (now_ms() < end) {
        request(5 + i);
        poll(5 + i);
      }
      _exit(0);
    }
  }
  sleep_ms(200);
  const long unloaded = unload_module();
  const int error = errno;
  for (const pid_t writer : writers) waitpid(writer, nullptr, 0);
  if (unloaded != 0) {
    why.append("the unload failed with errno ").append_decimal(error);
    return false;
  }
  sleep_ms(500);  // a timer left queued would fire by now
  report quiet(-1);
  if (!load_module(quiet, kFrontends)) return fail(why, "cannot load the module again");
  return true;
}

// Once full, the log says so in its last line, and stays as it is.
bool full_log(text_builder& why) {
  long size = 0;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 1000; ++i) poll(8);
    size = read_file(kLog);
    if (size < 0) return fail(why, "the log cannot be read");
    if (size > (1 << 20) - 4096) break;
  }
  const char* last = file_buffer + size - 1;
  while (last > file_buffer && last[-1] != '\n') --last;
  if (std::strstr(last, "log full, later lines dropped\n") == nullptr) {
    why.append("the last line does not say the log is full: ").append(last);
    return false;
  }
  poll(8);
  if (read_file(kLog) != size) return fail(why, "the full log still grew");
  return true;
}

uint32_t next_random(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// One worker of the stress case: random accesses to every file of the
// module until killed.
[[noreturn]] void stress_worker(uint32_t seed) {
  uint32_t state = seed | 1;
  int held[4] = {-1, -1, -1, -1};
  static const char* const kWords[] = {"result", "pace", "refuse", "hide-info",
                                       "vanish"};
  for (;;) {
    const int frontend = static_cast<int>(next_random(state) % 16);
    const blindscan::frontend_paths paths = blindscan::make_frontend_paths(frontend);
    char text[512];
    switch (next_random(state) % 8) {
      case 0:
        poll(frontend);
        break;
      case 1: {
        const int fd = ::open(next_random(state) % 2 ? paths.result_path : paths.control_path,
                              O_RDONLY);
        if (fd < 0) break;
        ::read(fd, text, 1 + next_random(state) % 127);
        lseek(fd, static_cast<off_t>(next_random(state) % 200), SEEK_SET);
        ::read(fd, text, 128);
        ::close(fd);
        break;
      }
      case 2:
        request(frontend, static_cast<int32_t>(next_random(state) % 3000),
                static_cast<int32_t>(next_random(state) % 3000));
        break;
      case 3:
      case 4: {
        text_builder line(text);
        const int lines = 1 + static_cast<int>(next_random(state) % 3);
        for (int i = 0; i < lines; ++i) {
          const char* word = kWords[next_random(state) % 5];
          line.append(word).append(" ").append_decimal(frontend);
          if (std::strcmp(word, "result") == 0) {
            line.append(" 0 ").append_decimal(static_cast<int32_t>(next_random(state) % 2200000))
                .append(" 22000000 1 0 0 0 0 0");
          } else if (std::strcmp(word, "pace") == 0 || std::strcmp(word, "vanish") == 0) {
            line.append(" ").append_decimal(static_cast<int32_t>(next_random(state) % 40));
          }
          line.append("\n");
        }
        command(text);
        break;
      }
      case 5: {
        int& slot = held[next_random(state) % 4];
        if (slot >= 0) {
          ::close(slot);
          slot = -1;
        } else {
          slot = ::open(next_random(state) % 2 ? paths.result_path : paths.control_path,
                        O_RDONLY);
        }
        break;
      }
      case 6: {
        const int fd = ::open(kLog, O_RDONLY);
        if (fd < 0) break;
        pread(fd, text, sizeof text, static_cast<off_t>(next_random(state) % (1 << 20)));
        ::close(fd);
        break;
      }
      default: {
        const size_t size = next_random(state) % sizeof text;
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(next_random(state));
        const int fd = ::open(kControl, O_WRONLY);
        if (fd < 0) break;
        ::write(fd, text, size);
        ::close(fd);
        break;
      }
    }
  }
}

// Four workers at random for ten seconds, the module unloaded and loaded
// again twice in the middle; every worker must still be killable at the end.
bool stress(text_builder& why) {
  set_parameter("exit_pause_ms", "100");
  pid_t workers[4];
  for (int i = 0; i < 4; ++i) {
    workers[i] = fork();
    if (workers[i] == 0) stress_worker(static_cast<uint32_t>(getpid()) * 2654435761u);
  }
  report quiet(-1);
  bool ok = true;
  for (int round = 0; round < 2; ++round) {
    sleep_ms(2500);
    if (unload_module() != 0) {
      why.append("an unload failed with errno ").append_decimal(errno).append("; ");
      ok = false;
    }
    sleep_ms(1000);
    if (!load_module(quiet, kFrontends)) {
      return fail(why, "a load failed");
    }
  }
  sleep_ms(3000);
  for (const pid_t worker : workers) kill(worker, SIGKILL);
  const long long deadline = now_ms() + 5000;
  int left = 4;
  while (left > 0 && now_ms() < deadline) {
    if (waitpid(-1, nullptr, WNOHANG) > 0) {
      --left;
    } else {
      sleep_ms(20);
    }
  }
  if (left > 0) {
    return fail(why, "a worker stayed stuck in the module");
  }
  if (read_file(kLog) < 0) return fail(why, "the log cannot be read");
  return ok;
}

bool unloads_at_the_end(text_builder& why) {
  if (read_file(kLog) < 0) return fail(why, "the log cannot be read");
  if (unload_module() != 0) {
    why.append("the unload failed with errno ").append_decimal(errno);
    return false;
  }
  return true;
}

// The module log's last lines, as "modulelog NAME LINE", to tell why a case
// failed.
void report_log_tail(report& r, const char* name) {
  const long size = read_file(kLog);
  if (size <= 0) return;
  const char* from = file_buffer + size;
  for (int lines = 0; from > file_buffer && lines <= 30; --from) lines += from[-1] == '\n';
  for (const char* line = from; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) break;
    r.put("modulelog ");
    r.put(name);
    r.put(" ");
    r.put(line, static_cast<size_t>(end - line + 1));
    line = end + 1;
  }
}

using module_case = bool (*)(text_builder&);
constexpr module_case kCases[] = {
    hide_info_with_info_open,  pace_to_zero_mid_scan,
    pace_from_zero_mid_scan,   two_commands_in_one_write,
    nul_inside_a_write,        trailing_words,
    paced_vanish_after_a_poll, request_writes_racing_an_unload,
    full_log,                  stress,
    unloads_at_the_end,
};
static_assert(sizeof kCases / sizeof kCases[0] == sizeof kModuleCases / sizeof kModuleCases[0]);

}  // namespace

void run_module_cases(report& r) {
  if (!load_module(r, kFrontends)) return;
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      char why[256];
      text_builder reason(why);
      const bool ok = kCases[i](reason);
      char line[320];
      text_builder(line).append(kModuleCases[i]).append(ok ? " ok" : " failed: ").append(
          ok ? "" : why);
      r.line("module ", line);
      if (!ok) report_log_tail(r, kModuleCases[i]);
      _exit(0);
    }
    const long long deadline = now_ms() + kCaseDeadlineMs;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
      if (now_ms() > deadline) {
        r.line("module ", kModuleCases[i], " failed: hung");
        return;
      }
      sleep_ms(50);
    }
  }
}

}  // namespace box
