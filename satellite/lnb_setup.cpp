// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The LNB sequence and the frontend checks.
#include "satellite/lnb_setup.h"

#include <cerrno>
#include <cstring>

#include "driver/decimal.h"

namespace blindscan {

namespace {

// Builds the four-byte DiSEqC frame shared by both commands. Callers mask data to four bits so the
// last byte keeps F in its high nibble.
dvb_diseqc_master_cmd diseqc_command(uint8_t command, uint32_t data) {
  dvb_diseqc_master_cmd message{};
  message.msg[0] = 0xE0;  // from the master, first transmission, no reply
  message.msg[1] = 0x10;  // to any LNB, switcher or SMATV
  message.msg[2] = command;
  message.msg[3] = static_cast<uint8_t>(0xF0 | data);
  message.msg_len = 4;
  return message;
}

}  // namespace

frontend_device_path make_frontend_device_path(int32_t adapter,
                                               int32_t frontend) {
  frontend_device_path path{};
  // For adapter 0 and frontend 0 this gives /dev/dvb/adapter0/frontend0.
  text_builder(path.text)
      .append("/dev/dvb/adapter")
      .append_decimal(adapter)
      .append("/frontend")
      .append_decimal(frontend);
  return path;
}

dvb_diseqc_master_cmd committed_command(int32_t port, bool horizontal,
                                        bool high_band) {
  // Ports 1 to 4 become indexes 0 to 3, and other ports wrap modulo four, so port 5 acts as port
  // 1. Port 2, horizontal, high band gives 1 << 2 | 2 | 1 = 7, byte F7; port 4, vertical, low band
  // gives FC.
  const auto index = static_cast<uint32_t>(port - 1) & 3u;
  return diseqc_command(0x38, index << 2 | (horizontal ? 2u : 0u) |
                                  (high_band ? 1u : 0u));
}

dvb_diseqc_master_cmd uncommitted_command(int32_t port) {
  // Port 9 gives index 8 and byte F8; ports beyond 16 wrap modulo sixteen.
  return diseqc_command(0x39, static_cast<uint32_t>(port - 1) & 15u);
}

frontend_problem set_up_lnb(int fd, const scan_settings& scan,
                            const satellite_options& options,
                            frontend_interface& frontends) {
  // DiSEqC messages and bursts are themselves 22 kHz signalling, so the continuous tone goes off
  // first and comes on for the high band only after every command. A failing ioctl's negative
  // errno is negated into a positive one, and the descriptor is left open for the caller to close.
  const bool vertical = scan.vertical != 0;
  const bool high_band = scan.high_band != 0;
  int error = frontends.set_tone(fd, SEC_TONE_OFF);
  if (error != 0) return {"FE_SET_TONE failed", -error};
  error = frontends.set_voltage(fd, vertical ? SEC_VOLTAGE_13 : SEC_VOLTAGE_18);
  if (error != 0) return {"FE_SET_VOLTAGE failed", -error};
  // This gap follows the voltage even when no command comes next, and each optional command gets
  // its own gap after it.
  frontends.pause_milliseconds(kLnbGapMs);
  if (options.committed_port != 0) {
    error = frontends.send_diseqc(
        fd, committed_command(options.committed_port, !vertical, high_band));
    if (error != 0) return {"FE_DISEQC_SEND_MASTER_CMD failed", -error};
    frontends.pause_milliseconds(kLnbGapMs);
  }
  if (options.uncommitted_port != 0) {
    error = frontends.send_diseqc(fd, uncommitted_command(options.uncommitted_port));
    if (error != 0) return {"FE_DISEQC_SEND_MASTER_CMD failed", -error};
    frontends.pause_milliseconds(kLnbGapMs);
  }
  if (options.burst != tone_burst::none) {
    error = frontends.send_burst(
        fd, options.burst == tone_burst::a ? SEC_MINI_A : SEC_MINI_B);
    if (error != 0) return {"FE_DISEQC_SEND_BURST failed", -error};
    frontends.pause_milliseconds(kLnbGapMs);
  }
  if (high_band) {
    error = frontends.set_tone(fd, SEC_TONE_ON);
    if (error != 0) return {"FE_SET_TONE failed", -error};
  }
  // The settle pause comes whether or not the tone was turned on.
  frontends.pause_milliseconds(kToneSettleMs);
  return {};
}

taken_frontend take_frontend(const char* path, const scan_settings& scan,
                             const satellite_options& options,
                             frontend_interface& frontends) {
  taken_frontend taken;
  // A failed open gives no descriptor, so these problems close nothing. EBUSY gets its own message
  // because another program holds the device.
  const int fd = frontends.open_frontend(path);
  if (fd < 0) {
    taken.problem = {fd == -EBUSY ? "is in use by another program"
                                  : "cannot be opened",
                     -fd};
    return taken;
  }
  dvb_frontend_info info{};
  const int error = frontends.get_info(fd, info);
  if (error != 0) {
    taken.problem = {"FE_GET_INFO failed", -error};
  } else {
    // The name is copied before the type check so a refused frontend can still be named. Copying
    // one byte less than the buffer leaves its last byte zero from the initialiser, so the name
    // always ends in NUL.
    std::memcpy(taken.name, info.name, sizeof taken.name - 1);
    if (info.type != FE_QPSK) {
      taken.problem = {"is not a satellite frontend", 0};
    } else {
      taken.problem = set_up_lnb(fd, scan, options, frontends);
    }
  }
  // Every problem after a successful open ends here, so the device is closed and fd stays -1.
  if (taken.problem.what != nullptr) {
    frontends.close_frontend(fd);
    return taken;
  }
  taken.fd = fd;
  return taken;
}

}  // namespace blindscan
