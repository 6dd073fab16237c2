// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The scans of a satellite (each polarisation and band asked for) and each
// one's bounds at the tuner input.
#pragma once

#include <cstdint>

#include "satellite/satellite_options.h"
#include "scan/scan_settings.h"

namespace blindscan {

inline constexpr int kMaxScans = 4;

struct planned_scan {
  // The tool's settings for it, frontend_index left for the frontend that
  // takes it: the bounds in MHz at the tuner input and MS/s, and the labels.
  scan_settings settings;
  int32_t low_mhz = 0;  // the band's edges at the dish
  int32_t high_mhz = 0;
};

struct scan_plan {
  planned_scan scans[kMaxScans];
  int count = 0;
};

// Horizontal before vertical, the low band before the high one.
scan_plan plan_scans(const satellite_options& options);

// "horizontal low band", "vertical C band", ...
const char* scan_name(const scan_settings& settings);

}  // namespace blindscan
