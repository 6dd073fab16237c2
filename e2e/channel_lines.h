// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// DVBv5 channel files read back as the report lines they were exported from,
// for the checks that let dvb-format-convert read the export's output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/channel_file.h"

namespace blindscan_e2e {

// The words of DVBv5 channel files for the tool's names ("FEC_3_4": "3/4").
extern const std::map<std::string, std::string> kDvbv5Words;

// A channel file entry as the fields of a report line would give it.
std::string as_line(const blindscan_sim::channel& c);

// Each entry of a channel file as a report line; nullopt, with `error` as
// "LINE: message", when the file cannot be read.
std::optional<std::vector<std::string>> report_lines_of(const std::string& channel_file_text,
                                                        std::string& error);

}  // namespace blindscan_e2e
