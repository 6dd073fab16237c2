// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Paths, formatting and parsing of the driver's blind-scan records.
#include "driver/bs_files.h"

#include "driver/decimal.h"

namespace blindscan {

namespace {

// Builds ROOT/N/NAME through text_builder, so a path longer than kPathSize - 1 bytes is cut rather
// than overrun; for example root "/tmp/x", index 3 and "bs_ctrl" give "/tmp/x/3/bs_ctrl".
void format_path(char (&path)[kPathSize], const char* root,
                 int32_t frontend_index, const char* name) {
  text_builder(path)
      .append(root)
      .append("/")
      .append_decimal(frontend_index)
      .append("/")
      .append(name);
}

// read_decimal moves `text` only on success, so the fields fill in order and the first failure
// stops the loop, leaving that field and every later one unchanged.
template <size_t N>
int parse_fields(const char* text, int32_t* const (&fields)[N]) {
  int assigned = 0;
  for (int32_t* field : fields) {
    if (!read_decimal(text, *field)) break;
    ++assigned;
  }
  return assigned;
}

}  // namespace

frontend_paths make_frontend_paths(int32_t frontend_index, const char* root) {
  frontend_paths paths{};
  format_path(paths.control_path, root, frontend_index, "bs_ctrl");
  format_path(paths.result_path, root, frontend_index, "bs_info");
  return paths;
}

// request{} zeroes all kRequestSize bytes, so the zeros after the text's NUL come from it. Each
// bound wraps modulo 2^32: 2150 MHz gives 2150000000, which prints as -2144967296.
bs_request format_bs_request(const int32_t (&scan_bounds)[4],
                             int32_t frontend_index) {
  constexpr int32_t kHzPerMHz = 1000000;
  bs_request request{};
  text_builder text(request.bytes);
  for (const int32_t bound : scan_bounds) {
    text.append_decimal(wrapping_multiply(bound, kHzPerMHz)).append(" ");
  }
  text.append_decimal(frontend_index);
  return request;
}

int parse_bs_status(const char* text, bs_status& status) {
  int32_t* const fields[] = {&status.busy, &status.result_counter,
                             &status.unused};
  return parse_fields(text, fields);
}

// The order of these pointers is the order of the numbers in the text; the static_assert keeps the
// count at kResultFields.
int parse_bs_result(const char* text, bs_result& result) {
  int32_t* const fields[] = {
      &result.unused,    &result.if_frequency, &result.symbol_rate,
      &result.is_dvb_s2, &result.inversion,    &result.pilot,
      &result.fec,       &result.is_8psk,      &result.rolloff};
  static_assert(sizeof fields / sizeof fields[0] == kResultFields);
  return parse_fields(text, fields);
}

}  // namespace blindscan
