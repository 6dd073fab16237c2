// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Fuzzes the reading of known lists (satellites.xml and DVBv5 channel
// files) and the comparison with them. A list accepted holds transponders
// with a frequency and a symbol rate, a name that is XML text in UTF-8,
// and compared with itself a little off gives every line whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "export/comparison.h"
#include "export/known_list.h"
#include "export/xml_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct lines : blindscan_export::text_sink {
  std::string text;
  size_t count = 0;
  bool put(const char* piece) override {
    const size_t length = std::strlen(piece);
    check(length > 0 && length < 255 && piece[length - 1] == '\n');
    check(std::strchr(piece, '\n') == piece + length - 1);
    text += piece;
    ++count;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace blindscan_export;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte, when there is one, also picks a position.
  const int32_t position = size > 0 ? static_cast<int8_t>(data[0]) * 10 : 0;
  for (const int32_t* chosen : {static_cast<const int32_t*>(nullptr), &position}) {
    auto list = std::make_unique<known_list>();
    const known_verdict verdict = read_known(text, chosen, *list);
    const known_message message = describe(verdict, chosen);
    if (verdict.problem != known_problem::none) {
      check(message.detail[0] != '\0');
      continue;
    }
    check(list->count() > 0 && list->count() <= known_list::kCapacity);
    const auto* name = reinterpret_cast<const unsigned char*>(list->name());
    for (size_t i = 0, length = 0; name[i] != '\0'; i += length) {
      check(name[i] >= 0x20 && name[i] != 0x7f);
      length = xml_character_length(name + i);
      check(length > 0);
    }
    auto compared = std::make_unique<comparison>();
    for (size_t i = 0; i < list->count(); ++i) {
      const carrier& c = (*list)[i];
      check(c.frequency_khz > 0 && c.symbol_rate > 0);
      found_transponder t = transponder_of(c);
      t.frequency_khz = c.frequency_khz < INT32_MAX - 1000 ? c.frequency_khz + 1000 : c.frequency_khz;
      compared->add(t);
    }
    compared->compare(*list, nullptr);
    const size_t added = compared->count(difference::added);
    const size_t changed = compared->count(difference::changed);
    const size_t gone = compared->count(difference::gone);
    check(added + changed <= compared->found_count());
    check(gone <= compared->known_in_range() && compared->known_in_range() <= list->count());
    lines out;
    check(compared->write_changes(list->name(), out));
    check(out.count == 1 + (compared->has_offset() ? 1u : 0u) + added + changed + gone);
  }
  return 0;
}
