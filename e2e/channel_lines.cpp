// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Channel file entries as report lines.
#include "e2e/channel_lines.h"

namespace blindscan_e2e {

// The empty name maps to the empty word, so looking up an empty report field with at() gives an
// empty word rather than throwing.
const std::map<std::string, std::string> kDvbv5Words = {
    {"FEC_NONE", "NONE"}, {"FEC_1_2", "1/2"},   {"FEC_2_3", "2/3"},
    {"FEC_3_4", "3/4"},   {"FEC_4_5", "4/5"},   {"FEC_5_6", "5/6"},
    {"FEC_6_7", "6/7"},   {"FEC_7_8", "7/8"},   {"FEC_8_9", "8/9"},
    {"FEC_AUTO", "AUTO"}, {"FEC_3_5", "3/5"},   {"FEC_9_10", "9/10"},
    {"FEC_2_5", "2/5"},   {"INVERSION_OFF", "OFF"}, {"INVERSION_ON", "ON"},
    {"INVERSION_AUTO", "AUTO"}, {"PILOT_ON", "ON"}, {"PILOT_OFF", "OFF"},
    {"PILOT_AUTO", "AUTO"}, {"ROLLOFF_35", "35"}, {"ROLLOFF_20", "20"},
    {"ROLLOFF_25", "25"}, {"ROLLOFF_AUTO", "AUTO"}, {"", ""},
};

// Each field's name is found by its word within its own prefix, since prefixes share words: "AUTO"
// gives FEC_AUTO for the FEC but INVERSION_AUTO for the inversion. A word with no name leaves the
// field empty, as in a report line with an empty field.
std::string as_line(const blindscan_sim::channel& c) {
  std::string fec, inversion, pilot, rolloff;
  for (const auto& [name, word] : kDvbv5Words) {
    if (name.rfind("FEC_", 0) == 0 && word == c.inner_fec) fec = name;
    if (name.rfind("INVERSION_", 0) == 0 && word == c.inversion) inversion = name;
    if (name.rfind("PILOT_", 0) == 0 && word == c.pilot) pilot = name;
    if (name.rfind("ROLLOFF_", 0) == 0 && word == c.rolloff) rolloff = name;
  }
  // Only DVBS2 and PSK/8 are told apart; any other system or modulation becomes DVB-S or QPSK.
  return "OK " + c.polarization + " " + std::to_string(c.frequency_khz) + " " +
         std::to_string(c.symbol_rate) + " " +
         (c.delivery_system == "DVBS2" ? "DVB-S2" : "DVB-S") + " " + inversion +
         " " + pilot + " " + fec + " " + (c.modulation == "PSK/8" ? "8PSK" : "QPSK") +
         " " + rolloff + " \n";
}

std::optional<std::vector<std::string>> report_lines_of(const std::string& channel_file_text,
                                                        std::string& error) {
  blindscan_sim::scenario_error problem;
  const auto channels = blindscan_sim::parse_channel_file(channel_file_text, problem);
  if (!channels) {
    error = std::to_string(problem.line) + ": " + problem.message;
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (const blindscan_sim::channel& c : *channels) lines.push_back(as_line(c));
  return lines;
}

}  // namespace blindscan_e2e
