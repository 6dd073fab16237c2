// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A whole run of blindscan-satellite: the scans spread over the frontends,
// followed once a second as the tool follows one, until each has ended.
#pragma once

#include "driver/bs_files.h"
#include "satellite/frontend_interface.h"
#include "satellite/satellite_options.h"
#include "scan/system_interface.h"

namespace blindscan {

struct run_outcome {
  int status = 0;  // 0: every scan ran; 1: some could not
  int signal = 0;  // the stop signal that ended the run early, else 0
};

// Each listed frontend in turn takes the next scan not yet run (its LNB set,
// its request written); once a second every scanning frontend is polled, and
// one whose scan has ended is closed and takes the next. A frontend that
// cannot take a scan is named on standard error and left out, as is one
// whose blind scan disappears mid-scan, that scan then counting as not run.
// `progress` adds a line on standard error as each scan ends. A stop signal
// ends the run at once with every frontend closed.
run_outcome run_satellite(const satellite_options& options, bool progress,
                          system_interface& system,
                          frontend_interface& frontends,
                          const char* root = kFrontendRoot);

}  // namespace blindscan
