// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Conversion of a driver result into a report line.
#include "report/report_line.h"

#include <cstdint>

#include "driver/decimal.h"

namespace blindscan {

namespace {

// The local oscillator frequencies in kHz that transponder_frequency combines with the
// intermediate frequency the driver reports.
constexpr int32_t kCBandOscillator = 5150000;
constexpr int32_t kKuHighOscillator = 10600000;
constexpr int32_t kKuLowOscillator = 9750000;

template <size_t N>
const char* name_in(const char* const (&names)[N], int32_t code) {
  // The cast to unsigned makes any negative code huge, so one comparison rejects both ends: -1
  // becomes 4294967295, fails index < N and yields an empty name.
  const auto index = static_cast<uint32_t>(code);
  return index < N ? names[index] : "";
}

int32_t transponder_frequency(const scan_settings& settings,
                              int32_t if_frequency) {
  // C-band is checked first, so it wins whatever high_band says, and any nonzero flag counts,
  // negatives included. For C-band the IF is subtracted from the oscillator: IF 1000000 gives
  // 4150000, while Ku high and low add it to give 11600000 and 10750000.
  if (settings.c_band != 0) {
    return wrapping_subtract(kCBandOscillator, if_frequency);
  }
  if (settings.high_band != 0) {
    return wrapping_add(if_frequency, kKuHighOscillator);
  }
  return wrapping_add(if_frequency, kKuLowOscillator);
}

int32_t rounded_symbol_rate(int32_t symbol_rate) {
  // The division runs on the unsigned value before the cast back, so a negative rate does not
  // round towards zero: -1 becomes 4294967295, then 4294967000, which reads back as -296; 27499999
  // becomes 27499000.
  const auto rate = static_cast<uint32_t>(symbol_rate);
  return static_cast<int32_t>(rate / 1000u * 1000u);
}

}  // namespace

const char* inversion_name(int32_t code) {
  static constexpr const char* kNames[] = {"INVERSION_OFF", "INVERSION_ON",
                                           "INVERSION_AUTO"};
  return name_in(kNames, code);
}

const char* pilot_name(int32_t code) {
  static constexpr const char* kNames[] = {"PILOT_ON", "PILOT_OFF",
                                           "PILOT_AUTO"};
  return name_in(kNames, code);
}

const char* fec_name(int32_t code) {
  static constexpr const char* kNames[] = {
      "FEC_NONE", "FEC_1_2",  "FEC_2_3", "FEC_3_4", "FEC_4_5",
      "FEC_5_6",  "FEC_6_7",  "FEC_7_8", "FEC_8_9", "FEC_AUTO",
      "FEC_3_5",  "FEC_9_10", "FEC_2_5"};
  return name_in(kNames, code);
}

const char* rolloff_name(int32_t code) {
  static constexpr const char* kNames[] = {"ROLLOFF_35", "ROLLOFF_20",
                                           "ROLLOFF_25", "ROLLOFF_AUTO"};
  return name_in(kNames, code);
}

report_line format_report_line(const scan_settings& settings,
                               const bs_result& result) {
  // Value-initialised so the buffer starts all zero. An empty name from a lookup leaves two spaces
  // side by side in the line.
  report_line line{};
  text_builder(line.text)
      .append("OK ")
      .append(settings.vertical != 0 ? "VERTICAL" : "HORIZONTAL")
      .append(" ")
      .append_decimal(transponder_frequency(settings, result.if_frequency))
      .append(" ")
      .append_decimal(rounded_symbol_rate(result.symbol_rate))
      .append(" ")
      .append(result.is_dvb_s2 != 0 ? "DVB-S2" : "DVB-S")
      .append(" ")
      .append(inversion_name(result.inversion))
      .append(" ")
      .append(pilot_name(result.pilot))
      .append(" ")
      .append(fec_name(result.fec))
      .append(" ")
      .append(result.is_8psk != 0 ? "8PSK" : "QPSK")
      .append(" ")
      .append(rolloff_name(result.rolloff))
      .append(" \n");
  return line;
}

}  // namespace blindscan
