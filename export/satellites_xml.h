// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A scan's transponders as a <sat> element of an Enigma2 receiver's
// satellites.xml, whose codes are those of the satellite delivery system
// descriptor (ETSI EN 300 468) as the receivers' front end extends them: FEC
// 6/7 is 10, roll-off AUTO is 3.
#pragma once

#include <cstdint>

#include "driver/decimal.h"
#include "export/report_reader.h"

namespace blindscan_export {

// Orbital positions in tenths of a degree, east positive. A position and
// that less a full circle name the same place (files write 180.1E as 1801
// or -1799, 30.0W as -300 or 3300): any within a full circle either way is
// taken as given.
inline constexpr int32_t kFullCircleTenths = 3600;
inline constexpr int32_t kMaxPositionTenths = kFullCircleTenths - 1;

// A name this long or longer is refused; escaped it fits the opening tag.
inline constexpr size_t kMaxSatNameLength = 128;

struct xml_text {
  char text[1024];  // NUL-terminated
};

// "\t<sat name=\"NAME\" position=\"P\" flags=\"0\">\n" with the name escaped.
// A null `name` gives "Blind scan (23.5E)" for position 235.
// REQUIRES: `name` is shorter than kMaxSatNameLength and holds no control
// character; |position_tenths| <= kMaxPositionTenths.
xml_text format_sat_opening(const char* name, int32_t position_tenths);

inline constexpr char kSatClosing[] = "\t</sat>\n";

// "\t\t<transponder frequency=.. symbol_rate=.. polarization=.. fec_inner=..
// system=.. modulation=.. rolloff=.. pilot=.. inversion=../>\n". A value
// without a code (FEC 2/5, an empty field) leaves its attribute out.
xml_text format_xml_transponder(const found_transponder& t);

// The API code of a fec_inner code (0, auto, gives FEC_AUTO); kNoCode for
// a code that has none.
int32_t fec_of_xml_code(int32_t xml_code);

// Appends `raw` with &, <, >, " and ' escaped for XML.
void append_xml_escaped(blindscan::text_builder& text, const char* raw);

// Appends a position in tenths of a degree as "23.5E" or "55.5W".
void append_position(blindscan::text_builder& text, int32_t tenths);

// Reads "23.5", "-55.5", "23.5E", "55.5W" or "180.1E" (west negative; at
// most one decimal) into tenths of a degree. False for anything else or a
// position of a full circle or more.
bool parse_position(const char* text, int32_t& tenths);

}  // namespace blindscan_export
