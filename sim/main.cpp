// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-sim: a simulated tuner driver serving the blind-scan files of a
// scenario, and a way to run a command that sees it at /proc/stb.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/decimal.h"
#include "sim/demodulator.h"
#include "sim/driver_model.h"
#include "sim/fuse_driver.h"
#include "sim/lnb_state.h"
#include "sim/private_proc.h"
#include "sim/satellite.h"
#include "sim/scenario.h"
#include "sim/text_file.h"

namespace blindscan_sim {
namespace {

// Exit status when the options or the files they name are unusable. main also returns it when the
// log file cannot be opened or when printing the sweep fails.
constexpr int kUsageError = 2;
// Exit status from serve_at and run_command when the namespaces, the mounts or fork fail. A
// COMMAND that cannot be executed gives 127 instead.
constexpr int kSetupError = 125;

// Bound on --lnb-offset in either direction: -100000 and 100000 are accepted, 100001 is not.
constexpr int32_t kMaxLnbOffsetArgumentKhz = 100000;

const char kUsage[] =
    "usage: blindscan-sim [OPTIONS] SCENARIO -- COMMAND [ARGS...]\n"
    "       blindscan-sim [OPTIONS] SCENARIO --mount DIR\n"
    "       blindscan-sim [OPTIONS] --replay CAPTURE ...\n"
    "       blindscan-sim [OPTIONS] --satellite FILE[@PORT] ... --lnb KIND\n"
    "                     --polarisation horizontal|vertical ...\n"
    "Serves the scenario's frontends as frontend/N/bs_ctrl and bs_info: at\n"
    "/proc/stb for COMMAND, run in a private mount namespace, or at DIR\n"
    "until interrupted. Exits with COMMAND's status. COMMAND also finds the\n"
    "frontends' devices at /dev/dvb/adapterA/frontendN, whose LNB commands\n"
    "choose what a --satellite scan finds.\n"
    "  --log FILE      log every access the driver sees, with timestamps\n"
    "  --mount DIR     serve at DIR instead of running a command\n"
    "  --replay FILE   serve the transponders of a captured report (its \"OK\"\n"
    "                  lines), one per poll, instead of a scenario\n"
    "  --satellite FILE[@PORT]  sweep over the transponders of a DVBv5\n"
    "                  channel file (such as /usr/share/dvb/dvb-s/Astra-19.2E)\n"
    "                  that the LNB brings to the tuner and the request's bounds\n"
    "                  select; once for each switch port (1 to 16, default 1)\n"
    "  --lnb KIND      ku-low, ku-high or c-band: for --satellite, how the LNB\n"
    "                  is set up; for --replay (default ku-low), what the\n"
    "                  capture was made with\n"
    "  --polarisation horizontal|vertical\n"
    "                  for --satellite: the LNB's 18 V or 13 V setting\n"
    "  --frontend N    for --replay and --satellite: the frontend (default 0)\n"
    "  --frontends LIST  for --satellite: the frontends, such as 0,1,3 or 0-3,\n"
    "                  each on a cable of its own to the dish\n"
    "  --adapter N     the DVB adapter of the devices (default 0)\n"
    "  --pace MS       for --replay and --satellite: a transponder every MS\n"
    "                  milliseconds (default: one a poll)\n"
    "  --print-sweep   for --satellite: print the results the sweep serves\n"
    "                  within any bounds (bs_info's nine numbers, a line\n"
    "                  each, in the order found) instead of serving them\n"
    "  --seed N        for --satellite: the draw of what the demodulator\n"
    "                  measures (default 1): the LNB's offset, each carrier's\n"
    "                  frequency and symbol rate errors, the codes it locks\n"
    "                  on where the list says AUTO, the narrow carriers it\n"
    "                  misses and those it reports twice\n"
    "  --lnb-offset KHZ  for --satellite: every frequency reported is off by\n"
    "                  KHZ (default: drawn from the seed within +-2000)\n"
    "  --exact         for --satellite: the list's own values, nothing missed\n"
    "                  or reported twice\n";

// Everything the command line sets. parse_options fills it and checks the combinations, so load
// and main can rely on exactly one source and exactly one use being set.
struct options {
  std::string scenario_path;
  std::string replay_path;
  std::string satellite_path;  // the first --satellite
  std::map<int32_t, std::string> satellites;  // by switch port
  std::string log_path;
  std::string mount_dir;
  std::string lnb;
  std::string polarisation;
  int32_t frontend = 0;
  std::vector<int32_t> frontends;  // --frontends
  int32_t adapter = 0;
  int32_t pace_ms = 0;
  bool print_sweep = false;
  // The draw that measure applies to every satellite list; --seed, --lnb-offset and --exact change
  // it.
  demodulator demod;
  bool demod_given = false;  // --seed, --lnb-offset or --exact
  // Pointers into argv after "--", never copied. run_command appends the null terminator that
  // execvp needs.
  std::vector<char*> command;
};

// "FILE" (port 1) or "FILE@PORT" with a port from 1 to 16.
bool add_satellite(options& o, const std::string& arg) {
  // The text after the last '@' is a port only if it parses as a count; otherwise the whole
  // argument, '@' included, stays the path on port 1. For example "Astra@3" gives path "Astra" on
  // port 3, "a@b" gives path "a@b" on port 1, and "@3" stays a path because the '@' comes first.
  std::string path = arg;
  int32_t port = 1;
  const size_t at = arg.rfind('@');
  if (at != std::string::npos && at > 0 && parse_count(arg.substr(at + 1), port)) {
    path = arg.substr(0, at);
    // A numeric suffix out of range is an error rather than part of the path, so "list@0" and
    // "list@17" both fail.
    if (port < 1 || port > kMaxSwitchPort) return false;
  }
  // A second list for a port already taken fails, because emplace keeps the first.
  if (!o.satellites.emplace(port, path).second) return false;
  // Only the first list is recorded here. Elsewhere, satellite_path being non-empty is what marks
  // --satellite mode.
  if (o.satellite_path.empty()) o.satellite_path = path;
  return true;
}

// "0,1,3" or "0-3" or a mix: frontends 0 to 63, each once.
bool parse_frontends(const std::string& list, std::vector<int32_t>& frontends) {
  // Frontends run from 0 to 63. Only high is checked against this, because low > high is refused
  // on its own.
  constexpr int32_t kMostFrontends = 64;
  size_t from = 0;
  // Using <= lets the last item be read, whether it follows the final comma or is the whole list.
  // comma is clamped to the size so that item ends at the string's end; from then passes the size
  // and the loop stops.
  while (from <= list.size()) {
    const size_t comma = std::min(list.find(',', from), list.size());
    const std::string item = list.substr(from, comma - from);
    const size_t dash = item.find('-');
    int32_t low = 0, high = 0;
    // Without a dash, substr(0, npos) is the whole item, so low and high are equal. For "0-2,5":
    // the item "0-2" gives 0, 1 and 2, and "5" gives 5.
    if (!parse_count(item.substr(0, dash), low) ||
        !parse_count(dash == std::string::npos ? item : item.substr(dash + 1), high) ||
        low > high || high >= kMostFrontends) {
      return false;
    }
    for (int32_t f = low; f <= high; ++f) {
      // Duplicates are checked against everything already in the vector, including frontends from
      // an earlier --frontends, so "0-2,1" fails.
      if (std::find(frontends.begin(), frontends.end(), f) != frontends.end()) return false;
      frontends.push_back(f);
    }
    from = comma + 1;
  }
  return !frontends.empty();
}

// A signed decimal number and nothing else.
bool parse_signed(const char* text, int32_t& value) {
  const char* cursor = text;
  // read_decimal moves cursor past what it reads. Demanding the terminator afterwards rejects
  // trailing text such as "12k".
  return blindscan::read_decimal(cursor, value) && *cursor == '\0';
}

std::optional<options> parse_options(int argc, char** argv) {
  options o;
  // Options may come in any order before "--". Everything after "--" is the command and is never
  // read as options.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--") {
      o.command.assign(argv + i + 1, argv + argc);
      break;
    }
    if (arg == "--print-sweep") {
      o.print_sweep = true;
      continue;
    }
    if (arg == "--exact") {
      o.demod.exact = o.demod_given = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    // Every option that takes a value is checked here before argv[++i] is read, so a value option
    // at the very end never reads past argv.
    if ((arg == "--log" || arg == "--mount" || arg == "--replay" ||
         arg == "--satellite" || arg == "--lnb" || arg == "--polarisation" ||
         arg == "--frontend" || arg == "--pace" || arg == "--seed" ||
         arg == "--lnb-offset" || arg == "--frontends" || arg == "--adapter") &&
        !has_value) {
      std::fprintf(stderr, "blindscan-sim: %s needs a value\n", arg.c_str());
      return std::nullopt;
    }
    if (arg == "--log") o.log_path = argv[++i];
    else if (arg == "--mount") o.mount_dir = argv[++i];
    else if (arg == "--replay") o.replay_path = argv[++i];
    else if (arg == "--satellite") {
      if (!add_satellite(o, argv[++i])) {
        std::fprintf(stderr, "blindscan-sim: --satellite takes FILE or FILE@PORT, a port "
                             "from 1 to %d given once (%s)\n", kMaxSwitchPort, argv[i]);
        return std::nullopt;
      }
    } else if (arg == "--frontends") {
      if (!parse_frontends(argv[++i], o.frontends)) {
        std::fprintf(stderr, "blindscan-sim: --frontends takes frontends from 0 to 63, "
                             "each once, such as 0,1,3 or 0-3 (%s)\n", argv[i]);
        return std::nullopt;
      }
    }
    else if (arg == "--lnb") o.lnb = argv[++i];
    else if (arg == "--polarisation") o.polarisation = argv[++i];
    else if (arg == "--seed") {
      int32_t seed = 0;
      if (!parse_count(argv[++i], seed)) {
        std::fprintf(stderr, "blindscan-sim: --seed needs a number >= 0\n");
        return std::nullopt;
      }
      o.demod.seed = static_cast<uint32_t>(seed);
      o.demod_given = true;
    } else if (arg == "--lnb-offset") {
      int32_t offset = 0;
      if (!parse_signed(argv[++i], offset) || offset < -kMaxLnbOffsetArgumentKhz ||
          offset > kMaxLnbOffsetArgumentKhz) {
        std::fprintf(stderr, "blindscan-sim: --lnb-offset needs kHz from -%d to %d\n",
                     kMaxLnbOffsetArgumentKhz, kMaxLnbOffsetArgumentKhz);
        return std::nullopt;
      }
      o.demod.lnb_offset_khz = offset;
      o.demod_given = true;
    } else if (arg == "--frontend" || arg == "--pace" || arg == "--adapter") {
      // One reference picks the field the shared count parser fills, so all three options get the
      // same ">= 0" check and message.
      int32_t& target = arg == "--frontend" ? o.frontend
                        : arg == "--pace"   ? o.pace_ms
                                            : o.adapter;
      if (!parse_count(argv[++i], target)) {
        std::fprintf(stderr, "blindscan-sim: %s needs a number >= 0\n",
                     arg.c_str());
        return std::nullopt;
      }
    } else if (arg.rfind('-', 0) == 0) {
      std::fprintf(stderr, "blindscan-sim: unknown option %s\n%s", arg.c_str(),
                   kUsage);
      return std::nullopt;
    } else if (o.scenario_path.empty()) {
      o.scenario_path = arg;
    } else {
      std::fprintf(stderr, "blindscan-sim: one scenario only (%s)\n%s",
                   arg.c_str(), kUsage);
      return std::nullopt;
    }
  }
  // Each non-empty field counts as one. Exactly one data source and exactly one use are allowed;
  // for example, a scenario given with both --mount and a command fails with the usage text.
  const int sources = !o.scenario_path.empty() + !o.replay_path.empty() +
                      !o.satellite_path.empty();
  const int uses = !o.mount_dir.empty() + !o.command.empty() + o.print_sweep;
  if (sources != 1 || uses != 1) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  // Only presence is checked here; load checks the words themselves.
  if (!o.satellite_path.empty() && (o.lnb.empty() || o.polarisation.empty())) {
    std::fprintf(stderr, "blindscan-sim: --satellite needs --lnb and "
                         "--polarisation\n");
    return std::nullopt;
  }
  if (o.satellite_path.empty() && o.print_sweep) {
    std::fprintf(stderr, "blindscan-sim: --print-sweep is for --satellite\n");
    return std::nullopt;
  }
  if (o.satellite_path.empty() && o.demod_given) {
    std::fprintf(stderr, "blindscan-sim: --seed, --lnb-offset and --exact are for --satellite\n");
    return std::nullopt;
  }
  if (!o.frontends.empty() && o.satellite_path.empty()) {
    std::fprintf(stderr, "blindscan-sim: --frontends is for --satellite\n");
    return std::nullopt;
  }
  // With no --frontends, the single --frontend (default 0) becomes the list, so satellite_scenario
  // always scripts at least one frontend.
  if (o.frontends.empty()) o.frontends.push_back(o.frontend);
  if (o.satellite_path.empty() && !o.polarisation.empty()) {
    std::fprintf(stderr, "blindscan-sim: --polarisation is for --satellite\n");
    return std::nullopt;
  }
  return o;
}

// The scenario of a sweep over the satellite lists of the switch ports, and
// the dish that serves them by the LNB's setting; their summary goes to
// `summary` for the log. Without LNB commands, a frontend serves port 1's
// list as --lnb and --polarisation say.
std::optional<scenario> satellite_scenario(const options& o, dish& lnb_dish,
                                           std::string& summary) {
  // load has already refused unknown words before calling this, so the parse results are not
  // checked again.
  lnb_kind lnb = lnb_kind::ku_low;
  polarisation pol = polarisation::horizontal;
  parse_lnb(o.lnb, lnb);
  parse_polarisation(o.polarisation, pol);
  // The dish starts fresh for this LNB and receives each port's measured channels, so LNB commands
  // from the command can select another port's list.
  lnb_dish = dish(lnb);
  std::vector<sweep_transponder> untouched;
  for (const auto& [port, path] : o.satellites) {
    std::string text;
    if (const int error = read_text_file(path, text); error != 0) {
      std::fprintf(stderr, "blindscan-sim: %s\n", read_failure(path, error).c_str());
      return std::nullopt;
    }
    scenario_error error;
    const auto channels = parse_channel_file(text, error);
    if (!channels) {
      std::fprintf(stderr, "blindscan-sim: %s:%d: %s\n", path.c_str(), error.line,
                   error.message.c_str());
      return std::nullopt;
    }
    // Every list is measured with the same demodulator settings, so one seed decides the offset,
    // errors, misses and doubles on every port.
    const measured_channels measured = measure(*channels, o.demod);
    const satellite_sweep sweep = make_sweep(measured.channels, lnb, pol);
    lnb_dish.add(port, measured.channels);
    // Only port 1's sweep becomes the starting sweep. If no list is given on port 1, every
    // frontend starts with an empty sweep.
    if (port == 1) untouched = sweep.transponders;
    // One summary line per port, joined by newlines; main splits them into separate log notes.
    if (!summary.empty()) summary += "\n";
    summary += "satellite " + path +
               (o.satellites.size() > 1 ? " on port " + std::to_string(port) : "") +
               " with " + o.lnb + " " + o.polarisation + ": " +
               std::to_string(channels->size()) + " entries, " + sweep_summary(sweep) + "; " +
               (o.demod.exact ? std::string("exact")
                              : "seed " + std::to_string(o.demod.seed) + ", LNB offset " +
                                    std::to_string(lnb_offset_khz(o.demod)) + " kHz, " +
                                    std::to_string(measured.missed) + " missed, " +
                                    std::to_string(measured.doubled) + " reported twice");
  }
  scenario result;
  result.lnb = lnb;
  result.pace_ms = o.pace_ms;
  // Each frontend gets its own copy of the same sweep.
  for (const int32_t frontend : o.frontends) {
    frontend_script script;
    script.index = frontend;
    script.sweep = untouched;
    result.frontends.push_back(std::move(script));
  }
  return result;
}

std::optional<scenario> load(const options& o, dish& lnb_dish, std::string& summary) {
  lnb_kind lnb = lnb_kind::ku_low;
  // Both words are checked here for every mode. A misspelled --lnb is refused even with a
  // scenario, and a replay without --lnb assumes ku-low.
  if (!o.lnb.empty() && !parse_lnb(o.lnb, lnb)) {
    std::fprintf(stderr, "blindscan-sim: --lnb takes ku-low, ku-high or "
                         "c-band, not '%s'\n", o.lnb.c_str());
    return std::nullopt;
  }
  polarisation pol = polarisation::horizontal;
  if (!o.polarisation.empty() && !parse_polarisation(o.polarisation, pol)) {
    std::fprintf(stderr, "blindscan-sim: --polarisation takes horizontal or "
                         "vertical, not '%s'\n", o.polarisation.c_str());
    return std::nullopt;
  }
  if (!o.satellite_path.empty()) return satellite_scenario(o, lnb_dish, summary);
  const std::string& path = !o.replay_path.empty() ? o.replay_path : o.scenario_path;
  std::string text;
  if (const int error = read_text_file(path, text); error != 0) {
    std::fprintf(stderr, "blindscan-sim: %s\n", read_failure(path, error).c_str());
    return std::nullopt;
  }
  scenario_error error;
  std::optional<scenario> result;
  if (!o.replay_path.empty()) {
    // A replay scripts only the single --frontend, because --frontends was refused outside
    // --satellite.
    result = replay_scenario(text, lnb, o.frontend, o.pace_ms, error);
  } else {
    result = parse_scenario(text, error);
  }
  if (!result) {
    // The scenario_error carries the line of the file where parsing stopped, printed as path:line.
    std::fprintf(stderr, "blindscan-sim: %s:%d: %s\n", path.c_str(),
                 error.line, error.message.c_str());
  }
  return result;
}

// A steady clock, which wall-clock changes do not move, gives the model its timestamps; only
// differences between readings carry meaning.
int64_t monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int serve_at(driver_model& model, const std::string& dir) {
  std::string problem;
  fuse* filesystem = mount_driver(model, dir, problem);
  if (filesystem == nullptr) {
    std::fprintf(stderr, "blindscan-sim: %s\n", problem.c_str());
    return kSetupError;
  }
  // SIGINT and SIGTERM end the loop; the thread below unmounts then.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGHUP);
  // Blocking before the thread starts makes the thread inherit the mask. The three signals then
  // stay pending for sigwait below instead of ending the process with the filesystem still
  // mounted.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::thread server(serve_driver, filesystem);
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  // Unmount, join, then destroy: the filesystem object outlives the serving thread that uses it.
  unmount_driver(filesystem);
  server.join();
  destroy_driver(filesystem);
  // Returns 0 whichever of the three signals ended the wait.
  return 0;
}

int run_command(driver_model& model, std::vector<char*> command) {
  private_proc proc;
  std::string problem;
  // The namespaces come first: every later mount lands in them, and leave_private_proc undoes
  // them.
  if (!enter_private_proc(proc, problem)) {
    std::fprintf(stderr, "blindscan-sim: %s\n", problem.c_str());
    return kSetupError;
  }
  fuse* filesystem = nullptr;
  fuse* devices = nullptr;
  // Short-circuit order: /dev is laid out only if /proc was, and each mount runs only if the step
  // before it succeeded. Which fuse pointer is set tells the cleanup what to undo.
  if (!enter_private_dev(proc, problem) ||
      (filesystem = mount_driver(model, "/proc/stb", problem)) == nullptr ||
      (devices = mount_devices(model, "/dev/dvb", problem)) == nullptr) {
    std::fprintf(stderr, "blindscan-sim: %s\n", problem.c_str());
    // A set devices pointer means nothing failed, so only the /proc/stb mount can need undoing
    // here.
    if (filesystem != nullptr) {
      unmount_driver(filesystem);
      destroy_driver(filesystem);
    }
    leave_private_proc(proc);
    return kSetupError;
  }
  // Both filesystems are served from threads of this process while the command runs in a child.
  std::thread server(serve_driver, filesystem);
  std::thread device_server(serve_driver, devices);
  // The command gets the terminal's signals; this process outlives it.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  // Flushing every stream before fork stops buffered output from being written once by each
  // process.
  std::fflush(nullptr);
  // The child allocates nothing: the server thread may hold the allocator's
  // lock at the fork.
  command.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    // The child's pid did not exist when /proc was laid out, so its /proc/<pid> link is added
    // before exec.
    link_own_proc_entry(proc);
    execvp(command[0], command.data());
    std::fprintf(stderr, "blindscan-sim: cannot run %s: %s\n", command[0],
                 std::strerror(errno));
    // _exit skips the atexit handlers and stdio buffers that belong to the parent. 127 is the
    // shell's status for a command that cannot be run.
    _exit(127);
  }
  int status = 0;
  if (child < 0) {
    std::fprintf(stderr, "blindscan-sim: fork: %s\n", std::strerror(errno));
    // Shifted into the exit-status byte, so WEXITSTATUS below yields 125.
    status = kSetupError << 8;
  } else {
    // waitpid is retried when a signal interrupts it, so the command's status is not lost.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Called only once the command has ended and before anything is unmounted; 1000 is passed
    // straight to the model.
    await_releases(model, 1000);
  }
  // Teardown reverses the set-up: /dev/dvb first, then /proc/stb, each unmounted before its thread
  // is joined and destroyed after it. The namespace layout goes last.
  unmount_driver(devices);
  device_server.join();
  destroy_driver(devices);
  unmount_driver(filesystem);
  server.join();
  destroy_driver(filesystem);
  leave_private_proc(proc);
  // A command killed by a signal maps to 128 plus the signal number, as shells report it; SIGTERM
  // (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace
}  // namespace blindscan_sim

int main(int argc, char** argv) {
  using namespace blindscan_sim;
  const auto o = parse_options(argc, argv);
  // parse_options has already printed why.
  if (!o) return kUsageError;
  std::string summary;
  dish lnb_dish;
  // load fills lnb_dish and summary only in --satellite mode; otherwise both stay empty.
  auto loaded = load(*o, lnb_dish, summary);
  if (!loaded) return kUsageError;
  if (o->print_sweep) {
    // Only the first frontend's sweep is printed, since every frontend holds a copy of it. Each
    // result already ends in a newline.
    for (const sweep_transponder& t : *loaded->frontends.front().sweep) {
      std::fputs(t.result.c_str(), stdout);
    }
    // A failed flush, such as a closed pipe or a full disk, shows in the exit status.
    return std::fflush(stdout) == 0 ? 0 : kUsageError;
  }
  std::FILE* log_file = nullptr;
  if (!o->log_path.empty()) {
    // "w" truncates an existing log.
    log_file = std::fopen(o->log_path.c_str(), "w");
    if (log_file == nullptr) {
      std::fprintf(stderr, "blindscan-sim: cannot write %s: %s\n",
                   o->log_path.c_str(), std::strerror(errno));
      return kUsageError;
    }
  }
  access_log log(log_file);
  // The scenario and the dish are moved into the model, which owns them from here on.
  driver_model model(std::move(*loaded), log, monotonic_ms, o->adapter,
                     std::move(lnb_dish));
  // Each summary line becomes its own note. For "a\nb", end is 1 and then clamps to 3, giving
  // notes "a" and "b"; from ends at 4, past the size. An empty summary gives no note.
  for (size_t from = 0; from < summary.size();) {
    const size_t end = std::min(summary.find('\n', from), summary.size());
    model.note(summary.substr(from, end - from));
    from = end + 1;
  }
  // Without --mount there is always a command, because parse_options demanded exactly one use and
  // print_sweep has already returned above.
  const int status = o->mount_dir.empty() ? run_command(model, o->command)
                                          : serve_at(model, o->mount_dir);
  // Closed only after the model has finished serving.
  if (log_file != nullptr) std::fclose(log_file);
  return status;
}
