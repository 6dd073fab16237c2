// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A satellite's published transponder list (a DVBv5 channel file) as the
// simulated driver's blind scan finds it through one LNB setting, and the
// part of it that a request's bounds select.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/channel_file.h"
#include "sim/scenario.h"

namespace blindscan_sim {

// The LNB's 13 V (vertical) or 18 V (horizontal) setting. A circular LNB
// receives right-hand polarisation at 13 V and left-hand at 18 V.
enum class polarisation { horizontal, vertical };

// "horizontal" or "vertical".
bool parse_polarisation(const std::string& word, polarisation& pol);

// The simulated tuner takes 950 to 2150 MHz, in kHz.
inline constexpr int64_t kTunerLowKhz = 950000;
inline constexpr int64_t kTunerHighKhz = 2150000;

struct satellite_sweep {
  std::vector<sweep_transponder> transponders;  // ascending tuner frequency
  std::map<std::string, int> left_out;          // entries, by reason
};

// The channels that the LNB `lnb` set to `pol` brings to the tuner and that
// the nine numbers of a result can express, in ascending order of tuner
// frequency. Left out, by reason: another polarisation; a delivery system
// other than DVBS or DVBS2; a modulation other than QPSK and PSK/8; a FEC,
// inversion, pilot or roll-off that the tool has no name for; a frequency
// outside the tuner's range with this LNB; a symbol rate outside 32 bits;
// and a later entry at the frequency and polarisation of an earlier one
// (another stream of a multistream transponder, found once). A value the
// file lacks gets the API's AUTO code; a missing modulation is QPSK.
satellite_sweep make_sweep(const std::vector<channel>& channels, lnb_kind lnb,
                           polarisation pol);

// "N served; left out: M reason, ..." for the log.
std::string sweep_summary(const satellite_sweep& sweep);

// The steps of a scan for a request's four bounds, read as the tool sends
// them: Hz as unsigned 32-bit numbers, the first two the tuner frequency
// range and the last two the symbol rate range, each pair in either order and
// both ends included. One transponder a step.
std::vector<step> sweep_steps(const std::vector<sweep_transponder>& sweep,
                              const uint32_t (&bounds)[4]);

}  // namespace blindscan_sim
