// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-satellite's contact with the DVB frontend devices, its short
// pauses, the wait between polls and standard error. posix_frontends is the
// real one; tests pass their own.
#pragma once

#include <linux/dvb/frontend.h>

namespace blindscan {

class frontend_interface {
 public:
  // Opens the device read-write and non-blocking: a descriptor, or -errno
  // (EBUSY: another program holds it read-write).
  virtual int open_frontend(const char* path) = 0;
  // Each is one ioctl: 0, or -errno.
  virtual int get_info(int fd, dvb_frontend_info& info) = 0;            // FE_GET_INFO
  virtual int set_tone(int fd, fe_sec_tone_mode tone) = 0;              // FE_SET_TONE
  virtual int set_voltage(int fd, fe_sec_voltage voltage) = 0;          // FE_SET_VOLTAGE
  virtual int send_diseqc(int fd, const dvb_diseqc_master_cmd& command) = 0;  // FE_DISEQC_SEND_MASTER_CMD
  virtual int send_burst(int fd, fe_sec_mini_cmd burst) = 0;            // FE_DISEQC_SEND_BURST
  virtual void close_frontend(int fd) = 0;
  virtual void pause_milliseconds(int milliseconds) = 0;
  // Waits one second: 0, or at once the number of a stop signal (SIGINT,
  // SIGTERM) that came.
  virtual int wait_one_second() = 0;
  // Writes `line` on standard error in one write.
  virtual void tell(const char* line) = 0;

 protected:
  ~frontend_interface() = default;
};

}  // namespace blindscan
