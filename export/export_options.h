// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The command line of blindscan-export.
#pragma once

#include <cstdint>

namespace blindscan_export {

enum class output_format { dvbv5, satellites_xml, svg, changes };

struct export_options {
  output_format format = output_format::dvbv5;
  const char* name = nullptr;  // --name; null: made from the position
  bool has_position = false;
  int32_t position_tenths = 0;  // --position, east positive
  const char* file = nullptr;   // null or "-": standard input
  const char* known = nullptr;  // --known FILE
  bool has_range = false;
  int32_t range_low_khz = 0;    // --range, both ends included
  int32_t range_high_khz = 0;
  bool has_symbol_rates = false;
  int32_t symbol_rate_low_ksyms = 0;  // --symbol-rates, both ends included
  int32_t symbol_rate_high_ksyms = 0;
  bool help = false;            // --help: nothing else is done
};

enum class options_problem {
  none,
  unknown_option,
  missing_value,
  bad_format,
  bad_position,
  bad_name,
  second_file,
  position_needed,  // satellites-xml without --position
  bad_range,
  known_needed,     // changes without --known
  known_unused,     // --known for a format that does not compare
  range_unused,     // --range or --symbol-rates without --known
  bad_symbol_rates,
};

struct options_verdict {
  options_problem problem = options_problem::none;
  const char* word = nullptr;  // the offending argument or option
};

// Reads "[--format dvbv5|satellites-xml|svg|changes] [--name TEXT]
// [--position DEGREES] [--known FILE [--range LOW-HIGH]
// [--symbol-rates LOW-HIGH]] [--help] [--] [FILE]"; each option also as
// "--option=VALUE". Fills `options` as far as it gets.
options_verdict parse_export_options(int argc, const char* const* argv,
                                     export_options& options);

// Reads "LOW-HIGH" in MHz with up to three decimals, LOW below HIGH, into
// kHz; false for anything else or a frequency beyond 2147483 MHz.
bool parse_range(const char* text, int32_t& low_khz, int32_t& high_khz);
// The same for "LOW-HIGH" in MS/s, into kS/s.
bool parse_symbol_rates(const char* text, int32_t& low_ksyms, int32_t& high_ksyms);

// What is wrong, for a message that quotes the verdict's word after it.
const char* describe(options_problem problem);

inline constexpr char kUsage[] =
    "usage: blindscan-export [--format dvbv5|satellites-xml|svg|changes]\n"
    "                        [--name TEXT] [--position DEGREES]\n"
    "                        [--known FILE [--range LOW-HIGH]\n"
    "                         [--symbol-rates LOW-HIGH]] [FILE]\n";

// What --help prints after the usage.
inline constexpr char kHelp[] =
    "Turns blindscan's report lines (from FILE, or standard input when FILE is\n"
    "absent or -) into channel entries, each written as soon as its line is in.\n"
    "  --format dvbv5   DVBv5 channel blocks, as dvbv5-scan and dtv-scan-tables\n"
    "                   write them (the default)\n"
    "  --format satellites-xml\n"
    "                   a <sat> element of an Enigma2 satellites.xml\n"
    "  --format svg     a band plan picture, written at the end; with --known,\n"
    "                   new, gone and changed carriers are marked\n"
    "  --format changes what differs from the --known list, written at the end:\n"
    "                   a '# ' summary, 'offset KHZ' (the LNB's offset, when\n"
    "                   enough carriers agree on it), then 'new', 'gone' or\n"
    "                   'changed' POL KHZ KSYMS SYSTEM MODULATION FEC lines, the\n"
    "                   offset removed, 'changed' ones saying what changed\n"
    "  --name TEXT      the <sat> name or the picture's heading: UTF-8, no\n"
    "                   control characters, shorter than 128 bytes\n"
    "  --position DEGREES\n"
    "                   the orbital position, such as 23.5E, 55.5W or -55.5;\n"
    "                   needed for satellites-xml; chooses the <sat> of a\n"
    "                   --known satellites.xml that holds several\n"
    "  --known FILE     the list to compare with: a DVBv5 channel file such as\n"
    "                   dtv-scan-tables publish, or a receiver's satellites.xml\n"
    "  --range LOW-HIGH the transponder frequencies in MHz within which a known\n"
    "                   carrier not found is gone (default: the span found)\n"
    "  --symbol-rates LOW-HIGH\n"
    "                   the scan's symbol rates in MS/s: a known carrier outside\n"
    "                   them that was not found is counted, not gone\n"
    "  --help           this text\n"
    "A transponder found twice is written once. Exit status: 0, 1 when lines\n"
    "were skipped, 2 for a bad option, a known list that cannot be read, an\n"
    "input or output that failed, or more than 2048 transponders to compare.\n";

}  // namespace blindscan_export
