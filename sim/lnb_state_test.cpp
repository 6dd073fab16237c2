// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "sim/lnb_state.h"

#include <gtest/gtest.h>
#include <linux/dvb/frontend.h>

#include <cerrno>

namespace blindscan_sim {
namespace {

// One LNB command: 'V'oltage, 'T'one, 'B'urst with `value`, or a 'D'iSEqC
// message.
struct command {
  char kind;
  uint64_t value = 0;
  std::vector<uint8_t> message = {};
};

// Any kind other than V, T or B is treated as a DiSEqC message.
lnb_command run(lnb_state& lnb, const command& c) {
  switch (c.kind) {
    case 'V': return set_voltage(lnb, c.value);
    case 'T': return set_tone(lnb, c.value);
    case 'B': return send_burst(lnb, c.value);
    default:
      return send_diseqc(lnb, c.message.data(), static_cast<uint32_t>(c.message.size()));
  }
}

// Ready-made commands carrying the frontend API's constants as values.
const command v13{'V', SEC_VOLTAGE_13}, v18{'V', SEC_VOLTAGE_18},
    off{'V', SEC_VOLTAGE_OFF}, tone_on{'T', SEC_TONE_ON},
    tone_off{'T', SEC_TONE_OFF}, burst_a{'B', SEC_MINI_A}, burst_b{'B', SEC_MINI_B};
command diseqc(std::vector<uint8_t> bytes) { return {'D', 0, std::move(bytes)}; }

TEST(LnbState, CommandsChooseThePortPolarisationAndBand) {
  struct case_ {
    const char* name;
    std::vector<command> commands;
    lnb_kind dish;
    // "" for an unpowered LNB.
    const char* served;
  };
  // Each case below starts from a fresh lnb_state and runs its commands in order.
  const case_ cases[] = {
      {"nothing set is unpowered", {}, lnb_kind::ku_low, ""},
      {"18 V is horizontal low band", {v18}, lnb_kind::ku_low, "port 1 horizontal ku-low"},
      {"13 V with the tone is vertical high band", {v13, tone_on}, lnb_kind::ku_low,
       "port 1 vertical ku-high"},
      {"a ku-high dish is a universal LNB too", {v13}, lnb_kind::ku_high,
       "port 1 vertical ku-low"},
      {"the tone changes nothing on a C-band LNB", {v18, tone_on}, lnb_kind::c_band,
       "port 1 horizontal c-band"},
      {"the tone off again is the low band", {v18, tone_on, tone_off}, lnb_kind::ku_low,
       "port 1 horizontal ku-low"},
      {"voltage off is nothing", {v18, tone_on, off}, lnb_kind::ku_low, ""},
      {"committed port 1", {v18, diseqc({0xe0, 0x10, 0x38, 0xf0})}, lnb_kind::ku_low,
       "port 1 horizontal ku-low"},
      {"committed port 2, the polarisation and band bits aside",
       {v13, diseqc({0xe0, 0x10, 0x38, 0xf7})}, lnb_kind::ku_low, "port 2 vertical ku-low"},
      {"committed port 4", {v18, tone_on, diseqc({0xe0, 0x10, 0x38, 0xfc})},
       lnb_kind::ku_low, "port 4 horizontal ku-high"},
      {"a repeated committed command to any device",
       {v18, diseqc({0xe1, 0x00, 0x38, 0xf8})}, lnb_kind::ku_low, "port 3 horizontal ku-low"},
      {"uncommitted port 16", {v18, diseqc({0xe0, 0x10, 0x39, 0xff})}, lnb_kind::ku_low,
       "port 16 horizontal ku-low"},
      {"uncommitted port 1", {v18, diseqc({0xe0, 0x10, 0x39, 0xf0})}, lnb_kind::ku_low,
       "port 1 horizontal ku-low"},
      {"the latest switch command counts",
       {v18, diseqc({0xe0, 0x10, 0x38, 0xf4}), burst_a}, lnb_kind::ku_low,
       "port 1 horizontal ku-low"},
      {"burst B is port 2", {v13, burst_b}, lnb_kind::ku_low, "port 2 vertical ku-low"},
      {"another DiSEqC command keeps the port",
       {v18, burst_b, diseqc({0xe0, 0x10, 0x6b, 0x01})}, lnb_kind::ku_low,
       "port 2 horizontal ku-low"},
      {"a command to another address keeps the port",
       {v18, burst_b, diseqc({0xe0, 0x31, 0x38, 0xfc})}, lnb_kind::ku_low,
       "port 2 horizontal ku-low"},
      {"a short message keeps the port", {v18, burst_b, diseqc({0xe0, 0x10, 0x38})},
       lnb_kind::ku_low, "port 2 horizontal ku-low"},
      {"a bad voltage changes nothing", {v13, {'V', 3}}, lnb_kind::ku_low,
       "port 1 vertical ku-low"},
      {"a bad tone changes nothing", {v13, tone_on, {'T', 2}}, lnb_kind::ku_low,
       "port 1 vertical ku-high"},
  };
  for (const case_& c : cases) {
    lnb_state lnb;
    for (const command& cmd : c.commands) run(lnb, cmd);
    const auto setting = setting_of(lnb, c.dish);
    // An unpowered LNB gives nullopt, compared here as the empty string.
    EXPECT_EQ(setting ? setting_text(*setting) : "", c.served) << c.name;
    // Each case with commands includes at least one accepted command, so `set` should be true
    // exactly when the list is non-empty.
    EXPECT_EQ(lnb.set, !c.commands.empty()) << c.name;
  }
}

TEST(LnbState, EachCommandIsLoggedAndBadValuesAreRefused) {
  struct case_ {
    command cmd;
    int error;
    const char* text;
  };
  const case_ cases[] = {
      {v13, 0, "voltage 13"},
      {v18, 0, "voltage 18"},
      {off, 0, "voltage off"},
      {{'V', 3}, -EINVAL, "voltage 3 -> EINVAL"},
      {tone_on, 0, "tone on"},
      {tone_off, 0, "tone off"},
      {{'T', 7}, -EINVAL, "tone 7 -> EINVAL"},
      {burst_a, 0, "burst A"},
      {burst_b, 0, "burst B"},
      {{'B', 2}, -EINVAL, "burst 2 -> EINVAL"},
      {diseqc({0xe0, 0x10, 0x38, 0xf3}), 0, "diseqc e0 10 38 f3 -> port 1"},
      {diseqc({0xe0, 0x10, 0x39, 0xf5}), 0, "diseqc e0 10 39 f5 -> port 6"},
      {diseqc({0xe0, 0x10, 0x00}), 0, "diseqc e0 10 00 (no switch command)"},
      {diseqc({}), 0, "diseqc (no switch command)"},
      {diseqc({1, 2, 3, 4, 5, 6, 7}), -EINVAL, "diseqc length 7 -> EINVAL"},
  };
  for (const case_& c : cases) {
    lnb_state lnb;
    const lnb_command done = run(lnb, c.cmd);
    EXPECT_EQ(done.error, c.error) << c.text;
    EXPECT_EQ(done.text, c.text);
  }
}

// After the power-down, burst B's port 2 and the tone survive; 13 V then brings back port 2 on the
// vertical high band.
TEST(LnbState, PowerDownKeepsThePortAndTone) {
  lnb_state lnb;
  run(lnb, v18);
  run(lnb, tone_on);
  run(lnb, burst_b);
  EXPECT_EQ(power_down(lnb).text, "voltage off (last writer closed)");
  EXPECT_FALSE(setting_of(lnb, lnb_kind::ku_low).has_value());
  run(lnb, v13);
  EXPECT_EQ(setting_text(*setting_of(lnb, lnb_kind::ku_low)), "port 2 vertical ku-high");
}

// Only frequency and polarisation vary between carriers; the delivery system and the 27.5 Msym/s
// symbol rate are fixed.
channel carrier(int64_t khz, const char* pol) {
  channel c;
  c.delivery_system = "DVBS2";
  c.frequency_khz = khz;
  c.symbol_rate = 27500000;
  c.polarization = pol;
  return c;
}

// The tuner frequencies of what the dish serves through `commands`.
std::vector<int64_t> served(const dish& d, const std::vector<command>& commands) {
  lnb_state lnb;
  for (const command& cmd : commands) run(lnb, cmd);
  std::vector<int64_t> khz;
  // Only the tuner frequency of each served transponder is kept, which is what the checks compare.
  for (const sweep_transponder& t : d.sweep(lnb)) khz.push_back(t.tuner_khz);
  return khz;
}

TEST(Dish, ServesThePortsListForThePolarisationAndBand) {
  dish d(lnb_kind::ku_low);
  // Port 1 holds one carrier per polarisation and band, so every voltage and tone pair below picks
  // exactly one of them.
  d.add(1, {carrier(10800000, "H"), carrier(10900000, "V"), carrier(12000000, "H"),
            carrier(12100000, "V")});
  d.add(2, {carrier(11000000, "H")});
  using v = std::vector<int64_t>;
  // 10800000 − 1050000 = 9750000 kHz for the low band, and 12000000 − 1400000 = 10600000 kHz for
  // the high band.
  EXPECT_EQ(served(d, {v18}), v{1050000}) << "horizontal low band";
  EXPECT_EQ(served(d, {v13}), v{1150000}) << "vertical low band";
  EXPECT_EQ(served(d, {v18, tone_on}), v{1400000}) << "horizontal high band";
  EXPECT_EQ(served(d, {v13, tone_on}), v{1500000}) << "vertical high band";
  EXPECT_EQ(served(d, {v18, burst_b}), v{1250000}) << "port 2";
  EXPECT_EQ(served(d, {v13, burst_b}), v{}) << "port 2 has nothing vertical";
  // Committed F8 selects port 3, which no add filled, so nothing is served.
  EXPECT_EQ(served(d, {v18, diseqc({0xe0, 0x10, 0x38, 0xf8})}), v{}) << "port 3 is empty";
  EXPECT_EQ(served(d, {v18, off}), v{}) << "unpowered";
}

}  // namespace
}  // namespace blindscan_sim
