// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// satellites.xml elements.
#include "export/satellites_xml.h"

#include "driver/decimal.h"

namespace blindscan_export {

namespace {

// Negative, so it cannot collide with a real value: frequency and symbol rate are above zero, and
// the fixed attributes are 0, 1 or 2.
constexpr int32_t kNoAttribute = -1;

// Descriptor codes by API code; kNoAttribute where there is none.
constexpr int32_t kFecCodes[] = {
    15,  // FEC_NONE
    1,   // FEC_1_2
    2,   // FEC_2_3
    3,   // FEC_3_4
    8,   // FEC_4_5
    4,   // FEC_5_6
    10,  // FEC_6_7, an extension of the receivers' front end
    5,   // FEC_7_8
    6,   // FEC_8_9
    0,   // FEC_AUTO
    7,   // FEC_3_5
    9,   // FEC_9_10
    kNoAttribute,  // FEC_2_5
};
// 35, 20, 25; AUTO is the receivers' front end's extension.
constexpr int32_t kRolloffCodes[] = {0, 2, 1, 3};
// Indexed by API code like the other tables. kNoCode, or a code past the end, gives kNoAttribute
// through code_in.
constexpr int32_t kInversionCodes[] = {0, 1, 2};  // OFF, ON, AUTO
constexpr int32_t kPilotCodes[] = {1, 0, 2};      // ON, OFF, AUTO

template <size_t N>
int32_t code_in(const int32_t (&codes)[N], int32_t api_code) {
  // Casting to unsigned turns kNoCode (-1) into 4294967295, so one comparison rejects negative
  // codes and codes past the table alike. With kFecCodes, N is 13: fec 12 reads its own
  // kNoAttribute entry, and fec 13 falls outside.
  const auto index = static_cast<uint32_t>(api_code);
  return index < N ? codes[index] : kNoAttribute;
}

void append_attribute(blindscan::text_builder& text, const char* name,
                      int32_t value) {
  // A code without a value leaves the whole attribute out rather than writing -1.
  if (value == kNoAttribute) return;
  text.append(" ").append(name).append("=\"").append_decimal(value).append(
      "\"");
}

}  // namespace

// Reverses kFecCodes by linear search: xml code 8 finds index 4, FEC_4_5, and 0 finds index 9,
// FEC_AUTO. Without the kNoAttribute check, -1 would match the FEC_2_5 entry and return 12.
int32_t fec_of_xml_code(int32_t xml_code) {
  for (size_t api = 0; api < sizeof kFecCodes / sizeof kFecCodes[0]; ++api) {
    if (kFecCodes[api] == xml_code && xml_code != kNoAttribute) {
      return static_cast<int32_t>(api);
    }
  }
  return kNoCode;
}

void append_xml_escaped(blindscan::text_builder& text, const char* raw) {
  for (; *raw != '\0'; ++raw) {
    switch (*raw) {
      case '&':
        text.append("&amp;");
        break;
      case '<':
        text.append("&lt;");
        break;
      case '>':
        text.append("&gt;");
        break;
      case '"':
        text.append("&quot;");
        break;
      case '\'':
        text.append("&apos;");
        break;
      default: {
        // append takes a NUL-terminated string, so a single character goes through a two-element
        // array.
        const char one[] = {*raw, '\0'};
        text.append(one);
      }
    }
  }
}

void append_position(blindscan::text_builder& text, int32_t tenths) {
  // Example: -8 gives magnitude 8, whole part 8 / 10 = 0 and digit 8 % 10 = 8, so "0.8W". The sign
  // goes into the suffix, not the digits.
  const int32_t magnitude = tenths < 0 ? -tenths : tenths;
  const char decimal[] = {'.', static_cast<char>('0' + magnitude % 10), '\0'};
  text.append_decimal(magnitude / 10).append(decimal).append(tenths < 0 ? "W"
                                                                       : "E");
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

xml_text format_sat_opening(const char* name, int32_t position_tenths) {
  xml_text xml{};
  blindscan::text_builder text(xml.text);
  text.append("\t<sat name=\"");
  if (name != nullptr) {
    append_xml_escaped(text, name);
  } else {
    text.append("Blind scan (");
    append_position(text, position_tenths);
    text.append(")");
  }
  // The position attribute is written as signed tenths, -555 for 55.5W, whatever the name shows.
  text.append("\" position=\"")
      .append_decimal(position_tenths)
      .append("\" flags=\"0\">\n");
  return xml;
}

// Attributes follow a fixed order. Polarization, system and modulation come from booleans (1 for
// vertical, 1 for DVB-S2, and 2 for 8PSK against 1 for QPSK), so they are always present.
xml_text format_xml_transponder(const found_transponder& t) {
  xml_text xml{};
  blindscan::text_builder text(xml.text);
  text.append("\t\t<transponder");
  append_attribute(text, "frequency", t.frequency_khz);
  append_attribute(text, "symbol_rate", t.symbol_rate);
  append_attribute(text, "polarization", t.vertical ? 1 : 0);
  append_attribute(text, "fec_inner", code_in(kFecCodes, t.fec));
  append_attribute(text, "system", t.dvb_s2 ? 1 : 0);
  append_attribute(text, "modulation", t.is_8psk ? 2 : 1);
  append_attribute(text, "rolloff", code_in(kRolloffCodes, t.rolloff));
  append_attribute(text, "pilot", code_in(kPilotCodes, t.pilot));
  append_attribute(text, "inversion", code_in(kInversionCodes, t.inversion));
  text.append("/>\n");
  return xml;
}

bool parse_position(const char* text, int32_t& tenths) {
  const char* p = text;
  const bool signed_text = *p == '-' || *p == '+';
  const bool negative = *p == '-';
  if (signed_text) ++p;
  if (!is_digit(*p)) return false;
  int32_t value = 0;
  for (; is_digit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Checking inside the loop stops the digits before value * 10 could overflow: value is at most
    // 3599 here, so the product is at most 35990.
    if (value > kMaxPositionTenths) return false;
  }
  // Whole degrees become tenths. "1800" passes the loop as 1800 but becomes 18000, and the final
  // check refuses it.
  value *= 10;
  if (*p == '.') {
    ++p;
    if (!is_digit(*p)) return false;
    value += *p++ - '0';
  }
  bool west = negative;
  // A suffix is read only on an unsigned number, so "-5.5W" stops at the W and fails the end
  // check.
  if (!signed_text && (*p == 'E' || *p == 'e' || *p == 'W' || *p == 'w')) {
    west = *p == 'W' || *p == 'w';
    ++p;
  }
  if (*p != '\0' || value > kMaxPositionTenths) return false;
  // tenths is written only here, so a refused text leaves the caller's value untouched.
  tenths = west ? -value : value;
  return true;
}

}  // namespace blindscan_export
