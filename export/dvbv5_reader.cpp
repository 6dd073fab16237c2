// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The one reader of DVBv5 channel files.
#include "export/dvbv5_reader.h"

namespace blindscan_export {

namespace {

// substr without its exception, which the receiver binaries cannot link.
// REQUIRES: at + length <= text.size().
std::string_view piece(std::string_view text, size_t at, size_t length) {
  return {text.data() + at, length};
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return piece(text, first, last - first + 1);
}

// `key` in upper case in `out` when it fits, else as written.
std::string_view upper_case(std::string_view key, char (&out)[kMaxDvbv5Key + 1]) {
  if (key.size() > kMaxDvbv5Key) return key;
  for (size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return {out, key.size()};
}

}  // namespace

dvbv5_outcome read_dvbv5(std::string_view text, dvbv5_sink& sink) {
  if (text.size() >= 3 && piece(text, 0, 3) == "\xef\xbb\xbf") {
    return {dvbv5_status::malformed, 1,
            "a byte-order mark, which no DVBv5 channel file starts with"};
  }
  bool in_block = false;
  int number = 0;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line =
        piece(text, 0, newline == std::string_view::npos ? text.size() : newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++number;
    std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    if (content.front() == '[') {
      // The name is everything up to the first ']', '#' included; what
      // follows it is no part of it.
      const size_t close = content.find(']');
      if (close == std::string_view::npos) {
        return {dvbv5_status::malformed, number, "a block name needs a closing ']'"};
      }
      in_block = true;
      if (!sink.block(number, piece(content, 1, close - 1))) {
        return {dvbv5_status::stopped, number, ""};
      }
      continue;
    }
    const size_t hash = content.find('#');
    if (hash != std::string_view::npos) content = piece(content, 0, hash);
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      return {dvbv5_status::malformed, number, "expected KEY = VALUE or [NAME]"};
    }
    if (!in_block) {
      return {dvbv5_status::malformed, number, "a key before the first [NAME] block"};
    }
    const std::string_view key = trimmed(piece(content, 0, equals));
    char upper[kMaxDvbv5Key + 1];
    if (!sink.value(number, upper_case(key, upper),
                    trimmed(piece(content, equals + 1, content.size() - equals - 1)))) {
      return {dvbv5_status::stopped, number, ""};
    }
  }
  if (!sink.end()) return {dvbv5_status::stopped, number, ""};
  return {};
}

}  // namespace blindscan_export
