// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The driver module's fault cases (kModuleCases), run by an emulated
// receiver's PID 1 against the module itself, without the tool.
#pragma once

#include "box/box_io.h"

namespace box {

// REQUIRES: the module is not loaded. Loads it, runs every case in a child
// of its own with a deadline and reports each on `r`; a case that hangs ends
// the list, since the module may then be stuck.
void run_module_cases(report& r);

}  // namespace box
