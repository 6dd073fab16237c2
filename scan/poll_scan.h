// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Following a running scan: one poll of the driver a second until it is done.
#pragma once

#include <cstdint>

#include "driver/bs_files.h"
#include "scan/scan_settings.h"
#include "scan/system_interface.h"

namespace blindscan {

// The polling state of one scan: the driver's last status, and the result
// counter of the last line printed.
struct poll_state {
  bs_status status;
  int32_t last_counter = 0;
};

// One poll of the control file, printing a report line when the result
// counter differs from the last one printed. False, having done nothing,
// when the control file cannot be opened; the scan has ended then, as it has
// once `state.status.busy` reads 0.
bool poll_once(const scan_settings& settings, const frontend_paths& paths,
               system_interface& system, poll_state& state);

// Polls the control file, printing a report line whenever the result counter
// differs from the last one printed, with a pause after every poll. Returns
// the exit status, always 0: after the pause that follows a poll reading busy
// as 0, or at once when the control file cannot be opened.
int poll_scan(const scan_settings& settings, const frontend_paths& paths,
              system_interface& system);

}  // namespace blindscan
