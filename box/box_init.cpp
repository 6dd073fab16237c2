// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// PID 1 of an emulated receiver: mounts what the tool needs, loads the tuner
// driver module, runs the cases of box_cases.h (the tool's, then the
// module's own), reports on the second serial port and powers off. With
// "box.shell" on the kernel command line it starts a shell on the console
// instead, for people to try the tool.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "box/box_cases.h"
#include "box/box_io.h"
#include "box/module_cases.h"
#include "driver/decimal.h"

namespace box {
namespace {

using blindscan::text_builder;

int32_t as_int32(long long value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

constexpr const char* kTool = "/bin/blindscan";
constexpr const char* kExport = "/bin/blindscan-export";

// Loads /lists/NAME onto `frontend`, a result a line; the count, or -1.
int load_list(const char* name, int frontend) {
  char path[96];
  text_builder(path).append("/lists/").append(name);
  if (read_file(path) < 0) return -1;
  int count = 0;
  for (char* line = file_buffer; *line != '\0';) {
    char* end = std::strchr(line, '\n');
    if (end != nullptr) *end = '\0';
    char text[160];
    text_builder(text).append("result ").append_decimal(frontend).append(" ")
        .append(line);
    if (*line != '\0' && command(text)) ++count;
    if (end == nullptr) break;
    line = end + 1;
  }
  return count;
}

bool set_fault(const scan_case& c) {
  const char* word = nullptr;
  switch (c.driver) {
    case driver_setup::none:
      return true;
    case driver_setup::refuse_request:
      word = "refuse ";
      break;
    case driver_setup::hide_info:
      word = "hide-info ";
      break;
    case driver_setup::vanish_after_3:
      word = "vanish ";
      break;
    case driver_setup::paced_300ms:
      word = "pace ";
      break;
  }
  char text[48];
  text_builder(text).append(word).append_decimal(c.frontend).append(
      c.driver == driver_setup::vanish_after_3 ? " 3"
      : c.driver == driver_setup::paced_300ms  ? " 300"
                                               : "");
  return command(text);
}

struct child {
  pid_t pid = -1;
  const scan_case* scan = nullptr;
  bool is_export = false;
  long long started_ms = 0;
};

// Starts `program` with the case's arguments (the export gets none), its
// stdin, stdout and stderr on the descriptors given.
pid_t start(const char* program, const scan_case* c, int in, int out,
            int err = -1) {
  const char* argv[kMaxArgs + 2] = {program};
  for (int i = 0; c != nullptr && c->args[i] != nullptr; ++i) {
    argv[i + 1] = c->args[i];
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (in >= 0) dup2(in, STDIN_FILENO);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    execv(program, const_cast<char* const*>(argv));
    _exit(127);
  }
  return pid;
}

void out_path(char (&path)[96], const scan_case& c, bool is_export) {
  text_builder(path).append("/tmp/").append(c.name).append(
      is_export ? ".export" : ".out");
}

// Lines of file_buffer, each as "WORD NAME line".
void report_lines(report& r, const char* word, const char* name, long size) {
  const char* p = file_buffer;
  const char* end = file_buffer + size;
  while (p < end) {
    const char* newline =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    r.put(word);
    r.put(" ");
    r.put(name);
    r.put(" ");
    if (newline == nullptr) {
      r.put(p, static_cast<size_t>(end - p));
      r.put(" [no newline]\n");
      return;
    }
    r.put(p, static_cast<size_t>(newline - p + 1));
    p = newline + 1;
  }
}

// Reaps the child that ended first, with its figures: its exit status,
// time, peak memory and read and write system calls (/proc/PID/io, read
// before the child is reaped).
void reap_one(report& r, child* children, int count) {
  siginfo_t info{};
  if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) return;
  const long long ended = now_ms();
  char path[96];
  text_builder(path).append("/proc/").append_decimal(info.si_pid).append("/io");
  int32_t syscr = -1, syscw = -1;
  if (read_file(path) > 0) {
    const char* cr = std::strstr(file_buffer, "syscr: ");
    const char* cw = std::strstr(file_buffer, "syscw: ");
    if (cr != nullptr) blindscan::read_decimal(cr += 7, syscr);
    if (cw != nullptr) blindscan::read_decimal(cw += 7, syscw);
  }
  int status = 0;
  rusage usage{};
  wait4(info.si_pid, &status, 0, &usage);
  for (int i = 0; i < count; ++i) {
    child& c = children[i];
    if (c.pid != info.si_pid) continue;
    c.pid = -1;
    const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : WEXITSTATUS(status);
    char text[200];
    text_builder(text)
        .append("case ").append(c.scan->name)
        .append(c.is_export ? "/export" : "")
        .append(" status ").append_decimal(code)
        .append(" elapsed_ms ").append_decimal(as_int32(ended - c.started_ms))
        .append(" start_ms ").append_decimal(as_int32(c.started_ms))
        .append(" end_ms ").append_decimal(as_int32(ended))
        .append(" maxrss_kb ").append_decimal(as_int32(usage.ru_maxrss))
        .append(" syscr ").append_decimal(syscr)
        .append(" syscw ").append_decimal(syscw);
    r.line(text);
  }
}

void run_scans(report& r) {
  child children[2 * (sizeof kScans / sizeof kScans[0])];
  int count = 0;
  for (const scan_case& c : kScans) {
    if (c.list != nullptr && load_list(c.list, c.frontend) < 0) {
      r.line("error cannot load list ", c.list);
    }
    if (!set_fault(c)) r.line("error cannot set the fault of ", c.name);
  }
  for (const scan_case& c : kScans) {
    char path[96];
    out_path(path, c, false);
    const int out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int pipe_fds[2] = {-1, -1};
    if (c.piped_to_export && pipe(pipe_fds) != 0) r.line("error pipe");
    const long long started = now_ms();
    children[count++] = {start(kTool, &c, -1,
                               c.piped_to_export ? pipe_fds[1] : out),
                         &c, false, started};
    if (c.piped_to_export) {
      out_path(path, c, true);
      const int exported = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      children[count++] = {start(kExport, nullptr, pipe_fds[0], exported), &c,
                           true, started};
      ::close(exported);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    }
    ::close(out);
  }
  for (int left = count; left > 0; --left) reap_one(r, children, count);
  for (const scan_case& c : kScans) {
    char path[96];
    out_path(path, c, false);
    report_lines(r, "out", c.name, read_file(path));
    if (c.piped_to_export) {
      out_path(path, c, true);
      report_lines(r, "export", c.name, read_file(path));
    }
  }
}

// The export's comparison of a scan that has ended with the published list.
void run_changes(report& r) {
  const scan_case& c = kChanges;
  char path[96];
  out_path(path, c, true);
  const int out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  child children[1] = {{start(kExport, &c, -1, out), &c, true, now_ms()}};
  ::close(out);
  reap_one(r, children, 1);
  report_lines(r, "export", c.name, read_file(path));
}

// The number after `key` in /proc/PID/FILE, or -1.
int32_t proc_figure(pid_t pid, const char* file, const char* key) {
  char path[48];
  text_builder(path).append("/proc/").append_decimal(pid).append("/").append(file);
  int32_t value = -1;
  if (read_file(path) > 0) {
    const char* found = std::strstr(file_buffer, key);
    if (found != nullptr) blindscan::read_decimal(found += std::strlen(key), value);
  }
  return value;
}

// The module log, then the unload in the middle of a scan.
void run_unload(report& r) {
  const scan_case& c = kUnload;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  child children[1] = {{start(kTool, &c, -1, pipe_fds[1]), &c, false, now_ms()}};
  ::close(pipe_fds[1]);
  static char output[4096];
  size_t size = 0;
  int lines = 0;
  while (lines < kLinesBeforeUnload && size < sizeof output) {
    const ssize_t n = ::read(pipe_fds[0], output + size, sizeof output - size);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) lines += output[size + static_cast<size_t>(i)] == '\n';
    size += static_cast<size_t>(n);
  }
  // The tool's peak memory so far: it allocates nothing once it has printed.
  // (wait4's ru_maxrss would count the pages of the init it was forked from.)
  // Kernels for many CPUs count a task's pages into VmHWM only every 64
  // faults, so the resident pages are also counted from the page tables
  // where the kernel has smaps_rollup.
  const int32_t hwm = proc_figure(children[0].pid, "status", "VmHWM:");
  const int32_t rss = proc_figure(children[0].pid, "smaps_rollup", "Rss:");
  char memory[96];
  text_builder(memory).append("memory ").append(c.name).append(" vm_hwm_kb ")
      .append_decimal(hwm).append(" rss_kb ").append_decimal(rss);
  r.line(memory);
  const long log_size = read_file("/proc/bs_sim/log");
  report_lines(r, "log", "module", log_size);
  const long long unloaded = now_ms();
  const long status = unload_module();
  char text[96];
  text_builder(text)
      .append("unload status ").append_decimal(as_int32(status))
      .append(" at_ms ").append_decimal(as_int32(unloaded));
  r.line(text);
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], output + size, sizeof output - size);
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(pipe_fds[0]);
  reap_one(r, children, 1);
  std::memcpy(file_buffer, output, size);
  report_lines(r, "out", c.name, static_cast<long>(size));
}

// Loads the Ku lists of kLists' first four onto `frontend`, each for its
// switch port 1 polarisation and band.
void load_lnb_lists(report& r, int frontend) {
  for (int i = 0; i < 4; ++i) {
    const result_list& list = kLists[i];
    char path[96];
    text_builder(path).append("/lists/").append(list.name);
    if (read_file(path) < 0) r.line("error cannot read ", path);
    const bool vertical = std::strcmp(list.polarisation, "vertical") == 0;
    const bool high = std::strcmp(list.lnb, "ku-high") == 0;
    for (char* line = file_buffer; *line != '\0';) {
      char* end = std::strchr(line, '\n');
      if (end != nullptr) *end = '\0';
      char text[192];
      text_builder(text).append("lnb-result ").append_decimal(frontend)
          .append(" 1 ").append(vertical ? "v " : "h ")
          .append(high ? "high " : "low ").append(line);
      if (*line != '\0' && !command(text)) r.line("error cannot load ", text);
      if (end == nullptr) break;
      line = end + 1;
    }
  }
}

// blindscan-satellite's whole-satellite runs, on the module loaded anew,
// with one frontend held open by another process; the module unloaded after.
void run_satellite(report& r) {
  if (!load_module(r, kFrontends)) return;
  for (int frontend = 0; frontend < kSatelliteFrontends; ++frontend) {
    load_lnb_lists(r, frontend);
  }
  int ready[2];
  if (pipe(ready) != 0) return;
  const pid_t holder = fork();
  if (holder == 0) {
    char path[64];
    text_builder(path).append("/dev/dvb/adapter0/frontend").append_decimal(kHeldFrontend);
    const int fd = ::open(path, O_RDWR);
    const char word = fd >= 0 ? 'y' : 'n';
    if (::write(ready[1], &word, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char word = 'n';
  ::close(ready[1]);
  if (::read(ready[0], &word, 1) != 1 || word != 'y') {
    r.line("error the holder cannot open the held frontend");
  }
  ::close(ready[0]);
  constexpr int kRuns = sizeof kSatelliteScans / sizeof kSatelliteScans[0];
  child children[kRuns];
  for (int i = 0; i < kRuns; ++i) {
    const scan_case& c = kSatelliteScans[i];
    char path[96];
    out_path(path, c, false);
    const int out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    text_builder(path).append("/tmp/").append(c.name).append(".err");
    const int err = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    children[i] = {start(kSatellite, &c, -1, out, err), &c, false, now_ms()};
    ::close(out);
    ::close(err);
  }
  for (int left = kRuns; left > 0; --left) reap_one(r, children, kRuns);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  for (const scan_case& c : kSatelliteScans) {
    char path[96];
    out_path(path, c, false);
    report_lines(r, "out", c.name, read_file(path));
    text_builder(path).append("/tmp/").append(c.name).append(".err");
    report_lines(r, "err", c.name, read_file(path));
  }
  report_lines(r, "satlog", "module", read_file("/proc/bs_sim/log"));
  sleep_ms(100);
  if (unload_module() != 0) r.line("error cannot unload the module after the satellite runs");
}

// The media modules the driver module needs where the kernel has them as
// modules (Debian's: mc, then dvb-core); the receiver kernel has them built in.
void load_media_modules(report& r) {
  for (const char* path : {"/mc.ko", "/dvb-core.ko"}) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) continue;
    if (syscall(SYS_finit_module, fd, "", 0) != 0) {
      r.line("error cannot load ", path);
    }
    ::close(fd);
  }
}

// Every entry below /proc/stb, as "stb PATH" lines: the driver module's and
// nothing else.
void report_tree(report& r, const char* path) {
  DIR* directory = opendir(path);
  if (directory == nullptr) return;
  // One thread; readdir_r is the deprecated one.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    char child[128];
    text_builder(child).append(path).append("/").append(entry->d_name);
    r.line("stb ", child);
    if (entry->d_type == DT_DIR) report_tree(r, child);
  }
  closedir(directory);
}

void mount_all() {
  mkdir("/proc", 0755);
  mkdir("/dev", 0755);
  mkdir("/sys", 0755);
  mkdir("/tmp", 01777);
  mount("proc", "/proc", "proc", 0, nullptr);
  mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
  mount("sysfs", "/sys", "sysfs", 0, nullptr);
  mount("tmpfs", "/tmp", "tmpfs", 0, nullptr);
}

int open_raw(const char* path) {
  const int fd = ::open(path, O_RDWR | O_NOCTTY);
  termios mode{};
  if (fd >= 0 && tcgetattr(fd, &mode) == 0) {
    cfmakeraw(&mode);
    cfsetspeed(&mode, B115200);
    tcsetattr(fd, TCSANOW, &mode);
  }
  return fd;
}

// The shell box's frontends: a whole satellite on 0-3, and one band for
// the tool on the next, whatever the LNB state (the tool does not set it).
constexpr int kShellSatelliteFrontends = 4;
constexpr int kShellToolFrontend = 4;

void run_shell() {
  report console(open_raw("/dev/console"));
  load_media_modules(console);
  if (!load_module(console, kFrontends)) return;
  for (int frontend = 0; frontend < kShellSatelliteFrontends; ++frontend) {
    load_lnb_lists(console, frontend);
  }
  const int loaded = load_list("astra-ku-high-horizontal", kShellToolFrontend);
  utsname name{};
  uname(&name);
  char text[512];
  text_builder(text)
      .append("\r\nAn emulated receiver (").append(name.machine)
      .append(", Linux ").append(name.release)
      .append("): the driver module serves\r\n/proc/stb/frontend/0-")
      .append_decimal(kFrontends - 1)
      .append(" and /dev/dvb/adapter0/frontend0-").append_decimal(kFrontends - 1)
      .append(". Frontends 0-").append_decimal(kShellSatelliteFrontends - 1)
      .append(" hold\r\nAstra 23.5E's Ku bands, each served when the LNB is set to it"
              " (switch port 1);\r\nfrontend ").append_decimal(kShellToolFrontend)
      .append(" its Ku high band, horizontal, whatever the LNB (")
      .append_decimal(loaded)
      .append(" transponders).\r\n");
  console.put(text);
  console.put("A whole satellite on four frontends, and what changed against Debian's list:\r\n"
              "  blindscan-satellite --frontends 0-3 > /tmp/scan.txt\r\n"
              "  blindscan-export --format changes --known"
              " /usr/share/dvb/dvb-s/Astra-23.5E /tmp/scan.txt\r\n");
  text_builder(text)
      .append("One band with the tool, which does not set the LNB:\r\n"
              "  blindscan 950 2150 2 45 0 1 ").append_decimal(kShellToolFrontend)
      .append(" | blindscan-export\r\n");
  console.put(text);
  if (access("/armhf/blindscan", X_OK) == 0) {
    text_builder(text)
        .append("The 32-bit ARM binaries, through the kernel's compat layer:\r\n"
                "  /armhf/blindscan-satellite --frontends 0-3 > /tmp/scan.txt\r\n"
                "  /armhf/blindscan 950 2150 2 45 0 1 ").append_decimal(kShellToolFrontend)
        .append(" | /armhf/blindscan-export\r\n");
    console.put(text);
  }
  console.put("Leave with 'exit' (or Ctrl-A X).\r\n");
  const pid_t shell = fork();
  if (shell == 0) {
    setsid();
    const int tty = ::open("/dev/console", O_RDWR);
    dup2(tty, 0);
    dup2(tty, 1);
    dup2(tty, 2);
    ioctl(0, TIOCSCTTY, 1);
    const char* argv[] = {"sh", nullptr};
    const char* envp[] = {"PATH=/bin", "HOME=/", "TERM=vt100", "PS1=box# ",
                          nullptr};
    execve("/bin/sh", const_cast<char* const*>(argv),
           const_cast<char* const*>(envp));
    _exit(127);
  }
  int status = 0;
  while (waitpid(-1, &status, 0) != shell) {
  }
}

// The serial port of the report: "box.report=NAME" on the kernel command
// line (the second port's name differs between boards), else ttyS1.
void report_port(char (&path)[48]) {
  text_builder port(path);
  port.append("/dev/");
  const char* name = std::strstr(file_buffer, "box.report=");
  if (name == nullptr) {
    port.append("ttyS1");
    return;
  }
  name += std::strlen("box.report=");
  char word[32];
  size_t length = std::strcspn(name, " \n");
  if (length >= sizeof word) length = sizeof word - 1;
  std::memcpy(word, name, length);
  word[length] = '\0';
  port.append(word);
}

}  // namespace
}  // namespace box

int main() {
  using namespace box;
  mount_all();
  if (read_file("/proc/cmdline") < 0) file_buffer[0] = '\0';
  if (std::strstr(file_buffer, "box.shell") != nullptr) {
    run_shell();
  } else {
    char port[48];
    report_port(port);
    report r(open_raw(port));
    utsname name{};
    uname(&name);
    char begin[160];
    text_builder(begin).append("box begin ").append(name.release).append(" ")
        .append(name.machine).append(" ")
        .append_decimal(static_cast<int32_t>(sizeof(void*) * 8)).append("-bit");
    r.line(begin);
    load_media_modules(r);
    if (load_module(r, kFrontends)) {
      report_tree(r, "/proc/stb");
      run_scans(r);
      run_changes(r);
      run_unload(r);
      run_satellite(r);
      run_module_cases(r);
    }
    r.line("box end");
  }
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
