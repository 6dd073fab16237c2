// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A transponder as a block of a DVBv5 channel file, the format of the Linux
// DVB tools (dvbv5-scan, dvb-format-convert) and of dtv-scan-tables.
#pragma once

#include "export/report_reader.h"

namespace blindscan_export {

struct dvbv5_entry {
  char text[384];  // NUL-terminated
};

// "[CHANNEL]" and one "\tKEY = VALUE" line each for DELIVERY_SYSTEM,
// FREQUENCY, POLARIZATION, SYMBOL_RATE, INNER_FEC, MODULATION, INVERSION,
// PILOT and ROLLOFF, then an empty line. A code without a name (kNoCode)
// leaves its key out.
dvbv5_entry format_dvbv5_entry(const found_transponder& t);

}  // namespace blindscan_export
