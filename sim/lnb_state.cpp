// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The LNB commands of a simulated frontend and what the dish then serves.
#include "sim/lnb_state.h"

#include <linux/dvb/frontend.h>

#include <cerrno>
#include <cstdio>

namespace blindscan_sim {

namespace {

constexpr uint8_t kCommitted = 0x38, kUncommitted = 0x39;

// Callers return this before touching the state, so a refused command changes nothing.
lnb_command invalid(const std::string& what, uint64_t value) {
  return {-EINVAL, what + " " + std::to_string(value) + " -> EINVAL"};
}

// Port, polarisation and band as one map key, built the same way in add and in sweep so that
// lookups match.
std::tuple<int32_t, int, int> key(const lnb_setting& s) {
  return {s.port, static_cast<int>(s.pol), static_cast<int>(s.lnb)};
}

}  // namespace

lnb_command set_voltage(lnb_state& lnb, uint64_t value) {
  // Both arrays are indexed by the command value, which the static_assert ties to the API's
  // constants: 1 gives v18 and "voltage 18".
  const char* words[] = {"13", "18", "off"};
  const lnb_voltage voltages[] = {lnb_voltage::v13, lnb_voltage::v18,
                                  lnb_voltage::off};
  static_assert(SEC_VOLTAGE_13 == 0 && SEC_VOLTAGE_18 == 1 && SEC_VOLTAGE_OFF == 2);
  if (value > SEC_VOLTAGE_OFF) return invalid("voltage", value);
  lnb.set = true;
  lnb.voltage = voltages[value];
  return {0, std::string("voltage ") + words[value]};
}

lnb_command set_tone(lnb_state& lnb, uint64_t value) {
  static_assert(SEC_TONE_ON == 0 && SEC_TONE_OFF == 1);
  // SEC_TONE_ON is 0, so the tone is on only for value 0.
  if (value > SEC_TONE_OFF) return invalid("tone", value);
  lnb.set = true;
  lnb.tone = value == SEC_TONE_ON;
  return {0, lnb.tone ? "tone on" : "tone off"};
}

lnb_command send_burst(lnb_state& lnb, uint64_t value) {
  static_assert(SEC_MINI_A == 0 && SEC_MINI_B == 1);
  if (value > SEC_MINI_B) return invalid("burst", value);
  lnb.set = true;
  // A mini burst picks one of two ports: A is 1 and B is 2.
  lnb.port = value == SEC_MINI_A ? 1 : 2;
  return {0, value == SEC_MINI_A ? "burst A" : "burst B"};
}

lnb_command send_diseqc(lnb_state& lnb, const uint8_t* message,
                        uint32_t length) {
  // Longer messages are refused before any byte is read or any state set.
  if (length > 6) return invalid("diseqc length", length);
  std::string text = "diseqc";
  for (uint32_t i = 0; i < length; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", message[i]);
    text += hex;
  }
  // Any accepted DiSEqC message marks the LNB set, even one that does not switch ports.
  lnb.set = true;
  const bool framing = length >= 4 && (message[0] == 0xe0 || message[0] == 0xe1);
  const bool address = length >= 4 && (message[1] == 0x00 || message[1] == 0x10);
  // Short-circuiting means message[2] is read only once framing and address have shown the length
  // is at least 4.
  if (!framing || !address ||
      (message[2] != kCommitted && message[2] != kUncommitted)) {
    return {0, text + " (no switch command)"};
  }
  const uint8_t data = message[3];
  // Committed F7 gives ((0xf7 >> 2) & 3) + 1 = 2, and F0 gives 1; uncommitted FF gives (0xff & 15)
  // + 1 = 16, and F5 gives 6.
  lnb.port = message[2] == kCommitted ? ((data >> 2) & 3) + 1 : (data & 15) + 1;
  return {0, text + " -> port " + std::to_string(lnb.port)};
}

lnb_command power_down(lnb_state& lnb) {
  // Only the voltage drops; port, tone and `set` stay, so a later voltage command brings back the
  // same port and band.
  lnb.voltage = lnb_voltage::off;
  return {0, "voltage off (last writer closed)"};
}

std::optional<lnb_setting> setting_of(const lnb_state& state, lnb_kind dish_lnb) {
  if (state.voltage == lnb_voltage::off) return std::nullopt;
  lnb_setting s;
  s.port = state.port;
  s.pol = state.voltage == lnb_voltage::v18 ? polarisation::horizontal
                                            : polarisation::vertical;
  // A C-band dish ignores the tone, while either Ku kind is treated as a universal LNB, where the
  // tone selects the high band.
  s.lnb = dish_lnb == lnb_kind::c_band ? lnb_kind::c_band
          : state.tone                 ? lnb_kind::ku_high
                                       : lnb_kind::ku_low;
  return s;
}

std::string setting_text(const lnb_setting& setting) {
  // Indexed by the enumerator's integer value.
  const char* lnbs[] = {"ku-low", "ku-high", "c-band"};
  return "port " + std::to_string(setting.port) +
         (setting.pol == polarisation::horizontal ? " horizontal " : " vertical ") +
         lnbs[static_cast<int>(setting.lnb)];
}

void dish::add(int32_t port, const std::vector<channel>& measured) {
  // A C-band dish gets one band and any other dish both Ku bands, each swept for both
  // polarisations; a second add on the same port replaces its lists.
  const std::vector<lnb_kind> bands =
      lnb_ == lnb_kind::c_band ? std::vector<lnb_kind>{lnb_kind::c_band}
                               : std::vector<lnb_kind>{lnb_kind::ku_low, lnb_kind::ku_high};
  for (const polarisation pol : {polarisation::horizontal, polarisation::vertical}) {
    for (const lnb_kind band : bands) {
      sweeps_[key({port, pol, band})] = make_sweep(measured, band, pol).transponders;
    }
  }
}

std::vector<sweep_transponder> dish::sweep(const lnb_state& state) const {
  const auto setting = setting_of(state, lnb_);
  // An unpowered LNB finds nothing, whatever lists are on its port.
  if (!setting) return {};
  const auto it = sweeps_.find(key(*setting));
  // A port or band with no list gives an empty sweep rather than an error.
  return it == sweeps_.end() ? std::vector<sweep_transponder>{} : it->second;
}

}  // namespace blindscan_sim
