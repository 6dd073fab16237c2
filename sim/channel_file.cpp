// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading DVBv5 channel files into the simulator's channels.
#include "sim/channel_file.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "export/dvbv5_reader.h"

namespace blindscan_sim {

namespace {

bool to_number(const std::string& text, int64_t& value) {
  // strtoll turns "" into 0 without an error, so empty text is refused first.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // errno is cleared because strtoll only sets it on failure; ERANGE catches overflow. `*end` must
  // be the terminator, so "12 " or "12x" fail, while the leading blanks and sign strtoll accepts
  // (" 12", "-5") pass.
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = number;
  return true;
}

// A DVBv5 word ("dvbs2", "Vertical", "psk/8") as libdvbv5 takes it, in any
// case.
std::string word(std::string_view text) {
  std::string upper(text);
  // ASCII-only, locale-free upper-casing: "psk/8" becomes "PSK/8"; other bytes stay as they are.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The blocks of a channel file as channels; the first problem with its line.
class channel_builder : public blindscan_export::dvbv5_sink {
 public:
  // Finishes the previous block before opening a new one, so an incomplete block stops the read at
  // the next "[NAME]". Then the seen-flags are reset.
  bool block(int line, std::string_view) override {
    if (!finish_block()) return false;
    channels_.push_back({});
    channels_.back().line = line;
    frequency_ = symbol_rate_ = false;
    return true;
  }

  bool value(int line, std::string_view key_text, std::string_view value_text) override {
    // Set before any check, so a bad number is reported at its own line.
    error_line_ = line;
    const std::string key(key_text), value(value_text), upper = word(value_text);
    channel& c = channels_.back();
    if (key == "FREQUENCY" || key == "SYMBOL_RATE" || key == "STREAM_ID") {
      int64_t n = 0;
      if (!to_number(value, n)) {
        problem_ = key + " '" + value + "' is not a number";
        return false;
      }
      // The comma operator performs both assignments. A repeated key overwrites the earlier value,
      // and its flag stays set.
      if (key == "FREQUENCY") c.frequency_khz = n, frequency_ = true;
      else if (key == "SYMBOL_RATE") c.symbol_rate = n, symbol_rate_ = true;
      else c.stream_id = n;
    } else if (key == "DELIVERY_SYSTEM") {
      c.delivery_system = upper;
    } else if (key == "POLARIZATION") {
      c.polarization = upper;
    } else if (key == "INNER_FEC") {
      c.inner_fec = upper;
    } else if (key == "MODULATION") {
      c.modulation = upper;
    } else if (key == "INVERSION") {
      c.inversion = upper;
    } else if (key == "ROLLOFF") {
      c.rolloff = upper;
    } else if (key == "PILOT") {
      c.pilot = upper;
    }
    return true;
  }

  // Nothing follows the last block, so it is checked here.
  bool end() override { return finish_block(); }

  std::vector<channel>& channels() { return channels_; }
  scenario_error error() const { return {error_line_, problem_}; }

 private:
  // An incomplete block is reported at its "[NAME]" line.
  bool finish_block() {
    // No block at all: an empty or comment-only file is accepted and gives no channels.
    if (channels_.empty()) return true;
    if (!frequency_) problem_ = "block without FREQUENCY";
    else if (!symbol_rate_) problem_ = "block without SYMBOL_RATE";
    else return true;
    // Moves the reported line from the last value line to the block's "[NAME]" line.
    error_line_ = channels_.back().line;
    return false;
  }

  std::vector<channel> channels_;
  bool frequency_ = false, symbol_rate_ = false;
  int error_line_ = 0;
  std::string problem_;
};

}  // namespace

std::optional<std::vector<channel>> parse_channel_file(const std::string& text,
                                                       scenario_error& error) {
  channel_builder builder;
  const blindscan_export::dvbv5_outcome outcome = blindscan_export::read_dvbv5(text, builder);
  // `malformed` comes from the reader, with its own line and text. `stopped` means a builder call
  // returned false, so the problem is the builder's.
  if (outcome.status == blindscan_export::dvbv5_status::malformed) {
    error = {outcome.line, outcome.problem};
    return std::nullopt;
  }
  if (outcome.status == blindscan_export::dvbv5_status::stopped) {
    error = builder.error();
    return std::nullopt;
  }
  // `channels()` returns a reference, so std::move moves the vector into the result; `builder` is
  // local and not used again.
  return std::move(builder.channels());
}

}  // namespace blindscan_sim
