// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading known transponder lists.
#include "export/known_list.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/decimal.h"
#include "export/dvbv5_reader.h"
#include "export/satellites_xml.h"
#include "export/xml_reader.h"
#include "report/report_line.h"

namespace blindscan_export {

namespace {

// The code that fec_name gives for the AUTO word. It is kept out of carriers as kNoCode, so that
// an AUTO FEC and an unknown FEC compare the same.
constexpr int32_t kFecAuto = 9;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// DVBv5 words count in any case, as libdvbv5 reads them.
bool is_word(std::string_view value, std::string_view word) {
  // Words of different length never match, so no case folding is needed past this check.
  if (value.size() != word.size()) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    // Only the value is folded to upper case, so each word passed in must be written in upper
    // case, as every caller here writes it.
    if (upper(value[i]) != word[i]) return false;
  }
  return true;
}

// DVBv5's "3/4" as the API's FEC_3_4; kNoCode for AUTO and unknown words.
int32_t dvbv5_fec(std::string_view word) {
  // The array is zero-filled past "FEC_", so the copied word always ends in a NUL. The size check
  // below keeps 4 + 8 characters within the 16 bytes.
  char name[16] = "FEC_";
  if (word.size() > 8) return kNoCode;
  for (size_t i = 0; i < word.size(); ++i) {
    name[4 + i] = word[i] == '/' ? '_' : upper(word[i]);
  }
  // Walks the codes from 0 until fec_name returns an empty string, and compares the built name
  // with each one. For example, "3/4" becomes "FEC_3_4" and matches whichever code fec_name gives
  // that name.
  for (int32_t code = 0; *blindscan::fec_name(code) != '\0'; ++code) {
    if (std::strcmp(name, blindscan::fec_name(code)) == 0) {
      return code == kFecAuto ? kNoCode : code;
    }
  }
  return kNoCode;
}

modulation_kind dvbv5_modulation(std::string_view word) {
  if (is_word(word, "QPSK")) return modulation_kind::qpsk;
  if (is_word(word, "PSK/8")) return modulation_kind::psk8;
  if (is_word(word, "APSK/16")) return modulation_kind::apsk16;
  if (is_word(word, "APSK/32")) return modulation_kind::apsk32;
  return modulation_kind::unknown;
}

// Collects DVBv5 blocks into the list. block() and end() close the block before them through
// finish(), so a block's keys are judged only once all of them have been seen.
class dvbv5_known : public dvbv5_sink {
 public:
  explicit dvbv5_known(known_list& list) : list_(list) {}

  // Closing the previous block first means its error or overflow stops reading before the new
  // block resets the state.
  bool block(int line, std::string_view) override {
    if (!finish()) return false;
    in_block_ = true;
    block_line_ = line;
    current_ = {};
    // A block without DELIVERY_SYSTEM is taken as a satellite one, so it must still carry the
    // three required keys.
    satellite_ = true;
    frequency_ = symbol_rate_ = polarisation_ = false;
    return true;
  }

  bool value(int line, std::string_view key, std::string_view value) override {
    // Any other system, such as a terrestrial one, clears satellite_, and finish() then drops the
    // block without checking it.
    if (key == "DELIVERY_SYSTEM") {
      current_.dvb_s2 = is_word(value, "DVBS2");
      satellite_ = current_.dvb_s2 || is_word(value, "DVBS");
    } else if (key == "FREQUENCY" || key == "SYMBOL_RATE") {
      int32_t number = 0;
      if (!blindscan::read_whole_decimal(value, number) || number <= 0) {
        return fail(line, key == "FREQUENCY"
                              ? "FREQUENCY is not a number of kHz above 0"
                              : "SYMBOL_RATE is not a number above 0");
      }
      // Both keys are read as whole decimals above 0. FREQUENCY is kept as kHz exactly as written.
      if (key == "FREQUENCY") current_.frequency_khz = number, frequency_ = true;
      else current_.symbol_rate = number, symbol_rate_ = true;
    } else if (key == "POLARIZATION") {
      // LEFT is folded into horizontal and RIGHT into vertical, because a carrier records only the
      // vertical flag.
      if (is_word(value, "HORIZONTAL") || is_word(value, "LEFT")) {
        current_.vertical = false;
      } else if (is_word(value, "VERTICAL") || is_word(value, "RIGHT")) {
        current_.vertical = true;
      } else {
        return fail(line, "POLARIZATION is not HORIZONTAL, VERTICAL, LEFT or RIGHT");
      }
      polarisation_ = true;
    } else if (key == "INNER_FEC") {
      // An unknown FEC or modulation word is not an error. It becomes kNoCode or unknown, and the
      // carrier is still kept.
      current_.fec = dvbv5_fec(value);
    } else if (key == "MODULATION") {
      current_.modulation = dvbv5_modulation(value);
    }
    // Keys not named above are ignored.
    return true;
  }

  // Closes the last block, which no further block() call would close.
  bool end() override { return finish(); }

  known_verdict verdict() const { return verdict_; }

 private:
  bool fail(int line, const char* what) {
    verdict_ = {known_problem::malformed, 0, line, what, 0};
    return false;
  }

  // Returns true and adds nothing when no block has started or the block is not a satellite one.
  // The checks run in the order FREQUENCY, SYMBOL_RATE, POLARIZATION, so only the first missing
  // key is reported, with the line where the block began.
  bool finish() {
    if (!in_block_ || !satellite_) return true;
    if (!frequency_) return fail(block_line_, "a block without FREQUENCY");
    if (!symbol_rate_) return fail(block_line_, "a block without SYMBOL_RATE");
    if (!polarisation_) return fail(block_line_, "a block without POLARIZATION");
    // A full list stops reading with too_many. A duplicate is not counted, because add() returns
    // true for it.
    if (!list_.add(current_)) {
      verdict_ = {known_problem::too_many, 0, block_line_, "", 0};
      return false;
    }
    return true;
  }

  known_list& list_;
  known_verdict verdict_;
  carrier current_;
  int block_line_ = 0;
  bool in_block_ = false, satellite_ = true;
  bool frequency_ = false, symbol_rate_ = false, polarisation_ = false;
};

// satellites.xml modulation codes, as the receivers' front end numbers them.
modulation_kind xml_modulation(int32_t code) {
  switch (code) {
    case 1:
      return modulation_kind::qpsk;
    case 2:
      return modulation_kind::psk8;
    case 4:
      return modulation_kind::apsk16;
    case 5:
      return modulation_kind::apsk32;
    default:
      return modulation_kind::unknown;
  }
}

// An attribute's whole number. Values are text: a '+' before the digits,
// or leading zeros, still give the number.
bool read_attribute_number(std::string_view value, int32_t& number) {
  if (value.size() > 1 && value[0] == '+' && value[1] >= '0' && value[1] <= '9') {
    value.remove_prefix(1);
  }
  return blindscan::read_whole_decimal(value, number);
}

// Whether two positions in tenths of a degree east name the same place:
// files write 180.1E as 1801 or -1799, 30.0W as -300 or 3300.
bool same_place(int32_t a, int32_t b) {
  // The subtraction is done in 64 bits so that it cannot overflow. For example, 1801 and -1799
  // differ by 3600, a whole circle, so both name 180.1E.
  return (int64_t{a} - int64_t{b}) % kFullCircleTenths == 0;
}

// Tracks element depth while the XML reader streams elements. It picks one <sat> and adds only the
// <transponder> elements that are its direct children.
class xml_known : public xml_sink {
 public:
  xml_known(const int32_t* position_tenths, known_list& list)
      : position_(position_tenths), list_(list) {}

  // A <sat> is the root, as the export writes one, or an element within
  // the root, as a receiver's whole file holds them.
  bool start(int line, std::string_view name, const xml_attribute* attributes,
             size_t count) override {
    ++depth_;
    // Only the root's name decides whether a root <sat> or a <sat> one level below the root is
    // looked for.
    if (depth_ == 1) root_is_sat_ = name == "sat";
    if (name == "sat" && (depth_ == 1 || (depth_ == 2 && !root_is_sat_))) {
      return start_sat(line, attributes, count);
    }
    // Transponders of <sat> elements that were not chosen, and any nested deeper, are skipped.
    if (name == "transponder" && in_chosen_sat_ && depth_ == chosen_depth_ + 1) {
      return add_transponder(line, attributes, count);
    }
    return true;
  }

  bool end(std::string_view) override {
    // chosen_depth_ matches only on the chosen <sat>'s own end tag. Once that tag closes, later
    // transponders no longer go into the list.
    if (depth_ == chosen_depth_) in_chosen_sat_ = false;
    --depth_;
    return true;
  }

  known_verdict verdict() const { return verdict_; }
  int32_t satellites() const { return satellites_; }
  int32_t others_at_position() const { return others_; }
  bool sat_chosen() const { return chosen_; }

 private:
  bool fail(int line, const char* what) {
    verdict_ = {known_problem::malformed, 0, line, what, 0};
    return false;
  }

  static const xml_attribute* find(const xml_attribute* attributes,
                                   size_t count, std::string_view name) {
    for (size_t i = 0; i < count; ++i) {
      if (attributes[i].name == name) return &attributes[i];
    }
    return nullptr;
  }

  bool start_sat(int line, const xml_attribute* attributes, size_t count) {
    // Every <sat> is counted and has its position checked, including those that are not chosen, so
    // a bad position anywhere in the file stops reading.
    ++satellites_;
    const xml_attribute* position = find(attributes, count, "position");
    int32_t tenths = 0;
    if (position == nullptr) return fail(line, "a <sat> without a position");
    // Beyond a full circle either way a position names no place.
    if (!read_attribute_number(position->value, tenths) || tenths <= -kFullCircleTenths ||
        tenths >= kFullCircleTenths) {
      return fail(line,
                  "a <sat> position that is not a whole number of tenths of a degree "
                  "from -3599 to 3599");
    }
    // With no position given, the first <sat> is taken and the rest are only counted.
    if (position_ == nullptr && chosen_) return true;
    if (position_ != nullptr && !same_place(tenths, *position_)) return true;
    // With a position given, further <sat> elements at the same place are counted in others_, and
    // the first one stays the chosen one.
    if (chosen_) {
      ++others_;
      return true;
    }
    chosen_ = in_chosen_sat_ = true;
    chosen_depth_ = depth_;
    const xml_attribute* name = find(attributes, count, "name");
    char decoded[known_list::kMaxNameLength];
    // A name that fails to decode leaves the file name that load_known set earlier.
    if (name != nullptr &&
        decode_xml_value(name->value, decoded, sizeof decoded, name->encoding)) {
      list_.set_name(decoded, false);
    }
    return true;
  }

  bool add_transponder(int line, const xml_attribute* attributes, size_t count) {
    // The defaults are: fec 0, system 0 (DVB-S), and -1 for polarization, so a missing
    // polarization fails, and -1 for modulation, which gives unknown.
    int32_t values[6] = {0, 0, -1, 0, 0, -1};
    constexpr const char* kNames[] = {"frequency", "symbol_rate", "polarization",
                                      "fec_inner", "system", "modulation"};
    for (size_t k = 0; k < 6; ++k) {
      const xml_attribute* a = find(attributes, count, kNames[k]);
      if (a == nullptr) continue;
      if (!read_attribute_number(a->value, values[k])) {
        return fail(line, "a <transponder> attribute that is not a number");
      }
    }
    // Polarization codes 0 to 3 are accepted, and codes 1 and 3 are read as vertical.
    if (values[0] <= 0 || values[1] <= 0 || values[2] < 0 || values[2] > 3) {
      return fail(line,
                  "a <transponder> needs a frequency and a symbol_rate above 0 "
                  "and a polarization from 0 to 3");
    }
    carrier c;
    c.frequency_khz = values[0];
    c.symbol_rate = values[1];
    c.vertical = values[2] == 1 || values[2] == 3;
    // fec_of_xml_code turns the file's code into the fec_name numbering, and AUTO then becomes
    // kNoCode as it does for DVBv5.
    c.fec = fec_of_xml_code(values[3]);
    if (c.fec == kFecAuto) c.fec = kNoCode;
    c.dvb_s2 = values[4] == 1;
    c.modulation = xml_modulation(values[5]);
    if (!list_.add(c)) {
      verdict_ = {known_problem::too_many, 0, line, "", 0};
      return false;
    }
    return true;
  }

  const int32_t* position_;
  known_list& list_;
  known_verdict verdict_;
  int depth_ = 0;
  int chosen_depth_ = 0;
  int32_t satellites_ = 0;
  int32_t others_ = 0;
  bool root_is_sat_ = false, chosen_ = false, in_chosen_sat_ = false;
};

known_verdict read_satellites_xml(std::string_view text,
                                  const int32_t* position_tenths,
                                  known_list& list) {
  xml_known reader(position_tenths, list);
  const xml_outcome outcome = read_xml(text, reader);
  // Errors are reported in this order: XML syntax, then the sink's own stop, then the choice of
  // satellite. With several satellites and no position, the first satellite's transponders are
  // already in the list when the error is returned.
  if (outcome.status == xml_status::malformed) {
    return {known_problem::malformed, 0, outcome.line, outcome.problem, 0};
  }
  if (outcome.status == xml_status::stopped) return reader.verdict();
  if (position_tenths == nullptr && reader.satellites() > 1) {
    return {known_problem::several_satellites, 0, 0, "", reader.satellites()};
  }
  if (position_tenths != nullptr && !reader.sat_chosen()) {
    return {known_problem::no_satellite_at_position, 0, 0, "", reader.satellites()};
  }
  known_verdict verdict;
  verdict.others_at_position = reader.others_at_position();
  return verdict;
}

}  // namespace

carrier carrier_of(const found_transponder& t) {
  carrier c;
  c.vertical = t.vertical;
  c.frequency_khz = t.frequency_khz;
  c.symbol_rate = t.symbol_rate;
  c.dvb_s2 = t.dvb_s2;
  // Only QPSK or 8PSK can come from a found transponder, so an APSK modulation never arises here.
  c.modulation = t.is_8psk ? modulation_kind::psk8 : modulation_kind::qpsk;
  c.fec = t.fec == kFecAuto ? kNoCode : t.fec;
  return c;
}

// The reverse mapping loses data: 16APSK, 32APSK and unknown all become not 8PSK, and kNoCode
// passes through unchanged.
found_transponder transponder_of(const carrier& c) {
  found_transponder t;
  t.vertical = c.vertical;
  t.frequency_khz = c.frequency_khz;
  t.symbol_rate = c.symbol_rate;
  t.dvb_s2 = c.dvb_s2;
  t.is_8psk = c.modulation == modulation_kind::psk8;
  t.fec = c.fec;
  return t;
}

const char* system_text(bool dvb_s2) { return dvb_s2 ? "DVB-S2" : "DVB-S"; }

const char* fec_text(int32_t fec) {
  return fec == kNoCode ? "FEC_AUTO" : blindscan::fec_name(fec);
}

void append_signal(blindscan::text_builder& text, const carrier& c) {
  text.append(system_text(c.dvb_s2)).append(" ").append(modulation_name(c.modulation))
      .append(" ").append(fec_text(c.fec));
}

const char* modulation_name(modulation_kind modulation) {
  switch (modulation) {
    case modulation_kind::qpsk:
      return "QPSK";
    case modulation_kind::psk8:
      return "8PSK";
    case modulation_kind::apsk16:
      return "16APSK";
    case modulation_kind::apsk32:
      return "32APSK";
    case modulation_kind::unknown:
      break;
  }
  return "AUTO";
}

bool known_list::add(const carrier& c) {
  // Duplicates are found by seen_ on the found_transponder form, and they count as success without
  // taking a slot.
  if (seen_.seen_before(transponder_of(c))) return true;
  // Returns false only when a new carrier finds all kCapacity slots used.
  if (count_ == kCapacity) return false;
  known_[count_++] = c;
  return true;
}

void known_list::set_name(std::string_view text, bool xml_escaped) {
  char raw[kMaxNameLength] = {};
  // The raw copy is used when the text is not escaped or fails to decode. It is cut to fit raw
  // with its NUL.
  if (!xml_escaped || !decode_xml_value(text, raw, sizeof raw)) {
    const size_t length = text.size() < sizeof raw ? text.size() : sizeof raw - 1;
    std::memcpy(raw, text.data(), length);
    raw[length] = '\0';
  }
  // What a message does not show as it is becomes '?'.
  size_t used = 0;
  // Each step moves by the character length that shown_character_at reports. A character it marks
  // as not shown becomes a single '?', whatever its length in bytes.
  for (size_t i = 0; raw[i] != '\0';) {
    const shown_character c = shown_character_at(reinterpret_cast<const unsigned char*>(raw + i));
    if (!c.shown) {
      name_[used++] = '?';
      i += c.length;
      continue;
    }
    for (size_t k = 0; k < c.length; ++k) name_[used++] = raw[i++];
  }
  name_[used] = '\0';
}

known_verdict read_known(std::string_view text, const int32_t* position_tenths,
                         known_list& list) {
  // The kind is told after a byte-order mark, which each reader then judges;
  // UTF-16's is only a satellites.xml's, which the XML reader refuses.
  const byte_order_mark mark = byte_order_mark_of(text);
  // After a UTF-8 mark the first three bytes are skipped. Empty text, or text that is only blanks,
  // goes to the DVBv5 reader and then ends as no_transponder.
  const size_t first = text.find_first_not_of(" \t\r\n", mark == byte_order_mark::utf8 ? 3 : 0);
  known_verdict verdict;
  if (mark == byte_order_mark::utf16 ||
      (first != std::string_view::npos && text[first] == '<')) {
    verdict = read_satellites_xml(text, position_tenths, list);
  } else {
    dvbv5_known reader(list);
    const dvbv5_outcome outcome = read_dvbv5(text, reader);
    if (outcome.status == dvbv5_status::malformed) {
      verdict = {known_problem::malformed, 0, outcome.line, outcome.problem, 0};
    } else if (outcome.status == dvbv5_status::stopped) {
      verdict = reader.verdict();
    }
  }
  // A file that reads without error but yields no satellite carrier, for example one holding only
  // terrestrial blocks, is still refused.
  if (verdict.problem == known_problem::none && list.count() == 0) {
    verdict.problem = known_problem::no_transponder;
  }
  return verdict;
}

known_verdict load_known(const char* path, const int32_t* position_tenths,
                         known_list& list) {
  // Every return after a successful open closes fd first.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {known_problem::cannot_read, errno, 0, "", 0};
  // A directory fails at the first read, with EISDIR. One byte beyond the
  // largest file taken, to see a larger one.
  constexpr size_t kMapped = kMaxKnownFileSize + 1;
  constexpr int kAnonymous = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  // cppcheck's POSIX library takes no descriptor of -1, which anonymous
  // memory wants.
  // cppcheck-suppress invalidFunctionArg
  void* mapped = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, kAnonymous, -1, 0);
  if (mapped == MAP_FAILED) {
    const int error = errno;
    (void)::close(fd);
    return {known_problem::cannot_read, error, 0, "", 0};
  }
  char* text = static_cast<char*>(mapped);
  size_t size = 0;
  known_verdict verdict;
  // Reads until end of file or until the buffer is full. A read cut short by a signal (EINTR) is
  // tried again.
  while (size < kMapped) {
    const ssize_t count = ::read(fd, text + size, kMapped - size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      verdict = {known_problem::cannot_read, errno, 0, "", 0};
      break;
    }
    if (count == 0) break;
    size += static_cast<size_t>(count);
  }
  (void)::close(fd);
  if (verdict.problem == known_problem::none) {
    // A file that filled the whole buffer may have had more bytes, so it is refused before any
    // parsing.
    if (size > kMaxKnownFileSize) {
      verdict.problem = known_problem::too_large;
    } else {
      const char* slash = std::strrchr(path, '/');
      // The file's base name is the default list name. A satellites.xml <sat> name replaces it
      // when one is chosen.
      list.set_name(slash != nullptr ? slash + 1 : path, false);
      verdict = read_known({text, size}, position_tenths, list);
    }
  }
  (void)::munmap(mapped, kMapped);
  return verdict;
}

known_message describe(const known_verdict& verdict,
                       const int32_t* position_tenths) {
  known_message m{};
  // A line number is given only for malformed input, and a line of 0 leaves the line text empty.
  if (verdict.line > 0 && verdict.problem == known_problem::malformed) {
    blindscan::text_builder(m.line).append(":").append_decimal(verdict.line);
  }
  blindscan::text_builder text(m.detail);
  switch (verdict.problem) {
    case known_problem::none:
      break;
    case known_problem::cannot_read:
      text.append("cannot read the known list: ").append(std::strerror(verdict.error));
      break;
    case known_problem::too_large:
      text.append("the known list is larger than 16 MiB");
      break;
    case known_problem::malformed:
      text.append(verdict.what);
      break;
    case known_problem::no_transponder:
      text.append("the known list holds no DVB-S or DVB-S2 transponder");
      break;
    case known_problem::several_satellites:
      text.append("the known list holds ").append_decimal(verdict.satellites)
          .append(" satellites; --position chooses one");
      break;
    case known_problem::no_satellite_at_position:
      text.append("the known list holds no satellite at ");
      // The position pointer is checked before it is used, and a missing one prints position 0.
      append_position(text, position_tenths != nullptr ? *position_tenths : 0);
      break;
    case known_problem::too_many:
      text.append("the known list holds more than 2048 transponders");
      break;
  }
  return m;
}

known_message describe_choice(const known_verdict& verdict, const known_list& list,
                              int32_t position_tenths) {
  known_message m{};
  blindscan::text_builder text(m.detail);
  // others_at_position counts only the matches after the first one, so one is added to give the
  // total.
  text.append("the first of ").append_decimal(verdict.others_at_position + 1)
      .append(" <sat> elements at ");
  append_position(text, position_tenths);
  text.append(" is taken: \"").append(list.name()).append("\"");
  return m;
}

}  // namespace blindscan_export
