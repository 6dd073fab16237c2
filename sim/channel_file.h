// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// DVBv5 channel files, the format of the Linux DVB tools and of Debian's
// dtv-scan-tables: "[NAME]" blocks of "KEY = VALUE" lines, '#' comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/scenario.h"

namespace blindscan_sim {

// One block, with the values the simulator uses; a value the block does not
// give is empty (the texts) or absent (the stream).
struct channel {
  int line = 0;  // of the block's "[NAME]"
  std::string delivery_system;  // "DVBS", "DVBS2", ...
  int64_t frequency_khz = 0;
  int64_t symbol_rate = 0;
  std::string polarization;  // "HORIZONTAL", "VERTICAL", "LEFT", "RIGHT"
  std::string inner_fec;     // "3/4", "AUTO", ...
  std::string modulation;    // "QPSK", "PSK/8", "APSK/16", ...
  std::string inversion;     // "OFF", "ON", "AUTO"
  std::string rolloff;       // "35", "20", "25", "AUTO"
  std::string pilot;         // "ON", "OFF", "AUTO"
  std::optional<int64_t> stream_id;
};

// Parses a channel file; on failure fills `error` ("LINE: what") and returns
// nullopt. Refused: a line that is neither "[NAME]" nor "KEY = VALUE", a key
// before the first block, a block without FREQUENCY or SYMBOL_RATE, and a
// FREQUENCY, SYMBOL_RATE or STREAM_ID that is not a decimal number. Keys the
// simulator does not use are ignored. Keys and words count in any case, as
// libdvbv5 reads them; the words are kept in upper case.
std::optional<std::vector<channel>> parse_channel_file(const std::string& text,
                                                       scenario_error& error);

}  // namespace blindscan_sim
