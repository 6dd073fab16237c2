// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-export: turns blindscan's report lines into the entries of a
// DVBv5 channel file or of a satellites.xml <sat> element.
#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "driver/decimal.h"
#include "export/export_options.h"
#include "export/export_run.h"

namespace {

void say(const char* text) {
  (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

int refuse(const blindscan_export::options_verdict& verdict) {
  char text[512];
  blindscan::text_builder(text)
      .append("blindscan-export: ")
      .append(blindscan_export::describe(verdict.problem))
      .append(" '")
      .append(verdict.word)
      .append("'\n")
      .append(blindscan_export::kUsage);
  say(text);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  blindscan_export::export_options options;
  const blindscan_export::options_verdict verdict =
      blindscan_export::parse_export_options(argc, argv, options);
  if (options.help) {
    (void)!::write(STDOUT_FILENO, blindscan_export::kUsage,
                   sizeof blindscan_export::kUsage - 1);
    return 0;
  }
  if (verdict.problem != blindscan_export::options_problem::none) {
    return refuse(verdict);
  }

  int input_fd = STDIN_FILENO;
  if (options.file != nullptr && std::strcmp(options.file, "-") != 0) {
    input_fd = ::open(options.file, O_RDONLY | O_CLOEXEC);
    if (input_fd < 0) {
      char text[512];
      blindscan::text_builder(text)
          .append("blindscan-export: cannot read ")
          .append(options.file)
          .append(": ")
          .append(std::strerror(errno))
          .append("\n");
      say(text);
      return 2;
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

  const blindscan_export::export_outcome outcome = blindscan_export::run_export(
      options, input_fd, STDOUT_FILENO, STDERR_FILENO, stop_fd);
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
