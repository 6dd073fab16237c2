// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading DVBv5 channel files.
#include "sim/channel_file.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace blindscan_sim {

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool to_number(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = number;
  return true;
}

class reader {
 public:
  std::optional<std::vector<channel>> read(const std::string& text,
                                           scenario_error& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      const std::string content = trimmed(line.substr(0, line.find('#')));
      if (content.empty()) continue;
      std::string problem;
      error_line_ = number;
      if (!take(content, number, problem)) {
        error = {error_line_, problem};
        return std::nullopt;
      }
    }
    std::string problem;
    if (!finish_block(problem)) {
      error = {error_line_, problem};
      return std::nullopt;
    }
    return channels_;
  }

 private:
  bool take(const std::string& content, int number, std::string& problem) {
    if (content.front() == '[') {
      if (content.back() != ']') {
        problem = "a block name needs a closing ']'";
        return false;
      }
      if (!finish_block(problem)) return false;
      channels_.push_back({});
      channels_.back().line = number;
      frequency_ = symbol_rate_ = false;
      return true;
    }
    const size_t equals = content.find('=');
    if (equals == std::string::npos) {
      problem = "expected KEY = VALUE or [NAME]";
      return false;
    }
    if (channels_.empty()) {
      problem = "a key before the first [NAME] block";
      return false;
    }
    const std::string key = trimmed(content.substr(0, equals));
    const std::string value = trimmed(content.substr(equals + 1));
    channel& c = channels_.back();
    if (key == "FREQUENCY" || key == "SYMBOL_RATE" || key == "STREAM_ID") {
      int64_t n = 0;
      if (!to_number(value, n)) {
        problem = key + " '" + value + "' is not a number";
        return false;
      }
      if (key == "FREQUENCY") c.frequency_khz = n, frequency_ = true;
      else if (key == "SYMBOL_RATE") c.symbol_rate = n, symbol_rate_ = true;
      else c.stream_id = n;
    } else if (key == "DELIVERY_SYSTEM") {
      c.delivery_system = value;
    } else if (key == "POLARIZATION") {
      c.polarization = value;
    } else if (key == "INNER_FEC") {
      c.inner_fec = value;
    } else if (key == "MODULATION") {
      c.modulation = value;
    } else if (key == "INVERSION") {
      c.inversion = value;
    } else if (key == "ROLLOFF") {
      c.rolloff = value;
    } else if (key == "PILOT") {
      c.pilot = value;
    }
    return true;
  }

  // An incomplete block is reported at its "[NAME]" line.
  bool finish_block(std::string& problem) {
    if (channels_.empty()) return true;
    if (!frequency_) problem = "block without FREQUENCY";
    else if (!symbol_rate_) problem = "block without SYMBOL_RATE";
    else return true;
    error_line_ = channels_.back().line;
    return false;
  }

  std::vector<channel> channels_;
  bool frequency_ = false, symbol_rate_ = false;
  int error_line_ = 0;
};

}  // namespace

std::optional<std::vector<channel>> parse_channel_file(const std::string& text,
                                                       scenario_error& error) {
  return reader().read(text, error);
}

}  // namespace blindscan_sim
