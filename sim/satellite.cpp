// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Satellite transponder lists turned into blind-scan results.
#include "sim/satellite.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace blindscan_sim {

namespace {

// A file's value word as the Linux DVB frontend API's code; `fallback` when
// the file gives none, nullopt when the tool has no name for it.
std::optional<int> code_of(const std::string& value,
                           const std::vector<std::string>& words,
                           int fallback) {
  // A word's index in `words` is its code; for example "3/4" gives 3 in kFecWords. A missing value
  // yields fallback, which for each table below is the index of "AUTO". The word "AUTO" itself
  // also gives that code.
  if (value.empty()) return fallback;
  for (size_t code = 0; code < words.size(); ++code) {
    if (!words[code].empty() && words[code] == value) {
      return static_cast<int>(code);
    }
  }
  return std::nullopt;
}

// The order is load-bearing: the index is the number written into results, so AUTO is 9 and 2/5 is
// 12.
const std::vector<std::string> kFecWords = {
    "NONE", "1/2", "2/3", "3/4", "4/5", "5/6",  "6/7",
    "7/8",  "8/9", "AUTO", "3/5", "9/10", "2/5"};
const std::vector<std::string> kInversionWords = {"OFF", "ON", "AUTO"};
const std::vector<std::string> kPilotWords = {"ON", "OFF", "AUTO"};
const std::vector<std::string> kRolloffWords = {"35", "20", "25", "AUTO"};
constexpr int kFecAuto = 9, kInversionAuto = 2, kPilotAuto = 2,
              kRolloffAuto = 3;

std::optional<polarisation> polarisation_of(const std::string& value) {
  // Circular polarisations are accepted as well: left counts as horizontal and right as vertical.
  if (value == "HORIZONTAL" || value == "H" || value == "LEFT" || value == "L")
    return polarisation::horizontal;
  if (value == "VERTICAL" || value == "V" || value == "RIGHT" || value == "R")
    return polarisation::vertical;
  return std::nullopt;
}

// The tuner sees the downlink minus the LNB's local oscillator: 9750000 kHz for ku-low and
// 10600000 for ku-high, so 11493750 kHz on ku-low gives 1743750. C-band's 5150000 oscillator lies
// above the band, so the difference is reversed and higher downlinks come out lower.
int64_t tuner_khz(int64_t khz, lnb_kind lnb) {
  switch (lnb) {
    case lnb_kind::c_band:
      return 5150000 - khz;
    case lnb_kind::ku_high:
      return khz - 10600000;
    case lnb_kind::ku_low:
      break;
  }
  return khz - 9750000;
}

struct expressed {
  sweep_transponder transponder;
  std::string why_not;  // empty when it can be served
};

expressed express(const channel& c, lnb_kind lnb, polarisation pol) {
  expressed e;
  const int s2 = c.delivery_system == "DVBS2" ? 1 : 0;
  const auto on_pol = polarisation_of(c.polarization);
  const auto fec = code_of(c.inner_fec, kFecWords, kFecAuto);
  const auto inversion = code_of(c.inversion, kInversionWords, kInversionAuto);
  const auto pilot = code_of(c.pilot, kPilotWords, kPilotAuto);
  const auto rolloff = code_of(c.rolloff, kRolloffWords, kRolloffAuto);
  const bool psk8 = c.modulation == "PSK/8";
  // Within 32 bits, the tuner frequency cannot overflow.
  if (c.frequency_khz <= 0 || c.frequency_khz > INT32_MAX) {
    e.why_not = "frequency outside 1 to 2147483647 kHz";
    return e;
  }
  e.transponder.tuner_khz = tuner_khz(c.frequency_khz, lnb);
  e.transponder.symbol_rate = c.symbol_rate;
  // The checks run in this order, and only the first that fails sets why_not; make_sweep counts
  // entries by that reason.
  if (!on_pol) e.why_not = "polarisation " + c.polarization;
  else if (*on_pol != pol) e.why_not = "other polarisation";
  else if (c.delivery_system != "DVBS" && c.delivery_system != "DVBS2")
    e.why_not = "delivery system " + c.delivery_system;
  else if (!c.modulation.empty() && c.modulation != "QPSK" && !psk8)
    e.why_not = "modulation " + c.modulation;
  else if (!fec) e.why_not = "INNER_FEC " + c.inner_fec;
  else if (!inversion) e.why_not = "INVERSION " + c.inversion;
  else if (!pilot) e.why_not = "PILOT " + c.pilot;
  else if (!rolloff) e.why_not = "ROLLOFF " + c.rolloff;
  else if (e.transponder.tuner_khz < kTunerLowKhz ||
           e.transponder.tuner_khz > kTunerHighKhz)
    e.why_not = "outside the tuner's range with this LNB";
  else if (c.symbol_rate <= 0 || c.symbol_rate > INT32_MAX)
    e.why_not = "symbol rate outside 32 bits";
  if (!e.why_not.empty()) return e;
  // bs_info's nine numbers are: a leading 0, tuner kHz, symbol rate, DVB-S2 flag, inversion,
  // pilot, FEC, 8PSK flag and rolloff. A DVBS2 PSK/8 entry at 11493750 kHz and 27500000 symbols/s
  // with FEC 3/4 and no other fields, on ku-low, gives "0 1743750 27500000 1 2 2 3 1 3".
  e.transponder.result =
      "0 " + std::to_string(e.transponder.tuner_khz) + " " +
      std::to_string(c.symbol_rate) + " " + std::to_string(s2) + " " +
      std::to_string(*inversion) + " " + std::to_string(*pilot) + " " +
      std::to_string(*fec) + " " + std::to_string(psk8 ? 1 : 0) + " " +
      std::to_string(*rolloff) + "\n";
  return e;
}

}  // namespace

bool parse_polarisation(const std::string& word, polarisation& pol) {
  if (word == "horizontal") pol = polarisation::horizontal;
  else if (word == "vertical") pol = polarisation::vertical;
  else return false;
  return true;
}

satellite_sweep make_sweep(const std::vector<channel>& channels, lnb_kind lnb,
                           polarisation pol) {
  satellite_sweep sweep;
  // Only served frequencies are inserted, and all of them share the chosen polarisation, so a
  // repeated frequency is a second entry for one transponder. The first entry in file order is
  // kept.
  std::set<int64_t> served_frequencies;
  for (const channel& c : channels) {
    expressed e = express(c, lnb, pol);
    if (e.why_not.empty() &&
        !served_frequencies.insert(c.frequency_khz).second) {
      e.why_not = "same frequency and polarisation as an earlier entry";
    }
    if (!e.why_not.empty()) {
      // Entries left out are counted by reason for sweep_summary.
      ++sweep.left_out[e.why_not];
      continue;
    }
    sweep.transponders.push_back(std::move(e.transponder));
  }
  // Sorted by tuner frequency so the sweep runs upward, and the stable sort keeps file order among
  // equal values. With c-band this reverses the file's downlink order.
  std::stable_sort(sweep.transponders.begin(), sweep.transponders.end(),
                   [](const sweep_transponder& a, const sweep_transponder& b) {
                     return a.tuner_khz < b.tuner_khz;
                   });
  return sweep;
}

std::string sweep_summary(const satellite_sweep& sweep) {
  // For example: "12 served; left out: 30 other polarisation, 2 modulation APSK/16".
  std::string text = std::to_string(sweep.transponders.size()) + " served";
  const char* separator = "; left out: ";
  for (const auto& [reason, count] : sweep.left_out) {
    text += separator + std::to_string(count) + " " + reason;
    separator = ", ";
  }
  return text;
}

std::vector<step> sweep_steps(const std::vector<sweep_transponder>& sweep,
                              const uint32_t (&bounds)[4]) {
  // minmax accepts each pair of bounds in either order, so {2150000000, 950000000} selects the
  // same range as {950000000, 2150000000}.
  const auto [low_hz, high_hz] = std::minmax(bounds[0], bounds[1]);
  const auto [low_rate, high_rate] = std::minmax(bounds[2], bounds[3]);
  std::vector<step> steps;
  for (const sweep_transponder& t : sweep) {
    // tuner_khz is in kHz while the bounds are in Hz. The product is computed in 64 bits, so
    // 1743750 kHz compares as 1743750000 Hz.
    const int64_t hz = t.tuner_khz * 1000;
    if (hz < low_hz || hz > high_hz || t.symbol_rate < low_rate ||
        t.symbol_rate > high_rate) {
      continue;
    }
    action found;
    found.what = action::kind::result;
    found.text = t.result;
    // Each transponder within bounds becomes one step holding a single result action, kept in
    // sweep order.
    steps.push_back({{found}});
  }
  return steps;
}

}  // namespace blindscan_sim
