// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Taking a frontend device for one scan: its open, the check that it is a
// satellite frontend, and the LNB sequence (tone, voltage, DiSEqC, burst).
#pragma once

#include <linux/dvb/frontend.h>

#include <cstdint>

#include "satellite/frontend_interface.h"
#include "satellite/satellite_options.h"
#include "scan/scan_settings.h"

namespace blindscan {

struct frontend_device_path {
  char text[48];  // /dev/dvb/adapterN/frontendF
};
frontend_device_path make_frontend_device_path(int32_t adapter,
                                               int32_t frontend);

// The 22 kHz tone and voltage stay this long before a DiSEqC command, a
// burst or the tone; after the tone the LNB is given kToneSettleMs.
inline constexpr int kLnbGapMs = 15;
inline constexpr int kToneSettleMs = 20;

// DiSEqC 1.0 "write N0": E0 10 38 F0 | (port-1)<<2 | horizontal<<1 | high.
dvb_diseqc_master_cmd committed_command(int32_t port, bool horizontal,
                                        bool high_band);
// DiSEqC 1.1 "write N1": E0 10 39 F0 | (port-1).
dvb_diseqc_master_cmd uncommitted_command(int32_t port);

// Why a frontend could not take a scan; `what` is null when it could.
struct frontend_problem {
  const char* what = nullptr;  // "cannot be opened", "FE_SET_TONE failed", ...
  int error = 0;               // its errno, 0 when none
};

// Tone off, the voltage of the polarisation (13 V vertical, 18 V
// horizontal), the committed then the uncommitted command, the burst, and
// the tone for the high band, with the gaps above. Stops at the first ioctl
// that fails.
frontend_problem set_up_lnb(int fd, const scan_settings& scan,
                            const satellite_options& options,
                            frontend_interface& frontends);

struct taken_frontend {
  int fd = -1;  // open, LNB set, when there is no problem
  frontend_problem problem;
  char name[sizeof dvb_frontend_info::name] = {};  // from FE_GET_INFO
};

// Opens `path`, asks FE_GET_INFO first, refuses a frontend that is not a
// satellite (QPSK) one, and sets up its LNB for `scan`. The device is closed
// again on any problem.
taken_frontend take_frontend(const char* path, const scan_settings& scan,
                             const satellite_options& options,
                             frontend_interface& frontends);

}  // namespace blindscan
