// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The real frontend devices: open(2), the DVB API's ioctls, poll(2) on a
// signalfd for the wait, and standard error.
#pragma once

#include "satellite/frontend_interface.h"

namespace blindscan {

class posix_frontends : public frontend_interface {
 public:
  // `stop_fd`: a signalfd of the stop signals, which the caller has blocked.
  explicit posix_frontends(int stop_fd) : stop_fd_(stop_fd) {}

  int open_frontend(const char* path) override;
  int get_info(int fd, dvb_frontend_info& info) override;
  int set_tone(int fd, fe_sec_tone_mode tone) override;
  int set_voltage(int fd, fe_sec_voltage voltage) override;
  int send_diseqc(int fd, const dvb_diseqc_master_cmd& command) override;
  int send_burst(int fd, fe_sec_mini_cmd burst) override;
  void close_frontend(int fd) override;
  void pause_milliseconds(int milliseconds) override;
  int wait_one_second() override;
  void tell(const char* line) override;

 private:
  int stop_fd_;
};

}  // namespace blindscan
