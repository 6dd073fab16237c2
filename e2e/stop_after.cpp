// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Runs a command, sends it SIGTERM after a delay, and says on stderr how it
// ended, telling an end by the signal apart from an exit with status 143.
//   stop_after MILLISECONDS COMMAND [ARGS...]
// Prints "stop_after: ended by signal N" or "stop_after: exited with N";
// exits 0 once the command has ended, 2 for its own command line.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: stop_after MILLISECONDS COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const long milliseconds = std::strtol(argv[1], nullptr, 10);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("stop_after: exec");
    _exit(127);
  }
  timespec delay{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (nanosleep(&delay, &delay) != 0) {
  }
  kill(child, SIGTERM);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "stop_after: ended by signal %d\n", WTERMSIG(status));
  } else {
    std::fprintf(stderr, "stop_after: exited with %d\n", WEXITSTATUS(status));
  }
  return 0;
}
