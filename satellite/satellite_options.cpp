// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Parsing blindscan-satellite's options with getopt_long.
#include "satellite/satellite_options.h"

#include <getopt.h>
#include <strings.h>

#include <cstring>

namespace blindscan {

namespace {

enum option_id : int {
  kAdapter = 1,
  kFrontends,
  kLnb,
  kPolarisations,
  kBands,
  kSymbolRates,
  kDiseqc,
  kUncommitted,
  kToneburst,
  kQuiet,
  kHelp,
};

// Reads decimal digits at `text` into `value`, moving `text` past them; false
// when there are none or the number exceeds `max`.
bool read_number(const char*& text, int32_t max, int32_t& value) {
  // The running number is checked against `max` after each digit, so a long run of digits is
  // refused before it can overflow: with max 255, "99999" fails at its third digit, 999. A sign is
  // not a digit, so "-1" reads nothing and fails.
  const char* first = text;
  int32_t number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    number = number * 10 + (*text - '0');
    if (number > max) return false;
  }
  if (text == first) return false;
  value = number;
  return true;
}

bool read_whole_number(const char* text, int32_t low, int32_t high,
                       int32_t& value) {
  int32_t number = 0;
  // The whole text must be the number: "1x" stops at 'x' and fails on the end check. `low` is
  // tested last, so --diseqc 0 reads 0 and is then refused as below 1.
  if (!read_number(text, high, number) || *text != '\0' || number < low) {
    return false;
  }
  value = number;
  return true;
}

bool add_frontend(satellite_options& options, int32_t frontend) {
  for (int i = 0; i < options.frontend_count; ++i) {
    if (options.frontends[i] == frontend) return false;
  }
  if (options.frontend_count == kMaxFrontends) return false;
  options.frontends[options.frontend_count++] = frontend;
  return true;
}

// "0,1,3", "0-3" or both mixed: each frontend once, at most kMaxFrontends.
bool parse_frontends(const char* text, satellite_options& options) {
  // Starting from zero drops the default single frontend 0 and any earlier --frontends, so the
  // last one given wins. Trace "5,0-1": 5 is added and the comma taken, then 0-1 adds 0 and 1, and
  // the end of text returns true with frontends 5, 0, 1 in that order.
  options.frontend_count = 0;
  while (true) {
    int32_t first = 0;
    if (!read_number(text, kMaxDeviceNumber, first)) return false;
    int32_t last = first;
    if (*text == '-') {
      ++text;
      if (!read_number(text, kMaxDeviceNumber, last) || last < first) {
        return false;
      }
    }
    // A range past the limit fails inside add_frontend, so "0-16" is refused at its seventeenth
    // frontend; a repeat anywhere, as in "0-2,1", is refused the same way.
    for (int32_t frontend = first; frontend <= last; ++frontend) {
      if (!add_frontend(options, frontend)) return false;
    }
    if (*text == '\0') return true;
    // Consumes the separating comma; any other character, such as ';', refuses the value. A comma
    // at the end leaves nothing for the next read, so "0," fails.
    if (*text++ != ',') return false;
  }
}

// A comma-separated list of one or both of two words, each at most once.
bool parse_pair(const char* text, const char* first_word,
                const char* second_word, bool& first, bool& second) {
  bool has_first = false;
  bool has_second = false;
  while (true) {
    const char* end = std::strchr(text, ',');
    const size_t length = end != nullptr ? static_cast<size_t>(end - text)
                                         : std::strlen(text);
    bool* seen = nullptr;
    // Lengths are compared first, so a prefix such as "l" or a run such as "hv" matches neither
    // word. Case is ignored, so "H,V" is accepted. An empty value has length 0 and is refused.
    if (length == std::strlen(first_word) &&
        strncasecmp(text, first_word, length) == 0) {
      seen = &has_first;
    } else if (length == std::strlen(second_word) &&
               strncasecmp(text, second_word, length) == 0) {
      seen = &has_second;
    }
    if (seen == nullptr || *seen) return false;
    *seen = true;
    if (end == nullptr) break;
    text = end + 1;
  }
  // The outputs are written only once the whole list is read, so a refused value leaves the
  // earlier settings as they were.
  first = has_first;
  second = has_second;
  return true;
}

bool parse_symbol_rates(const char* text, satellite_options& options) {
  constexpr int32_t kMaxRate = 100;
  int32_t low = 0;
  int32_t high = 0;
  // The checks follow the text: "27" fails at the missing '-', "2.5-45" fails at the '.', and a
  // number above 100 fails inside read_number. Low must be at least 1 and no more than high, so
  // "27-27" is a single rate.
  if (!read_number(text, kMaxRate, low) || *text++ != '-' ||
      !read_number(text, kMaxRate, high) || *text != '\0' || low < 1 ||
      low > high) {
    return false;
  }
  options.symbol_rate_low = low;
  options.symbol_rate_high = high;
  return true;
}

// The message for a refused value of option `id`.
const char* check_value(int id, const char* value, satellite_options& options,
                        bool& bands_given) {
  // Returns null when the value is taken, otherwise the message to show; `value` is getopt_long's
  // optarg.
  switch (id) {
    case kAdapter:
      return read_whole_number(value, 0, kMaxDeviceNumber, options.adapter)
                 ? nullptr
                 : "--adapter takes a number from 0 to 255";
    case kFrontends:
      return parse_frontends(value, options)
                 ? nullptr
                 : "--frontends takes frontends 0 to 255 as 0,1,3 or 0-3, "
                   "each once, at most 16";
    case kLnb:
      if (strcasecmp(value, "universal") == 0) {
        options.lnb = lnb_kind::universal;
      } else if (strcasecmp(value, "c-band") == 0) {
        options.lnb = lnb_kind::c_band;
      } else {
        return "--lnb takes universal or c-band";
      }
      return nullptr;
    case kPolarisations:
      return parse_pair(value, "h", "v", options.horizontal, options.vertical)
                 ? nullptr
                 : "--polarisations takes h, v or h,v";
    case kBands:
      // Recorded even when the value is refused, so the C-band conflict can be judged after every
      // option, in whatever order --bands and --lnb came.
      bands_given = true;
      return parse_pair(value, "low", "high", options.low_band,
                        options.high_band)
                 ? nullptr
                 : "--bands takes low, high or low,high";
    case kSymbolRates:
      return parse_symbol_rates(value, options)
                 ? nullptr
                 : "--symbol-rates takes LOW-HIGH in MS/s, from 1 to 100";
    case kDiseqc:
      return read_whole_number(value, 1, 4, options.committed_port)
                 ? nullptr
                 : "--diseqc takes a port from 1 to 4";
    case kUncommitted:
      return read_whole_number(value, 1, 16, options.uncommitted_port)
                 ? nullptr
                 : "--uncommitted takes a port from 1 to 16";
    case kToneburst:
      if (strcasecmp(value, "a") == 0) {
        options.burst = tone_burst::a;
      } else if (strcasecmp(value, "b") == 0) {
        options.burst = tone_burst::b;
      } else {
        return "--toneburst takes A or B";
      }
      return nullptr;
    default:
      return "unknown option";
  }
}

}  // namespace

options_refusal parse_satellite_options(int argc, char* const* argv,
                                        satellite_options& options) {
  static constexpr option kOptions[] = {
      {"adapter", required_argument, nullptr, kAdapter},
      {"frontends", required_argument, nullptr, kFrontends},
      {"lnb", required_argument, nullptr, kLnb},
      {"polarisations", required_argument, nullptr, kPolarisations},
      {"bands", required_argument, nullptr, kBands},
      {"symbol-rates", required_argument, nullptr, kSymbolRates},
      {"diseqc", required_argument, nullptr, kDiseqc},
      {"uncommitted", required_argument, nullptr, kUncommitted},
      {"toneburst", required_argument, nullptr, kToneburst},
      {"quiet", no_argument, nullptr, kQuiet},
      {"help", no_argument, nullptr, kHelp},
      {nullptr, 0, nullptr, 0},
  };
  // getopt_long keeps its place in the C library; 0 starts it afresh, and
  // its own messages are left out for the one this returns.
  optind = 0;
  opterr = 0;
  bool bands_given = false;
  int id = 0;
  // The '+' stops at the first word that is not an option instead of moving it to the end, so it
  // stays at optind for the check below. The ':' makes a missing value come back as ':' rather
  // than '?'.
  while ((id = getopt_long(argc, argv, "+:", kOptions, nullptr)) != -1) {
    // optind has moved past the word just read, so argv[optind - 1] is the offending option
    // itself, such as "--frequency" or "-a".
    if (id == '?') return {"unknown option", argv[optind - 1]};
    if (id == ':') return {"option needs a value", argv[optind - 1]};
    if (id == kQuiet) {
      options.quiet = true;
    } else if (id == kHelp) {
      options.help = true;
    } else if (const char* problem =
                   check_value(id, optarg, options, bands_given)) {
      return {problem, optarg};
    }
  }
  if (optind < argc) return {"takes only options", argv[optind]};
  // Judged only after every option is read, so "--bands low --lnb c-band" is refused as well as
  // the reverse order. No single word is at fault, so none is quoted.
  if (bands_given && options.lnb == lnb_kind::c_band) {
    return {"--bands is for the universal LNB; a C-band LNB has one band",
            nullptr};
  }
  return {};
}

}  // namespace blindscan
