// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-export: turns blindscan's report lines into the entries of a
// DVBv5 channel file or of a satellites.xml <sat> element.
#include <fcntl.h>
#include <sys/signalfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "export/export_options.h"
#include "export/export_run.h"
#include "export/known_list.h"

namespace {

// One message of up to eight parts on standard error, in one write however
// long they are.
void say(std::initializer_list<const char*> parts) {
  iovec pieces[8];
  int count = 0;
  for (const char* part : parts) {
    if (count < 8) pieces[count++] = {const_cast<char*>(part), std::strlen(part)};
  }
  (void)!::writev(STDERR_FILENO, pieces, count);
}

int refuse(const blindscan_export::options_verdict& verdict) {
  say({"blindscan-export: ", blindscan_export::describe(verdict.problem), " '",
       verdict.word, "'\n", blindscan_export::kUsage});
  return 2;
}

// Standard input, output and error that are closed get /dev/null opened the
// other way round in their place, so that no descriptor the run opens lands
// there, and reading or writing them still fails as on a closed one.
void hold_closed_standard_descriptors() {
  const int placeholder_mode[3] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = 0; fd < 3; ++fd) {
    if (::dup2(fd, fd) == fd || errno != EBADF) continue;
    const int held = ::open("/dev/null", placeholder_mode[fd]);
    if (held >= 0 && held != fd) {
      (void)::dup2(held, fd);
      (void)::close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_descriptors();
  blindscan_export::export_options options;
  const blindscan_export::options_verdict verdict =
      blindscan_export::parse_export_options(argc, argv, options);
  if (options.help) {
    const iovec help[2] = {
        {const_cast<char*>(blindscan_export::kUsage), sizeof blindscan_export::kUsage - 1},
        {const_cast<char*>(blindscan_export::kHelp), sizeof blindscan_export::kHelp - 1}};
    (void)!::writev(STDOUT_FILENO, help, 2);
    return 0;
  }
  if (verdict.problem != blindscan_export::options_problem::none) {
    return refuse(verdict);
  }

  int input_fd = STDIN_FILENO;
  if (options.file != nullptr && std::strcmp(options.file, "-") != 0) {
    input_fd = ::open(options.file, O_RDONLY | O_CLOEXEC);
    if (input_fd < 0) {
      say({"blindscan-export: cannot read ", options.file, ": ", std::strerror(errno), "\n"});
      return 2;
    }
  }

  // Read before the stop signals are taken over: a signal while a known
  // list is still being read ends the export at once, with nothing written.
  blindscan_export::known_list known;
  if (options.known != nullptr) {
    const int32_t* position = options.has_position ? &options.position_tenths : nullptr;
    const blindscan_export::known_verdict loaded =
        blindscan_export::load_known(options.known, position, known);
    if (loaded.problem != blindscan_export::known_problem::none) {
      const blindscan_export::known_message m = blindscan_export::describe(loaded, position);
      say({"blindscan-export: ", options.known, m.line, ": ", m.detail, "\n"});
      return 2;
    }
    if (loaded.others_at_position > 0) {
      const blindscan_export::known_message m =
          blindscan_export::describe_choice(loaded, known, options.position_tenths);
      say({"blindscan-export: ", options.known, ": ", m.detail, "\n"});
    }
  }

  // An interrupted export still ends its output well-formed, then ends by
  // the signal: the signals are taken from a descriptor, not a handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  (void)sigprocmask(SIG_BLOCK, &stop_signals, nullptr);
  const int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC);
  if (stop_fd < 0) {
    // Blocked and never read, the signals would leave only SIGKILL to end it.
    const int error = errno;
    (void)sigprocmask(SIG_UNBLOCK, &stop_signals, nullptr);
    say({"blindscan-export: cannot watch for stop signals: ", std::strerror(error), "\n"});
    return 2;
  }

  const blindscan_export::export_outcome outcome = blindscan_export::run_export(
      options, input_fd, STDOUT_FILENO, STDERR_FILENO, stop_fd,
      options.known != nullptr ? &known : nullptr);
  if (outcome.stop == blindscan_export::export_stop::stopped) {
    signalfd_siginfo info{};
    if (::read(stop_fd, &info, sizeof info) == sizeof info) {
      (void)std::signal(static_cast<int>(info.ssi_signo), SIG_DFL);
      (void)sigprocmask(SIG_UNBLOCK, &stop_signals, nullptr);
      (void)raise(static_cast<int>(info.ssi_signo));
    }
    return 2;
  }
  if (outcome.stop != blindscan_export::export_stop::end_of_input) return 2;
  return outcome.lines_skipped ? 1 : 0;
}
