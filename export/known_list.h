// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// A satellite's known transponders, as a DVBv5 channel file (Debian's
// dtv-scan-tables) or a receiver's satellites.xml lists them, to compare a
// scan with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/decimal.h"
#include "export/duplicate_filter.h"
#include "export/report_reader.h"

namespace blindscan_export {

enum class modulation_kind : uint8_t { unknown, qpsk, psk8, apsk16, apsk32 };

// A transponder with what identifies its signal. The FEC is an API code as
// in found_transponder; kNoCode where it is not known or AUTO.
struct carrier {
  bool vertical = false;
  int32_t frequency_khz = 0;
  int32_t symbol_rate = 0;  // symbols per second
  bool dvb_s2 = false;
  modulation_kind modulation = modulation_kind::unknown;
  int32_t fec = kNoCode;
};

carrier carrier_of(const found_transponder& t);
// For drawing a known carrier: codes it does not give are empty.
found_transponder transponder_of(const carrier& c);

// How the changes and the picture name a known carrier's values, the
// words of the report lines: "DVB-S" or "DVB-S2"; "QPSK", "8PSK", "16APSK",
// "32APSK" or "AUTO"; "FEC_3_4", "FEC_AUTO" for kNoCode. append_signal
// gives all three: "DVB-S2 16APSK FEC_3_4".
const char* system_text(bool dvb_s2);
const char* modulation_name(modulation_kind modulation);
const char* fec_text(int32_t fec);
void append_signal(blindscan::text_builder& text, const carrier& c);

class known_list {
 public:
  static constexpr size_t kCapacity = duplicate_filter::kCapacity;
  static constexpr size_t kMaxNameLength = 128;

  // Keeps `c` unless the list holds it already (the duplicate rule of the
  // export); false when the list is full.
  bool add(const carrier& c);
  size_t count() const { return count_; }
  const carrier& operator[](size_t i) const { return known_[i]; }

  // The satellite's name for messages: the <sat>'s, or the file's name.
  const char* name() const { return name_; }
  // Keeps `text` with references replaced, control characters as '?', cut
  // to fit.
  void set_name(std::string_view text, bool xml_escaped);

 private:
  carrier known_[kCapacity];
  size_t count_ = 0;
  duplicate_filter seen_;
  char name_[kMaxNameLength] = {};
};

enum class known_problem {
  none,
  cannot_read,       // `error` holds the errno value
  too_large,         // beyond kMaxKnownFileSize
  malformed,         // at `line`: `what`
  no_transponder,    // no DVB-S or DVB-S2 transponder
  several_satellites,  // `satellites` <sat> elements and no position
  no_satellite_at_position,
  too_many,          // beyond known_list::kCapacity
};

struct known_verdict {
  known_problem problem = known_problem::none;
  int error = 0;
  int line = 0;
  const char* what = "";
  int32_t satellites = 0;
  // Read: the <sat> elements at the position chosen besides the first,
  // which is taken.
  int32_t others_at_position = 0;
};

inline constexpr size_t kMaxKnownFileSize = size_t{16} * 1024 * 1024;

// Reads a satellites.xml (a text whose first character other than a UTF-8
// byte-order mark and white space is '<') or else a DVBv5 channel file into
// `list`. A satellites.xml's <sat> elements are the root's (a receiver's
// file) or the root (the export's own); `position_tenths` (null: none
// given) chooses the first <sat> at the same place, and without it the file
// must hold one. Transponders of other delivery systems are left out;
// circular polarisations count as the linear ones an LNB switches the same
// way (left as horizontal, right as vertical). A modulation the list gives
// is kept; one it does not give (or AUTO) is unknown, for DVB-S too: plain
// QPSK by the standard, but turbo-coded 8PSK lists often leave it out.
known_verdict read_known(std::string_view text, const int32_t* position_tenths,
                         known_list& list);

// Reads the file at `path` (a regular file, a pipe, ...) whole into memory
// mapped for the purpose and then as read_known; the list's name is the
// <sat>'s or else the file's own name without its directory.
known_verdict load_known(const char* path, const int32_t* position_tenths,
                         known_list& list);

// What is wrong, for "blindscan-export: PATH[:LINE]: DETAIL".
struct known_message {
  char line[16];     // ":12" or ""
  char detail[192];
};
known_message describe(const known_verdict& verdict,
                       const int32_t* position_tenths);

// For a list read with others at the position chosen, a note saying which
// was taken: "the first of 3 <sat> elements at 23.5E is taken: \"NAME\"".
known_message describe_choice(const known_verdict& verdict, const known_list& list,
                              int32_t position_tenths);

}  // namespace blindscan_export
