// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Parsing blindscan-export's options.
#include "export/export_options.h"

#include <cstring>

#include "export/satellites_xml.h"

namespace blindscan_export {

namespace {

// For "--key=value" or "--key value": true when `arg` is the option `key`;
// `value` is then its value, or null when none follows.
bool take_option(const char* key, int argc, const char* const* argv, int& i,
                 const char*& value) {
  const char* arg = argv[i];
  const size_t length = std::strlen(key);
  if (std::strncmp(arg, key, length) != 0) return false;
  if (arg[length] == '=') {
    value = arg + length + 1;
    return true;
  }
  if (arg[length] != '\0') return false;
  value = i + 1 < argc ? argv[++i] : nullptr;
  return true;
}

bool acceptable_name(const char* name) {
  size_t length = 0;
  for (; name[length] != '\0'; ++length) {
    const auto c = static_cast<unsigned char>(name[length]);
    if (c < 0x20 || c == 0x7f) return false;
  }
  return length < kMaxSatNameLength;
}

}  // namespace

options_verdict parse_export_options(int argc, const char* const* argv,
                                     export_options& options) {
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    const bool is_option = !only_files && arg[0] == '-' && arg[1] != '\0';
    if (!is_option) {
      if (options.file != nullptr) return {options_problem::second_file, arg};
      options.file = arg;
    } else if (std::strcmp(arg, "--") == 0) {
      only_files = true;
    } else if (std::strcmp(arg, "--help") == 0) {
      options.help = true;
    } else if (take_option("--format", argc, argv, i, value)) {
      if (value == nullptr) return {options_problem::missing_value, arg};
      if (std::strcmp(value, "dvbv5") == 0) {
        options.format = output_format::dvbv5;
      } else if (std::strcmp(value, "satellites-xml") == 0) {
        options.format = output_format::satellites_xml;
      } else if (std::strcmp(value, "svg") == 0) {
        options.format = output_format::svg;
      } else {
        return {options_problem::bad_format, value};
      }
    } else if (take_option("--name", argc, argv, i, value)) {
      if (value == nullptr) return {options_problem::missing_value, arg};
      if (!acceptable_name(value)) return {options_problem::bad_name, value};
      options.name = value;
    } else if (take_option("--position", argc, argv, i, value)) {
      if (value == nullptr) return {options_problem::missing_value, arg};
      if (!parse_position(value, options.position_tenths)) {
        return {options_problem::bad_position, value};
      }
      options.has_position = true;
    } else {
      return {options_problem::unknown_option, arg};
    }
  }
  if (!options.help && options.format == output_format::satellites_xml &&
      !options.has_position) {
    return {options_problem::position_needed, "--format satellites-xml"};
  }
  return {};
}

const char* describe(options_problem problem) {
  switch (problem) {
    case options_problem::none:
      return "";
    case options_problem::unknown_option:
      return "unknown option";
    case options_problem::missing_value:
      return "a value must follow";
    case options_problem::bad_format:
      return "the format is dvbv5, satellites-xml or svg, not";
    case options_problem::bad_position:
      return "the position is degrees such as 23.5E, 55.5W or -55.5, not";
    case options_problem::bad_name:
      return "the name must be shorter than 128 bytes, without control "
             "characters:";
    case options_problem::second_file:
      return "only one input file, not also";
    case options_problem::position_needed:
      return "--position is needed for";
  }
  return "";
}

}  // namespace blindscan_export
