// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A simulated frontend's LNB and switch as the Linux DVB frontend commands
// set them, and the dish behind them: which satellite list, polarisation and
// band a blind scan then finds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sim/satellite.h"
#include "sim/scenario.h"

namespace blindscan_sim {

enum class lnb_voltage { v13, v18, off };

inline constexpr int32_t kMaxSwitchPort = 16;

struct lnb_state {
  bool set = false;  // some LNB command arrived; until then nothing changes
  lnb_voltage voltage = lnb_voltage::off;
  bool tone = false;
  int32_t port = 1;  // the switch port the latest switch command chose
};

// An LNB command's outcome: 0 or a negative errno, and the words for the
// log ("voltage 18", "tone on", "diseqc e0 10 38 f3", "burst A").
struct lnb_command {
  int error = 0;
  std::string text;
};

// The frontend API's values: SEC_VOLTAGE_13/18/OFF, SEC_TONE_ON/OFF,
// SEC_MINI_A/B. Another value is EINVAL and changes nothing.
lnb_command set_voltage(lnb_state& lnb, uint64_t value);
lnb_command set_tone(lnb_state& lnb, uint64_t value);
lnb_command send_burst(lnb_state& lnb, uint64_t value);
// A DiSEqC message of `length` bytes (more than 6 is EINVAL). A committed
// switch command E0 10 38 Fx chooses port ((x >> 2) & 3) + 1, an uncommitted
// one E0 10 39 Fx port (x & 15) + 1; the framing byte may also be E1 (a
// repeat) and the address 00 (any device) or 10 (any LNB or switch). Other
// messages are logged and change nothing.
lnb_command send_diseqc(lnb_state& lnb, const uint8_t* message, uint32_t length);
// The LNB powered down, as when the frontend's last writer closes it.
lnb_command power_down(lnb_state& lnb);

// What the LNB brings to the tuner: nothing while it is unpowered.
struct lnb_setting {
  int32_t port = 1;
  polarisation pol = polarisation::horizontal;
  lnb_kind lnb = lnb_kind::ku_low;
};
// `dish_lnb` is the LNB on the dish: ku-low or ku-high mean a universal LNB
// (the tone chooses the high band), c-band one without a tone.
std::optional<lnb_setting> setting_of(const lnb_state& state, lnb_kind dish_lnb);
// "port 2 vertical ku-high" for the log.
std::string setting_text(const lnb_setting& setting);

// The satellite lists on a dish's switch ports, swept for every polarisation
// and band, shared by all frontends (each on a cable of its own).
class dish {
 public:
  dish() = default;
  explicit dish(lnb_kind lnb) : lnb_(lnb) {}
  void add(int32_t port, const std::vector<channel>& measured);
  bool empty() const { return sweeps_.empty(); }
  lnb_kind lnb() const { return lnb_; }
  // What a scan finds with the LNB in `state`: nothing when it is unpowered
  // or no list is on its port.
  std::vector<sweep_transponder> sweep(const lnb_state& state) const;

 private:
  lnb_kind lnb_ = lnb_kind::ku_low;
  std::map<std::tuple<int32_t, int, int>, std::vector<sweep_transponder>> sweeps_;
};

}  // namespace blindscan_sim
