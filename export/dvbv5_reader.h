// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading DVBv5 channel files, as dvbv5-scan writes them and Debian's
// dtv-scan-tables publish them ("[NAME]" blocks of "KEY = VALUE" lines, '#'
// comments), without the heap: each block and value is handed on as it is
// read. The simulator's channel lists and the export's known lists read them
// this one way.
#pragma once

#include <string_view>

namespace blindscan_export {

// Takes what read_dvbv5 finds; each call returns false to stop the reading.
class dvbv5_sink {
 public:
  // A "[NAME]" line, which starts a block.
  virtual bool block(int line, std::string_view name) = 0;
  // A "KEY = VALUE" line of the current block; both trimmed of blanks, tabs
  // and carriage returns, the value possibly empty.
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

// Reads `text` line by line (lines numbered from 1). Malformed: a "[" line
// without its closing "]", a line that is neither "[NAME]" nor "KEY = VALUE",
// and a key before the first block. Blank lines and comments are skipped.
dvbv5_outcome read_dvbv5(std::string_view text, dvbv5_sink& sink);

}  // namespace blindscan_export
