// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-satellite: sets up the LNB and blind-scans every polarisation and
// band of a satellite on the free frontends at once.
#include <sys/signalfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "satellite/posix_frontends.h"
#include "satellite/satellite_options.h"
#include "satellite/satellite_run.h"
#include "scan/posix_system.h"

namespace {

// One message of up to six parts on standard error, in one write.
void say(std::initializer_list<const char*> parts) {
  iovec pieces[6];
  int count = 0;
  for (const char* part : parts) {
    if (count < 6) pieces[count++] = {const_cast<char*>(part), std::strlen(part)};
  }
  (void)!::writev(STDERR_FILENO, pieces, count);
}

}  // namespace

int main(int argc, char** argv) {
  blindscan::satellite_options options;
  const blindscan::options_refusal refusal =
      blindscan::parse_satellite_options(argc, argv, options);
  if (refusal.problem != nullptr) {
    if (refusal.word != nullptr) {
      say({"blindscan-satellite: ", refusal.problem, ": '", refusal.word,
           "' (see --help)\n"});
    } else {
      say({"blindscan-satellite: ", refusal.problem, " (see --help)\n"});
    }
    return 2;
  }
  if (options.help) {
    const iovec help[2] = {
        {const_cast<char*>(blindscan::kSatelliteUsage), sizeof blindscan::kSatelliteUsage - 1},
        {const_cast<char*>(blindscan::kSatelliteHelp), sizeof blindscan::kSatelliteHelp - 1}};
    (void)!::writev(STDOUT_FILENO, help, 2);
    return 0;
  }

  // The stop signals come through a descriptor, read at each wait between
  // polls, so that no line is cut and every frontend is closed before the
  // run ends by the signal. One ignored when the program starts (a shell's
  // background job, nohup) stays ignored.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (const int number : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&stop_signals, number);
  }
  (void)sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  const int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  if (stop_fd < 0) {
    const int error = errno;
    (void)sigprocmask(SIG_UNBLOCK, &stop_signals, nullptr);
    say({"blindscan-satellite: cannot watch for stop signals: ", std::strerror(error), "\n"});
    return 1;
  }

  blindscan::posix_system system;
  blindscan::posix_frontends frontends(stop_fd);
  const bool progress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
  const blindscan::run_outcome outcome =
      blindscan::run_satellite(options, progress, system, frontends);
  if (outcome.signal != 0) {
    (void)std::signal(outcome.signal, SIG_DFL);
    (void)sigprocmask(SIG_UNBLOCK, &stop_signals, nullptr);
    (void)raise(outcome.signal);
  }
  // A line lost to a full disk or a closed output is a scan not kept.
  if (std::ferror(stdout) != 0) {
    say({"blindscan-satellite: standard output did not take every report line\n"});
    return 1;
  }
  return outcome.status;
}
