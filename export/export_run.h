// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The export itself: report lines in, one channel entry out per transponder
// as its line arrives, messages for the lines skipped.
#pragma once

#include "export/export_options.h"
#include "export/known_list.h"

namespace blindscan_export {

enum class export_stop {
  end_of_input,
  stopped,       // `stop_fd` became readable
  read_failed,   // reported on `error_fd`
  write_failed,  // reported on `error_fd`
  too_many_found,  // for a comparison; reported on `error_fd`
};

struct export_outcome {
  export_stop stop = export_stop::end_of_input;
  bool lines_skipped = false;
};

// Reads report lines from `input_fd` until its end or until `stop_fd` (-1
// for none) becomes readable, and writes each new transponder to
// `output_fd` in one write as soon as its line is complete: a DVBv5 block,
// or a <transponder> element between the <sat> opening and closing, which
// are written even when the run stops early. The SVG band plan is written
// once, at the end or the stop, with what arrived by then. A line that is not a report
// line is skipped with "blindscan-export: LINE: why" on `error_fd`; a later
// duplicate of a transponder already written is skipped silently. A last
// line without a newline counts as a line. The changes, and the band plan
// with `known` (the list of --known), compare what arrived with `known`;
// the changes are written at the end or the stop, not after a failed read,
// and neither is written when more transponders arrived than a comparison
// holds.
// A stop while the output is written lets it be finished (given up, at a
// line's end, once a reader takes nothing for a while), and the run is
// `stopped`.
// REQUIRES: `known` is given for the changes format.
export_outcome run_export(const export_options& options, int input_fd,
                          int output_fd, int error_fd, int stop_fd,
                          const known_list* known = nullptr);

}  // namespace blindscan_export
