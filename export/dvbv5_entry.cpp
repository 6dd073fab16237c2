// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// DVBv5 channel file blocks.
#include "export/dvbv5_entry.h"

#include "driver/decimal.h"
#include "report/report_line.h"

namespace blindscan_export {

namespace {

// The DVBv5 word for an API enumerator name: what follows `prefix`, with
// '_' as '/' ("FEC_3_4" gives "3/4", "ROLLOFF_35" gives "35").
struct dvbv5_word {
  // Holds up to 15 characters and the closing NUL; word_after cuts a longer remainder to its first
  // 15 characters.
  char text[16];
};

dvbv5_word word_after(const char* name, const char* prefix) {
  while (*prefix != '\0' && *name == *prefix) ++name, ++prefix;
  // Value-initialised, so every byte after the copied ones is NUL and the text is always
  // terminated.
  dvbv5_word word{};
  for (size_t i = 0; name[i] != '\0' && i + 1 < sizeof word.text; ++i) {
    word.text[i] = name[i] == '_' ? '/' : name[i];
  }
  return word;
}

void append_key(blindscan::text_builder& text, const char* key,
                const char* value) {
  text.append("\t").append(key).append(" = ").append(value).append("\n");
}

void append_key(blindscan::text_builder& text, const char* key,
                int32_t value) {
  text.append("\t").append(key).append(" = ").append_decimal(value).append(
      "\n");
}

void append_code(blindscan::text_builder& text, const char* key,
                 int32_t code, const char* (*name)(int32_t),
                 const char* prefix) {
  const char* api_name = name(code);
  // An empty API name leaves the key out entirely rather than writing "KEY = " with no word.
  if (*api_name == '\0') return;
  append_key(text, key, word_after(api_name, prefix).text);
}

}  // namespace

// Writes the keys in a fixed order into entry.text through a text_builder, closing the block with
// one empty line.
dvbv5_entry format_dvbv5_entry(const found_transponder& t) {
  dvbv5_entry entry{};
  blindscan::text_builder text(entry.text);
  text.append("[CHANNEL]\n");
  append_key(text, "DELIVERY_SYSTEM", t.dvb_s2 ? "DVBS2" : "DVBS");
  append_key(text, "FREQUENCY", t.frequency_khz);
  append_key(text, "POLARIZATION", t.vertical ? "VERTICAL" : "HORIZONTAL");
  append_key(text, "SYMBOL_RATE", t.symbol_rate);
  // Codes go through the driver's name tables and lose their prefix: the first test's fec 3 comes
  // out as "3/4".
  append_code(text, "INNER_FEC", t.fec, blindscan::fec_name, "FEC_");
  append_key(text, "MODULATION", t.is_8psk ? "PSK/8" : "QPSK");
  append_code(text, "INVERSION", t.inversion, blindscan::inversion_name,
              "INVERSION_");
  append_code(text, "PILOT", t.pilot, blindscan::pilot_name, "PILOT_");
  append_code(text, "ROLLOFF", t.rolloff, blindscan::rolloff_name,
              "ROLLOFF_");
  text.append("\n");
  return entry;
}

}  // namespace blindscan_export
