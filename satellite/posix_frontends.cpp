// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The frontend devices through the Linux DVB frontend API.
#include "satellite/posix_frontends.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace blindscan {

namespace {

// glibc takes an ioctl's command as unsigned long, musl as int: the same bits.
template <typename Command>
Command command_parameter(int (*)(int, Command, ...));
using ioctl_command = decltype(command_parameter(&::ioctl));

// One ioctl, its outcome as 0 or -errno.
template <typename Argument>
int request(int fd, unsigned long command, Argument argument) {
  return ::ioctl(fd, static_cast<ioctl_command>(command), argument) < 0 ? -errno : 0;
}

}  // namespace

int posix_frontends::open_frontend(const char* path) {
  // Non-blocking: a frontend sharing its adapter with a busy one answers
  // EBUSY at once instead of waiting for it.
  const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -errno;
  return fd;
}

int posix_frontends::get_info(int fd, dvb_frontend_info& info) {
  return request(fd, FE_GET_INFO, &info);
}

// The SEC ioctls take their value itself as the argument.
int posix_frontends::set_tone(int fd, fe_sec_tone_mode tone) {
  return request(fd, FE_SET_TONE, static_cast<unsigned long>(tone));
}

int posix_frontends::set_voltage(int fd, fe_sec_voltage voltage) {
  return request(fd, FE_SET_VOLTAGE, static_cast<unsigned long>(voltage));
}

int posix_frontends::send_diseqc(int fd, const dvb_diseqc_master_cmd& command) {
  dvb_diseqc_master_cmd sent = command;
  return request(fd, FE_DISEQC_SEND_MASTER_CMD, &sent);
}

int posix_frontends::send_burst(int fd, fe_sec_mini_cmd burst) {
  return request(fd, FE_DISEQC_SEND_BURST, static_cast<unsigned long>(burst));
}

void posix_frontends::close_frontend(int fd) { ::close(fd); }

void posix_frontends::pause_milliseconds(int milliseconds) {
  // The stop signals are blocked, so nothing cuts the pause short; a stop
  // is seen at the next wait.
  (void)::poll(nullptr, 0, milliseconds);
}

int posix_frontends::wait_one_second() {
  pollfd stop{stop_fd_, POLLIN, 0};
  int ready = 0;
  while ((ready = ::poll(&stop, 1, 1000)) < 0 && errno == EINTR) {
  }
  if (ready <= 0) return 0;
  signalfd_siginfo info{};
  if (::read(stop_fd_, &info, sizeof info) != sizeof info) return 0;
  return static_cast<int>(info.ssi_signo);
}

void posix_frontends::tell(const char* line) {
  (void)!::write(STDERR_FILENO, line, std::strlen(line));
}

}  // namespace blindscan
