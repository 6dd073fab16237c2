// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The command line of blindscan-satellite, and its parsing.
#pragma once

#include <cstdint>

namespace blindscan {

inline constexpr int kMaxFrontends = 16;
inline constexpr int32_t kMaxDeviceNumber = 255;

enum class lnb_kind { universal, c_band };
enum class tone_burst { none, a, b };

struct satellite_options {
  int32_t adapter = 0;
  int32_t frontends[kMaxFrontends] = {0};
  int frontend_count = 1;
  lnb_kind lnb = lnb_kind::universal;
  bool horizontal = true;  // --polarisations
  bool vertical = true;
  bool low_band = true;  // --bands, universal LNB only
  bool high_band = true;
  int32_t symbol_rate_low = 2;  // MS/s
  int32_t symbol_rate_high = 45;
  int32_t committed_port = 0;    // --diseqc 1-4; 0: none
  int32_t uncommitted_port = 0;  // --uncommitted 1-16; 0: none
  tone_burst burst = tone_burst::none;
  bool quiet = false;
  bool help = false;  // --help: nothing else is done
};

struct options_refusal {
  const char* problem = nullptr;  // null: the command line is accepted
  const char* word = nullptr;     // the offending argument, if one is
};

// Reads "--adapter N --frontends LIST --lnb universal|c-band
// --polarisations h,v --bands low,high --symbol-rates LOW-HIGH --diseqc PORT
// --uncommitted PORT --toneburst A|B --quiet --help", each also as
// "--option=VALUE", filling `options` as far as it gets.
options_refusal parse_satellite_options(int argc, char* const* argv,
                                        satellite_options& options);

inline constexpr char kSatelliteUsage[] =
    "usage: blindscan-satellite [--adapter N] [--frontends LIST]\n"
    "                           [--lnb universal|c-band] [--polarisations h,v]\n"
    "                           [--bands low,high] [--symbol-rates LOW-HIGH]\n"
    "                           [--diseqc PORT] [--uncommitted PORT]\n"
    "                           [--toneburst A|B] [--quiet]\n";

// What --help prints after the usage.
inline constexpr char kSatelliteHelp[] =
    "Sets up the LNB through the DVB frontend devices and blind-scans every\n"
    "polarisation and band of a satellite, spread over the listed frontends;\n"
    "prints blindscan's report lines.\n"
    "  --adapter N          the DVB adapter (default 0)\n"
    "  --frontends LIST     its frontends, each on a cable of its own:\n"
    "                       0,1,3 or 0-3 (default 0)\n"
    "  --lnb universal      10700-11700 MHz on 9750, 11700-12750 MHz on 10600\n"
    "                       with the 22 kHz tone (the default)\n"
    "  --lnb c-band         3400-4200 MHz on 5150, no tone\n"
    "  --polarisations h,v  horizontal (18 V), vertical (13 V) or both\n"
    "  --bands low,high     the universal LNB's bands (default both)\n"
    "  --symbol-rates LOW-HIGH\n"
    "                       in MS/s, 1 to 100 (default 2-45)\n"
    "  --diseqc PORT        DiSEqC 1.0 committed switch port, 1-4\n"
    "  --uncommitted PORT   DiSEqC 1.1 uncommitted switch port, 1-16\n"
    "  --toneburst A|B      the tone burst (mini DiSEqC) switch position\n"
    "  --quiet              no progress lines on a terminal\n"
    "Exit status: 0 when every scan ran, 1 when some could not, 2 for a\n"
    "refused command line; a stop signal ends it by that signal.\n";

}  // namespace blindscan
