// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Parsing blindscan-export's options.
#include "export/export_options.h"

#include <cstdint>
#include <cstring>

#include "export/satellites_xml.h"
#include "export/xml_reader.h"

namespace blindscan_export {

namespace {

// For "--key=value" or "--key value": true when `arg` is the option `key`;
// `value` is then its value, or null when none follows.
bool take_option(const char* key, int argc, const char* const* argv, int& i,
                 const char*& value) {
  // Compares the whole key, then the next character decides: '=' starts an inline value, NUL means
  // the value is the next argument, and anything else, as in "--formatx", is some other option.
  const char* arg = argv[i];
  const size_t length = std::strlen(key);
  if (std::strncmp(arg, key, length) != 0) return false;
  if (arg[length] == '=') {
    value = arg + length + 1;
    return true;
  }
  if (arg[length] != '\0') return false;
  // Consumes the next argument by advancing i, so the caller's loop skips it even if it starts
  // with '-'; on the last argument the value is null and the caller reports missing_value.
  value = i + 1 < argc ? argv[++i] : nullptr;
  return true;
}

bool acceptable_name(const char* name) {
  const auto* text = reinterpret_cast<const unsigned char*>(name);
  size_t length = 0;
  while (text[length] != '\0') {
    const unsigned char c = text[length];
    // Control characters and DEL are refused byte by byte before each character's UTF-8 form is
    // checked.
    if (c < 0x20 || c == 0x7f) return false;
    const size_t taken = xml_character_length(text + length);
    // xml_character_length gives 0 for bytes that do not start a character it takes, which refuses
    // the whole name.
    if (taken == 0) return false;
    length += taken;
  }
  // The limit counts bytes, not characters.
  return length < kMaxSatNameLength;
}

// Reads MHz with up to three decimals at `text` into kHz, moving `text`
// past it.
bool read_mhz(const char*& text, int32_t& khz) {
  // Checking after each digit keeps value at most 2147483 before value *= 1000, so neither step
  // passes uint32_t: at most 21474839 and 2147483000.
  constexpr uint32_t kMaxMhz = INT32_MAX / 1000;
  uint32_t value = 0;
  const char* first = text;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint32_t>(*text - '0');
    if (value > kMaxMhz) return false;
  }
  if (text == first) return false;
  value *= 1000;
  if (*text == '.') {
    first = ++text;
    // scale runs 100, 10, 1, weighting the first three decimals in kHz; a fourth digit meets scale
    // 0 and is refused. "3400.125" gives 3400000 + 100 + 20 + 5 = 3400125.
    for (uint32_t scale = 100; *text >= '0' && *text <= '9'; ++text, scale /= 10) {
      if (scale == 0) return false;
      value += static_cast<uint32_t>(*text - '0') * scale;
    }
    // A '.' with no digit after it, as in "10.", is refused.
    if (text == first) return false;
  }
  // The decimals can carry the sum past INT32_MAX: 2147483.647 gives exactly 2147483647, while
  // 2147483.648 gives one more and is refused.
  if (value > static_cast<uint32_t>(INT32_MAX)) return false;
  khz = static_cast<int32_t>(value);
  return true;
}

}  // namespace

bool parse_range(const char* text, int32_t& low_khz, int32_t& high_khz) {
  int32_t low = 0, high = 0;
  // *text++ consumes the '-'; a sign or blank before a number fails read_mhz, which needs a digit
  // first, and low >= high refuses equal ends.
  if (!read_mhz(text, low) || *text++ != '-' || !read_mhz(text, high) ||
      *text != '\0' || low >= high) {
    return false;
  }
  low_khz = low;
  high_khz = high;
  return true;
}

bool parse_symbol_rates(const char* text, int32_t& low_ksyms, int32_t& high_ksyms) {
  // MS/s with three decimals is kS/s, just as MHz is kHz, so the same parser serves.
  return parse_range(text, low_ksyms, high_ksyms);
}

options_verdict parse_export_options(int argc, const char* const* argv,
                                     export_options& options) {
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    // A lone "-" is not an option and so becomes the file; after "--" every argument is a file.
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
    } else if (take_option("--symbol-rates", argc, argv, i, value)) {
      if (value == nullptr) return {options_problem::missing_value, arg};
      if (!parse_symbol_rates(value, options.symbol_rate_low_ksyms,
                              options.symbol_rate_high_ksyms)) {
        return {options_problem::bad_symbol_rates, value};
      }
      options.has_symbol_rates = true;
    } else {
      return {options_problem::unknown_option, arg};
    }
  }
  // --help skips every check of how options combine, so an otherwise incomplete command with
  // --help is accepted.
  if (options.help) return {};
  const bool compares = options.format == output_format::changes ||
                        options.format == output_format::svg;
  if (options.format == output_format::changes && options.known == nullptr) {
    return {options_problem::known_needed, "--format changes"};
  }
  // With dvbv5 the default, --known alone is reported against "--format dvbv5".
  if (options.known != nullptr && !compares) {
    return {options_problem::known_unused, options.format == output_format::satellites_xml
                                               ? "--format satellites-xml"
                                               : "--format dvbv5"};
  }
  // By here a non-null known means a comparing format, so checking known alone tells whether
  // --range or --symbol-rates can be used.
  if (options.has_range && options.known == nullptr) {
    return {options_problem::range_unused, "--range"};
  }
  if (options.has_symbol_rates && options.known == nullptr) {
    return {options_problem::range_unused, "--symbol-rates"};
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
    // Shares known_needed's text; the verdict's word, "--range" or "--symbol-rates", follows it in
    // the message.
    case options_problem::range_unused:
      return "--known FILE is needed for";
    case options_problem::bad_symbol_rates:
      return "the symbol rates are LOW-HIGH in MS/s, LOW below HIGH, such as "
             "2-45, not";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

}  // namespace blindscan_export
