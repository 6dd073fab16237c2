// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The cases an emulated receiver runs in one boot: its init runs them, the
// host's tests judge what it reports. Both sides read this one table.
#pragma once

namespace box {

// Result lists, made on the host by the simulator from a satellite's
// published transponder list; in the box at /lists/NAME.
struct result_list {
  const char* name;
  const char* satellite;  // in /usr/share/dvb/dvb-s/
  const char* lnb;        // blindscan-sim --lnb
  const char* polarisation;
};

inline constexpr result_list kLists[] = {
    {"astra-ku-low-horizontal", "Astra-23.5E", "ku-low", "horizontal"},
    {"astra-ku-low-vertical", "Astra-23.5E", "ku-low", "vertical"},
    {"astra-ku-high-horizontal", "Astra-23.5E", "ku-high", "horizontal"},
    {"astra-ku-high-vertical", "Astra-23.5E", "ku-high", "vertical"},
    {"intelsat-c-horizontal", "Intelsat34_C-55.5W", "c-band", "horizontal"},
    {"intelsat-c-vertical", "Intelsat34_C-55.5W", "c-band", "vertical"},
};

// How the driver module treats a frontend during a case: one result a poll
// (none), or a fault, or a result every 300 ms from a kernel timer (paced),
// faster than the polls, so that some are passed over as on a receiver.
enum class driver_setup {
  none,
  refuse_request,
  hide_info,
  vanish_after_3,
  paced_300ms
};

inline constexpr int kFrontends = 13;  // the module's; frontend 15 is absent
inline constexpr int kMaxArgs = 10;

// One run of the tool, all started together. `list` (or nullptr) is loaded
// on `frontend` before the run.
struct scan_case {
  const char* name;
  const char* list;
  int frontend;
  driver_setup driver;
  bool piped_to_export;  // blindscan ... | blindscan-export
  const char* args[kMaxArgs + 1];  // after the program; nullptr ends them
};

inline constexpr scan_case kScans[] = {
    {"ku-low-horizontal", "astra-ku-low-horizontal", 0, driver_setup::none, false,
     {"950", "2150", "2", "45", "0", "0", "0"}},
    {"ku-low-vertical", "astra-ku-low-vertical", 1, driver_setup::none, false,
     {"950", "2150", "2", "45", "1", "0", "1"}},
    {"ku-high-horizontal", "astra-ku-high-horizontal", 2, driver_setup::none, false,
     {"950", "2150", "2", "45", "0", "1", "2"}},
    {"ku-high-vertical", "astra-ku-high-vertical", 3, driver_setup::none, false,
     {"950", "2150", "2", "45", "1", "1", "3"}},
    {"c-horizontal", "intelsat-c-horizontal", 4, driver_setup::none, false,
     {"950", "2150", "2", "45", "0", "0", "4", "0", "1"}},
    {"c-vertical", "intelsat-c-vertical", 5, driver_setup::none, false,
     {"950", "2150", "2", "45", "1", "0", "5", "0", "1"}},
    {"narrow-window", "astra-ku-high-horizontal", 6, driver_setup::none, false,
     {"1250", "1100", "45", "2", "0", "1", "6"}},
    {"bs-info-absent-until-first-result", "astra-ku-low-vertical", 7,
     driver_setup::hide_info, false, {"950", "2150", "2", "45", "1", "0", "7"}},
    {"refused-request-write", "astra-ku-low-horizontal", 8,
     driver_setup::refuse_request, false, {"950", "2150", "2", "45", "0", "0", "8"}},
    {"directory-removed-at-step-3", "astra-ku-high-vertical", 9,
     driver_setup::vanish_after_3, false, {"950", "2150", "2", "45", "1", "1", "9"}},
    {"refused-command-line", "astra-ku-high-vertical", 10, driver_setup::none, false,
     {"950", "2150", "2", "45", "1", "1", "10", "0", "x"}},
    {"missing-frontend", nullptr, 15, driver_setup::none, false,
     {"950", "2150", "2", "45", "0", "1", "15"}},
    {"export", "astra-ku-high-horizontal", 11, driver_setup::none, true,
     {"950", "2150", "2", "45", "0", "1", "11"}},
    {"paced", "astra-ku-high-horizontal", 12, driver_setup::paced_300ms, false,
     {"950", "2150", "2", "45", "0", "1", "12"}},
};

// Run after the cases above: the export compares the Ku high band
// horizontal scan with the satellite's published list (the box's
// /known.conf), as a front end compares a scan with its satellites.xml.
// Reported as the case "changes/export" and its "export changes" lines.
inline constexpr scan_case kChanges = {
    "changes", nullptr, 0, driver_setup::none, true,
    {"--format", "changes", "--known", "/known.conf", "--range", "11550-12750",
     "--name", "Astra 23.5E", "/tmp/ku-high-horizontal.out"}};

// Run after the cases above, on a fresh request to frontend 1: the module is
// unloaded once the tool has printed this many lines.
inline constexpr scan_case kUnload = {
    "module-unloaded-mid-scan", "astra-ku-low-vertical", 1, driver_setup::none,
    false, {"950", "2150", "2", "45", "1", "0", "1"}};
inline constexpr int kLinesBeforeUnload = 3;

// A whole satellite with blindscan-satellite, after the unload above on the
// module loaded anew: the Ku lists of kLists' first four, each loaded on
// every frontend of these runs for its port 1 polarisation and band, the
// runs started together; kHeldFrontend is held open read-write by another
// process meanwhile. Reported as "case NAME", "out NAME" and "err NAME"
// lines, and the module's log as "satlog module" lines.
inline constexpr const char* kSatellite = "/bin/blindscan-satellite";
inline constexpr int kHeldFrontend = 5;
inline constexpr int kSatelliteFrontends = 9;  // 0 to 8 get the lists
inline constexpr scan_case kSatelliteScans[] = {
    {"satellite-four-frontends", nullptr, 0, driver_setup::none, false,
     {"--frontends", "0-3"}},
    {"satellite-one-frontend", nullptr, 4, driver_setup::none, false,
     {"--frontends", "4"}},
    {"satellite-one-held", nullptr, 5, driver_setup::none, false,
     {"--frontends", "5-8", "--diseqc", "1", "--toneburst", "A"}},
};

// The driver module's own cases, run after the unload above on the module
// loaded anew, in this order, each reported as "module NAME ok" or
// "module NAME failed: WHY". A case that hangs ends the list.
inline constexpr const char* kModuleCases[] = {
    "hide-info-with-bs-info-open",
    "pace-to-zero-mid-scan",
    "pace-from-zero-mid-scan",
    "two-commands-in-one-write",
    "nul-inside-a-write",
    "trailing-words",
    "paced-vanish-after-a-poll",
    "request-writes-racing-an-unload",
    "full-log",
    "stress",
    "unloads-at-the-end",
};

}  // namespace box
