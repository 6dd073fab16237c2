// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading DVBv5 channel files, as dvbv5-scan writes them and Debian's
// dtv-scan-tables publish them ("[NAME]" blocks of "KEY = VALUE" lines, '#'
// comments), without the heap: each block and value is handed on as it is
// read. The simulator's channel lists and the export's known lists read them
// this one way.
#pragma once

#include <cstddef>
#include <string_view>

namespace blindscan_export {

// Keys up to this long are handed on in upper case, as libdvbv5 takes them
// in any case; no key it knows is longer.
inline constexpr size_t kMaxDvbv5Key = 63;

// Takes what read_dvbv5 finds; each call returns false to stop the reading.
class dvbv5_sink {
 public:
  // A "[NAME]" line, which starts a block.
  virtual bool block(int line, std::string_view name) = 0;
  // A "KEY = VALUE" line of the current block; both trimmed of blanks, tabs
  // and carriage returns, the key in upper case, the value as written and
  // possibly empty.
  virtual bool value(int line, std::string_view key, std::string_view value) = 0;
  // After the last line.
  virtual bool end() = 0;

 protected:
  ~dvbv5_sink() = default;
};

enum class dvbv5_status { read, malformed, stopped };

struct dvbv5_outcome {
  dvbv5_status status = dvbv5_status::read;
  int line = 0;                 // where it was malformed or stopped
  const char* problem = "";     // why it was malformed
};

// Reads `text` line by line (lines numbered from 1). A line whose first
// character other than a blank is '#' is a comment, and so is what follows
// a '#' in a "KEY = VALUE" line; a block's name is what lies between '['
// and the first ']', '#' included, and what follows that is no part of it.
// Malformed: a text that starts with a byte-order mark (libdvbv5 refuses
// it), a "[" line without a "]", a line that is neither "[NAME]" nor
// "KEY = VALUE", and a key before the first block. Blank lines are skipped.
dvbv5_outcome read_dvbv5(std::string_view text, dvbv5_sink& sink);

}  // namespace blindscan_export
