// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-sim: a simulated tuner driver serving the blind-scan files of a
// scenario, and a way to run a command that sees it at /proc/stb.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
#include "sim/private_proc.h"
#include "sim/satellite.h"
#include "sim/scenario.h"
#include "sim/text_file.h"

namespace blindscan_sim {
namespace {

constexpr int kUsageError = 2;
constexpr int kSetupError = 125;

constexpr int32_t kMaxLnbOffsetArgumentKhz = 100000;

const char kUsage[] =
    "usage: blindscan-sim [OPTIONS] SCENARIO -- COMMAND [ARGS...]\n"
    "       blindscan-sim [OPTIONS] SCENARIO --mount DIR\n"
    "       blindscan-sim [OPTIONS] --replay CAPTURE ...\n"
    "       blindscan-sim [OPTIONS] --satellite FILE --lnb KIND\n"
    "                     --polarisation horizontal|vertical ...\n"
    "Serves the scenario's frontends as frontend/N/bs_ctrl and bs_info: at\n"
    "/proc/stb for COMMAND, run in a private mount namespace, or at DIR\n"
    "until interrupted. Exits with COMMAND's status.\n"
    "  --log FILE      log every access the driver sees, with timestamps\n"
    "  --mount DIR     serve at DIR instead of running a command\n"
    "  --replay FILE   serve the transponders of a captured report (its \"OK\"\n"
    "                  lines), one per poll, instead of a scenario\n"
    "  --satellite FILE  sweep over the transponders of a DVBv5 channel file\n"
    "                  (such as /usr/share/dvb/dvb-s/Astra-19.2E) that the\n"
    "                  LNB brings to the tuner and the request's bounds select\n"
    "  --lnb KIND      ku-low, ku-high or c-band: for --satellite, how the LNB\n"
    "                  is set up; for --replay (default ku-low), what the\n"
    "                  capture was made with\n"
    "  --polarisation horizontal|vertical\n"
    "                  for --satellite: the LNB's 18 V or 13 V setting\n"
    "  --frontend N    for --replay and --satellite: the frontend (default 0)\n"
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

struct options {
  std::string scenario_path;
  std::string replay_path;
  std::string satellite_path;
  std::string log_path;
  std::string mount_dir;
  std::string lnb;
  std::string polarisation;
  int32_t frontend = 0;
  int32_t pace_ms = 0;
  bool print_sweep = false;
  demodulator demod;
  bool demod_given = false;  // --seed, --lnb-offset or --exact
  std::vector<char*> command;
};

// A signed decimal number and nothing else.
bool parse_signed(const char* text, int32_t& value) {
  const char* cursor = text;
  return blindscan::read_decimal(cursor, value) && *cursor == '\0';
}

std::optional<options> parse_options(int argc, char** argv) {
  options o;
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
    if ((arg == "--log" || arg == "--mount" || arg == "--replay" ||
         arg == "--satellite" || arg == "--lnb" || arg == "--polarisation" ||
         arg == "--frontend" || arg == "--pace" || arg == "--seed" ||
         arg == "--lnb-offset") &&
        !has_value) {
      std::fprintf(stderr, "blindscan-sim: %s needs a value\n", arg.c_str());
      return std::nullopt;
    }
    if (arg == "--log") o.log_path = argv[++i];
    else if (arg == "--mount") o.mount_dir = argv[++i];
    else if (arg == "--replay") o.replay_path = argv[++i];
    else if (arg == "--satellite") o.satellite_path = argv[++i];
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
    } else if (arg == "--frontend" || arg == "--pace") {
      int32_t& target = arg == "--frontend" ? o.frontend : o.pace_ms;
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
  const int sources = !o.scenario_path.empty() + !o.replay_path.empty() +
                      !o.satellite_path.empty();
  const int uses = !o.mount_dir.empty() + !o.command.empty() + o.print_sweep;
  if (sources != 1 || uses != 1) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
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
  if (o.satellite_path.empty() && !o.polarisation.empty()) {
    std::fprintf(stderr, "blindscan-sim: --polarisation is for --satellite\n");
    return std::nullopt;
  }
  return o;
}

// The scenario of a sweep over a satellite's list; its summary goes to
// `summary` for the log.
std::optional<scenario> satellite_scenario(const options& o,
                                           const std::string& text,
                                           scenario_error& error,
                                           std::string& summary) {
  const auto channels = parse_channel_file(text, error);
  if (!channels) return std::nullopt;
  lnb_kind lnb = lnb_kind::ku_low;
  polarisation pol = polarisation::horizontal;
  parse_lnb(o.lnb, lnb);
  parse_polarisation(o.polarisation, pol);
  const measured_channels measured = measure(*channels, o.demod);
  const satellite_sweep sweep = make_sweep(measured.channels, lnb, pol);
  summary = "satellite " + o.satellite_path + " with " + o.lnb + " " +
            o.polarisation + ": " + std::to_string(channels->size()) +
            " entries, " + sweep_summary(sweep) + "; " +
            (o.demod.exact ? std::string("exact")
                           : "seed " + std::to_string(o.demod.seed) + ", LNB offset " +
                                 std::to_string(lnb_offset_khz(o.demod)) + " kHz, " +
                                 std::to_string(measured.missed) + " missed, " +
                                 std::to_string(measured.doubled) + " reported twice");
  scenario result;
  result.lnb = lnb;
  result.pace_ms = o.pace_ms;
  frontend_script script;
  script.index = o.frontend;
  script.sweep = sweep.transponders;
  result.frontends.push_back(std::move(script));
  return result;
}

std::optional<scenario> load(const options& o, std::string& summary) {
  lnb_kind lnb = lnb_kind::ku_low;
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
  const std::string& path = !o.replay_path.empty()      ? o.replay_path
                            : !o.satellite_path.empty() ? o.satellite_path
                                                        : o.scenario_path;
  std::string text;
  if (const int error = read_text_file(path, text); error != 0) {
    std::fprintf(stderr, "blindscan-sim: %s\n", read_failure(path, error).c_str());
    return std::nullopt;
  }
  scenario_error error;
  std::optional<scenario> result;
  if (!o.replay_path.empty()) {
    result = replay_scenario(text, lnb, o.frontend, o.pace_ms, error);
  } else if (!o.satellite_path.empty()) {
    result = satellite_scenario(o, text, error, summary);
  } else {
    result = parse_scenario(text, error);
  }
  if (!result) {
    std::fprintf(stderr, "blindscan-sim: %s:%d: %s\n", path.c_str(),
                 error.line, error.message.c_str());
  }
  return result;
}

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
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::thread server(serve_driver, filesystem);
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  unmount_driver(filesystem);
  server.join();
  destroy_driver(filesystem);
  return 0;
}

int run_command(driver_model& model, std::vector<char*> command) {
  private_proc proc;
  std::string problem;
  if (!enter_private_proc(proc, problem)) {
    std::fprintf(stderr, "blindscan-sim: %s\n", problem.c_str());
    return kSetupError;
  }
  fuse* filesystem = mount_driver(model, "/proc/stb", problem);
  if (filesystem == nullptr) {
    std::fprintf(stderr, "blindscan-sim: %s\n", problem.c_str());
    leave_private_proc(proc);
    return kSetupError;
  }
  std::thread server(serve_driver, filesystem);
  // The command gets the terminal's signals; this process outlives it.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  std::fflush(nullptr);
  // The child allocates nothing: the server thread may hold the allocator's
  // lock at the fork.
  command.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    link_own_proc_entry(proc);
    execvp(command[0], command.data());
    std::fprintf(stderr, "blindscan-sim: cannot run %s: %s\n", command[0],
                 std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  if (child < 0) {
    std::fprintf(stderr, "blindscan-sim: fork: %s\n", std::strerror(errno));
    status = kSetupError << 8;
  } else {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  unmount_driver(filesystem);
  server.join();
  destroy_driver(filesystem);
  leave_private_proc(proc);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace
}  // namespace blindscan_sim

int main(int argc, char** argv) {
  using namespace blindscan_sim;
  const auto o = parse_options(argc, argv);
  if (!o) return kUsageError;
  std::string summary;
  auto loaded = load(*o, summary);
  if (!loaded) return kUsageError;
  if (o->print_sweep) {
    for (const sweep_transponder& t : *loaded->frontends.front().sweep) {
      std::fputs(t.result.c_str(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : kUsageError;
  }
  std::FILE* log_file = nullptr;
  if (!o->log_path.empty()) {
    log_file = std::fopen(o->log_path.c_str(), "w");
    if (log_file == nullptr) {
      std::fprintf(stderr, "blindscan-sim: cannot write %s: %s\n",
                   o->log_path.c_str(), std::strerror(errno));
      return kUsageError;
    }
  }
  access_log log(log_file);
  driver_model model(std::move(*loaded), log, monotonic_ms);
  if (!summary.empty()) model.note(summary);
  const int status = o->mount_dir.empty() ? run_command(model, o->command)
                                          : serve_at(model, o->mount_dir);
  if (log_file != nullptr) std::fclose(log_file);
  return status;
}
