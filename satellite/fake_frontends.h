// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// In-memory frontend devices for tests: devices by path, chosen failures, a
// log of every call, and a hook at each wait so that a test can move the
// driver on or send a stop signal.
#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "satellite/frontend_interface.h"

namespace blindscan {

class fake_frontends : public frontend_interface {
 public:
  struct device {
    int open_error = 0;        // errno of the open, 0: it opens
    fe_type type = FE_QPSK;
    std::string name = "Fake DVB-S2";
    std::string failing_call;  // "FE_SET_VOLTAGE", ...: fails with EIO
  };
  std::map<std::string, device> devices;  // a missing path gives ENOENT
  std::vector<std::string> calls;         // "voltage 13 PATH", "pause 15", ...
  std::vector<std::string> told;
  std::function<int()> on_wait;           // its result is the wait's
  int milliseconds = 0;                   // paused in all
  int waits = 0;

  int open_frontend(const char* path) override {
    calls.push_back(std::string("open ") + path);
    const auto found = devices.find(path);
    if (found == devices.end()) return -ENOENT;
    if (found->second.open_error != 0) return -found->second.open_error;
    open_[next_fd_] = path;
    return next_fd_++;
  }
  int get_info(int fd, dvb_frontend_info& info) override {
    const device& d = log(fd, "FE_GET_INFO", "get_info");
    if (d.failing_call == "FE_GET_INFO") return -EIO;
    info = dvb_frontend_info{};
    std::snprintf(info.name, sizeof info.name, "%s", d.name.c_str());
    info.type = d.type;
    return 0;
  }
  int set_tone(int fd, fe_sec_tone_mode tone) override {
    return fails(log(fd, "FE_SET_TONE", tone == SEC_TONE_ON ? "tone on" : "tone off"),
                 "FE_SET_TONE");
  }
  int set_voltage(int fd, fe_sec_voltage voltage) override {
    const char* what = voltage == SEC_VOLTAGE_13   ? "voltage 13"
                       : voltage == SEC_VOLTAGE_18 ? "voltage 18"
                                                   : "voltage off";
    return fails(log(fd, "FE_SET_VOLTAGE", what), "FE_SET_VOLTAGE");
  }
  int send_diseqc(int fd, const dvb_diseqc_master_cmd& command) override {
    std::string what = "diseqc";
    for (int i = 0; i < command.msg_len && i < 6; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", command.msg[i]);
      what += hex;
    }
    return fails(log(fd, "FE_DISEQC_SEND_MASTER_CMD", what), "FE_DISEQC_SEND_MASTER_CMD");
  }
  int send_burst(int fd, fe_sec_mini_cmd burst) override {
    return fails(log(fd, "FE_DISEQC_SEND_BURST", burst == SEC_MINI_A ? "burst A" : "burst B"),
                 "FE_DISEQC_SEND_BURST");
  }
  void close_frontend(int fd) override {
    calls.push_back("close " + open_.at(fd));
    open_.erase(fd);
  }
  void pause_milliseconds(int ms) override {
    calls.push_back("pause " + std::to_string(ms));
    milliseconds += ms;
  }
  int wait_one_second() override {
    calls.push_back("wait");
    ++waits;
    return on_wait ? on_wait() : 0;
  }
  void tell(const char* line) override { told.emplace_back(line); }

  size_t open_devices() const { return open_.size(); }

 private:
  const device& log(int fd, const char*, const std::string& what) {
    const std::string& path = open_.at(fd);
    calls.push_back(what + " " + path);
    return devices.at(path);
  }
  static int fails(const device& d, const char* call) {
    return d.failing_call == call ? -EIO : 0;
  }

  std::map<int, std::string> open_;
  int next_fd_ = 100;
};

}  // namespace blindscan
