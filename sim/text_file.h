// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading the simulator's input files (scenarios, captures, channel lists)
// whole, with a cap on their size.
#pragma once

#include <cstddef>
#include <string>

namespace blindscan_sim {

inline constexpr size_t kMaxInputFileSize = 16 << 20;

// The whole file at `path` in `text`: 0, or an errno (EISDIR for a
// directory, EFBIG beyond `limit` bytes, which an endless file reaches).
int read_text_file(const std::string& path, std::string& text,
                   size_t limit = kMaxInputFileSize);

// "cannot read PATH: WHY" for what read_text_file returned.
std::string read_failure(const std::string& path, int error,
                         size_t limit = kMaxInputFileSize);

}  // namespace blindscan_sim
