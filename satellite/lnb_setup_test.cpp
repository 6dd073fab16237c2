// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "satellite/lnb_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "satellite/fake_frontends.h"

namespace blindscan {
namespace {

// The path that make_frontend_device_path(0, 0) builds, as the FrontendDevicePath test confirms.
constexpr char kPath[] = "/dev/dvb/adapter0/frontend0";

class LnbSetup : public ::testing::Test {
 protected:
  fake_frontends frontends;
  satellite_options options;
  // Registers a default fake at kPath: a satellite frontend with no failing call.
  LnbSetup() { frontends.devices[kPath] = {}; }

  scan_settings scan(bool vertical, bool high_band) {
    scan_settings s;
    s.vertical = vertical ? 1 : 0;
    s.high_band = high_band ? 1 : 0;
    return s;
  }
  // The calls after FE_GET_INFO, without the device's path.
  std::vector<std::string> sequence() {
    // Cuts the device path from each logged call, so "voltage 18 /dev/..." compares as "voltage
    // 18". It also drops open and get_info, which the test checks separately.
    std::vector<std::string> calls;
    for (std::string call : frontends.calls) {
      const size_t path = call.find(" /dev/");
      if (path != std::string::npos) call.erase(path);
      if (call != "open" && call != "get_info") calls.push_back(call);
    }
    return calls;
  }
};

TEST(FrontendDevicePath, AdapterAndFrontend) {
  EXPECT_STREQ(make_frontend_device_path(0, 0).text, "/dev/dvb/adapter0/frontend0");
  // Three-digit numbers on both sides still fit the 48-byte buffer.
  EXPECT_STREQ(make_frontend_device_path(255, 255).text, "/dev/dvb/adapter255/frontend255");
}

TEST_F(LnbSetup, OrderAndGaps) {
  struct Case {
    const char* name;
    bool vertical, high_band;
    int32_t committed, uncommitted;
    tone_burst burst;
    std::vector<std::string> calls;
  };
  // Each list is the LNB sequence in order: the 15 ms gap after the voltage always, one after each
  // command, then tone on for the high band and the 20 ms settle last. Port 4 vertical gives 3 <<
  // 2 = 12, byte FC, and uncommitted port 9 gives F8.
  const Case cases[] = {
      {"horizontal low, no switch", false, false, 0, 0, tone_burst::none,
       {"tone off", "voltage 18", "pause 15", "pause 20"}},
      {"vertical high, no switch", true, true, 0, 0, tone_burst::none,
       {"tone off", "voltage 13", "pause 15", "tone on", "pause 20"}},
      {"committed port 2", false, true, 2, 0, tone_burst::none,
       {"tone off", "voltage 18", "pause 15", "diseqc E0 10 38 F7", "pause 15", "tone on",
        "pause 20"}},
      {"committed then uncommitted, then the burst", true, false, 4, 9, tone_burst::b,
       {"tone off", "voltage 13", "pause 15", "diseqc E0 10 38 FC", "pause 15",
        "diseqc E0 10 39 F8", "pause 15", "burst B", "pause 15", "pause 20"}},
      {"burst A alone", true, true, 0, 0, tone_burst::a,
       {"tone off", "voltage 13", "pause 15", "burst A", "pause 15", "tone on", "pause 20"}},
  };
  for (const Case& c : cases) {
    // Cleared so each case's log starts with its own open, which the front() and calls[1] checks
    // need.
    frontends.calls.clear();
    options.committed_port = c.committed;
    options.uncommitted_port = c.uncommitted;
    options.burst = c.burst;
    const taken_frontend taken = take_frontend(kPath, scan(c.vertical, c.high_band), options,
                                               frontends);
    ASSERT_EQ(taken.problem.what, nullptr) << c.name;
    EXPECT_EQ(frontends.calls.front(), std::string("open ") + kPath) << c.name;
    EXPECT_EQ(frontends.calls[1], std::string("get_info ") + kPath) << c.name;
    EXPECT_EQ(sequence(), c.calls) << c.name;
    // Closing keeps the fake's set of open descriptors empty between cases; each new open still
    // gets the next number from 100 on.
    frontends.close_frontend(taken.fd);
  }
}

TEST(DiseqcCommand, CommittedForEveryPortPolarisationAndBand) {
  for (int32_t port = 1; port <= 4; ++port) {
    for (const bool horizontal : {false, true}) {
      for (const bool high_band : {false, true}) {
        const dvb_diseqc_master_cmd command = committed_command(port, horizontal, high_band);
        // The same formula as committed_command, recomputed independently for all sixteen
        // combinations of port, polarisation and band.
        const unsigned expected =
            0xF0u | static_cast<unsigned>(port - 1) << 2 | (horizontal ? 2u : 0u) |
            (high_band ? 1u : 0u);
        const std::string name = "port " + std::to_string(port) +
                                 (horizontal ? " horizontal" : " vertical") +
                                 (high_band ? " high" : " low");
        ASSERT_EQ(command.msg_len, 4) << name;
        EXPECT_EQ(command.msg[0], 0xE0) << name;
        EXPECT_EQ(command.msg[1], 0x10) << name;
        EXPECT_EQ(command.msg[2], 0x38) << name;
        EXPECT_EQ(command.msg[3], expected) << name;
      }
    }
  }
  // The four ports of one polarisation and band are four different bytes.
  EXPECT_EQ(committed_command(1, true, false).msg[3], 0xF2);
  // Port 4, vertical, high band gives 3 << 2 | 1 = 13, byte FD; port 1, horizontal, low band above
  // gives 0 | 2, byte F2.
  EXPECT_EQ(committed_command(4, false, true).msg[3], 0xFD);
}

TEST(DiseqcCommand, UncommittedForEveryPort) {
  for (int32_t port = 1; port <= 16; ++port) {
    const dvb_diseqc_master_cmd command = uncommitted_command(port);
    ASSERT_EQ(command.msg_len, 4) << port;
    EXPECT_EQ(command.msg[0], 0xE0) << port;
    EXPECT_EQ(command.msg[1], 0x10) << port;
    EXPECT_EQ(command.msg[2], 0x39) << port;
    // Ports 1 to 16 map onto F0 to FF, with no wrap inside this range.
    EXPECT_EQ(command.msg[3], 0xF0 + port - 1) << port;
  }
}

TEST_F(LnbSetup, Refusals) {
  struct Case {
    const char* name;
    fake_frontends::device device;
    bool present;
    std::string problem;
    int error;
    bool opened;  // and closed again
  };
  fake_frontends::device busy;
  busy.open_error = EBUSY;
  fake_frontends::device terrestrial;
  terrestrial.type = FE_OFDM;
  terrestrial.name = "Fake DVB-T2";
  fake_frontends::device no_info;
  no_info.failing_call = "FE_GET_INFO";
  fake_frontends::device no_voltage;
  no_voltage.failing_call = "FE_SET_VOLTAGE";
  fake_frontends::device no_diseqc;
  no_diseqc.failing_call = "FE_DISEQC_SEND_MASTER_CMD";
  const Case cases[] = {
      {"missing", {}, false, "cannot be opened", ENOENT, false},
      {"busy", busy, true, "is in use by another program", EBUSY, false},
      {"terrestrial", terrestrial, true, "is not a satellite frontend", 0, true},
      {"no FE_GET_INFO", no_info, true, "FE_GET_INFO failed", EIO, true},
      {"no voltage", no_voltage, true, "FE_SET_VOLTAGE failed", EIO, true},
      {"no DiSEqC", no_diseqc, true, "FE_DISEQC_SEND_MASTER_CMD failed", EIO, true},
  };
  // A committed port makes set_up_lnb send a DiSEqC command, which the no DiSEqC case needs to
  // reach its failing call.
  options.committed_port = 1;
  for (const Case& c : cases) {
    // Cleared so the missing case finds no device and gets ENOENT from the fake.
    frontends.devices.clear();
    frontends.calls.clear();
    if (c.present) frontends.devices[kPath] = c.device;
    const taken_frontend taken = take_frontend(kPath, scan(false, false), options, frontends);
    EXPECT_EQ(taken.fd, -1) << c.name;
    ASSERT_NE(taken.problem.what, nullptr) << c.name;
    EXPECT_EQ(taken.problem.what, c.problem) << c.name;
    EXPECT_EQ(taken.problem.error, c.error) << c.name;
    EXPECT_EQ(frontends.open_devices(), 0u) << c.name;
    // The last call is a close only when the open succeeded; a failed open leaves open as the last
    // call.
    EXPECT_EQ(frontends.calls.back() == std::string("close ") + kPath, c.opened) << c.name;
    if (c.device.type == FE_OFDM) {
      EXPECT_STREQ(taken.name, "Fake DVB-T2") << c.name;
      // Open, get_info and close: the type check refuses the device before any LNB ioctl.
      EXPECT_EQ(frontends.calls.size(), 3u) << c.name << ": no LNB command";
    }
  }
}

}  // namespace
}  // namespace blindscan
