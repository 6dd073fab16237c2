// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The command line of blindscan-export.
#pragma once

#include <cstdint>

namespace blindscan_export {

enum class output_format { dvbv5, satellites_xml, svg };

struct export_options {
  output_format format = output_format::dvbv5;
  const char* name = nullptr;  // --name; null: made from the position
  bool has_position = false;
  int32_t position_tenths = 0;  // --position, east positive
  const char* file = nullptr;   // null or "-": standard input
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
};

struct options_verdict {
  options_problem problem = options_problem::none;
  const char* word = nullptr;  // the offending argument or option
};

// Reads "[--format dvbv5|satellites-xml|svg] [--name TEXT] [--position DEGREES]
// [--help] [--] [FILE]"; each option also as "--option=VALUE". Fills
// `options` as far as it gets.
options_verdict parse_export_options(int argc, const char* const* argv,
                                     export_options& options);

// What is wrong, for a message that quotes the verdict's word after it.
const char* describe(options_problem problem);

inline constexpr char kUsage[] =
    "usage: blindscan-export [--format dvbv5|satellites-xml|svg] [--name TEXT]\n"
    "                        [--position DEGREES] [FILE]\n";

// What --help prints after the usage.
inline constexpr char kHelp[] =
    "Turns blindscan's report lines (from FILE, or standard input when FILE is\n"
    "absent or -) into channel entries, each written as soon as its line is in.\n"
    "  --format dvbv5   DVBv5 channel blocks, as dvbv5-scan and dtv-scan-tables\n"
    "                   write them (the default)\n"
    "  --format satellites-xml\n"
    "                   a <sat> element of an Enigma2 satellites.xml\n"
    "  --format svg     a band plan picture, written at the end\n"
    "  --name TEXT      the <sat> name or the picture's heading: UTF-8, no\n"
    "                   control characters, shorter than 128 bytes\n"
    "  --position DEGREES\n"
    "                   the orbital position, such as 23.5E, 55.5W or -55.5;\n"
    "                   needed for satellites-xml\n"
    "  --help           this text\n"
    "A transponder found twice is written once. Exit status: 0, 1 when lines\n"
    "were skipped, 2 for a bad option or an input or output that failed.\n";

}  // namespace blindscan_export
