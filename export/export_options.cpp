// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Parsing blindscan-export's options.
#include "export/export_options.h"

#include <cstdint>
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

// The length of the UTF-8 character at `text` that XML 1.0 takes as a
// character, or 0: a malformed or overlong sequence, a surrogate, U+FFFE,
// U+FFFF, or beyond U+10FFFF.
size_t xml_character_length(const unsigned char* text) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0, lowest = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1fu, lowest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0fu, lowest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07u, lowest = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xc0u) != 0x80) return 0;
    code = code << 6 | (text[i] & 0x3fu);
  }
  if (code < lowest || code > 0x10ffff) return 0;
  if ((code >= 0xd800 && code <= 0xdfff) || code == 0xfffe || code == 0xffff) return 0;
  return length;
}

bool acceptable_name(const char* name) {
  const auto* text = reinterpret_cast<const unsigned char*>(name);
  size_t length = 0;
  while (text[length] != '\0') {
    const unsigned char c = text[length];
    if (c < 0x20 || c == 0x7f) return false;
    const size_t taken = xml_character_length(text + length);
    if (taken == 0) return false;
    length += taken;
  }
  return length < kMaxSatNameLength;
}

// Reads MHz with up to three decimals at `text` into kHz, moving `text`
// past it.
bool read_mhz(const char*& text, int32_t& khz) {
  int64_t value = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
    value = value * 10 + (*text - '0');
    if (value > INT32_MAX / 1000) return false;
  }
  if (digits == 0) return false;
  value *= 1000;
  if (*text == '.') {
    ++text;
    int64_t scale = 100;
    int decimals = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++decimals) {
      if (decimals == 3) return false;
      value += (*text - '0') * scale;
      scale /= 10;
    }
    if (decimals == 0) return false;
  }
  if (value > INT32_MAX) return false;
  khz = static_cast<int32_t>(value);
  return true;
}

}  // namespace

bool parse_range(const char* text, int32_t& low_khz, int32_t& high_khz) {
  int32_t low = 0, high = 0;
  if (!read_mhz(text, low) || *text++ != '-' || !read_mhz(text, high) ||
      *text != '\0' || low >= high) {
    return false;
  }
  low_khz = low;
  high_khz = high;
  return true;
}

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
      } else if (std::strcmp(value, "changes") == 0) {
        options.format = output_format::changes;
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
    } else if (take_option("--known", argc, argv, i, value)) {
      if (value == nullptr) return {options_problem::missing_value, arg};
      options.known = value;
    } else if (take_option("--range", argc, argv, i, value)) {
      if (value == nullptr) return {options_problem::missing_value, arg};
      if (!parse_range(value, options.range_low_khz, options.range_high_khz)) {
        return {options_problem::bad_range, value};
      }
      options.has_range = true;
    } else {
      return {options_problem::unknown_option, arg};
    }
  }
  if (options.help) return {};
  const bool compares = options.format == output_format::changes ||
                        options.format == output_format::svg;
  if (options.format == output_format::changes && options.known == nullptr) {
    return {options_problem::known_needed, "--format changes"};
  }
  if (options.known != nullptr && !compares) {
    return {options_problem::known_unused, options.known};
  }
  if (options.has_range && options.known == nullptr) {
    return {options_problem::range_unused, "--range"};
  }
  if (options.format == output_format::satellites_xml &&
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
      return "the format is dvbv5, satellites-xml, svg or changes, not";
    case options_problem::bad_position:
      return "the position is degrees such as 23.5E, 55.5W or -55.5, not";
    case options_problem::bad_name:
      return "the name must be shorter than 128 bytes of UTF-8 text, without "
             "control characters:";
    case options_problem::second_file:
      return "only one input file, not also";
    case options_problem::position_needed:
      return "--position is needed for";
    case options_problem::bad_range:
      return "the range is LOW-HIGH in MHz, LOW below HIGH, such as "
             "10700-12750, not";
    case options_problem::known_needed:
      return "--known FILE is needed for";
    case options_problem::known_unused:
      return "--known is for --format changes or svg, not with";
    case options_problem::range_unused:
      return "--known FILE is needed for";
  }
  return "";
}

}  // namespace blindscan_export
