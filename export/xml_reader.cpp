// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The XML subset reader: one cursor that moves only forward, character by
// character, so reading takes time in proportion to the text.
#include "export/xml_reader.h"

#include <algorithm>
#include <cstdint>

namespace blindscan_export {

namespace {

// `text` from `at`, at most `length` bytes: substr without its exception,
// which the receiver binaries cannot link.
std::string_view slice(std::string_view text, size_t at,
                       size_t length = std::string_view::npos) {
  // Clamping both bounds lets callers look past the end without checking the size first:
  // slice("abc", 5) gives an empty view at the end, and slice("abc", 1, 9) gives "bc".
  if (at > text.size()) at = text.size();
  if (length > text.size() - at) length = text.size() - at;
  return {text.data() + at, length};
}

// Only these four bytes count as blanks between markup; no other whitespace does.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Lowers ASCII letters only, so bytes above 127 compare as they are, whatever the document's
// encoding.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A case-blind comparison, used for encoding names and for the reserved target "xml"; strings of
// different sizes never match.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Tab, LF, CR and everything from U+0020 on, except surrogates, U+FFFE and U+FFFF. Zero, the code
// of a failed decode, is never taken, so a failed decode also fails this test.
bool is_xml_char(uint32_t code) {
  return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
         (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

struct code_range {
  uint32_t first, last;
};

// A linear scan of a fixed table of at most twelve ranges, so the ranges need no order.
template <size_t N>
bool in_ranges(const code_range (&ranges)[N], uint32_t code) {
  return std::any_of(ranges, ranges + N,
                     [code](const code_range& r) { return code >= r.first && code <= r.last; });
}

// ASCII is decided directly, without the table. The start set leaves out digits, '-', '.' and
// U+00B7, so "<1a/>" and a name that opens with a middle dot are refused.
bool is_name_start(uint32_t code) {
  if (code < 0x80) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || code == '_' ||
           code == ':';
  }
  constexpr code_range kStart[] = {
      {0xc0, 0xd6},     {0xd8, 0xf6},     {0xf8, 0x2ff},    {0x370, 0x37d},
      {0x37f, 0x1fff},  {0x200c, 0x200d}, {0x2070, 0x218f}, {0x2c00, 0x2fef},
      {0x3001, 0xd7ff}, {0xf900, 0xfdcf}, {0xfdf0, 0xfffd}, {0x10000, 0xeffff}};
  return in_ranges(kStart, code);
}

// Every start character is also a name character; the extra ones are ASCII digits, '-' and '.',
// and above ASCII the three ranges in kMore.
bool is_name_char(uint32_t code) {
  if (code < 0x80) {
    return is_name_start(code) || (code >= '0' && code <= '9') || code == '-' || code == '.';
  }
  constexpr code_range kMore[] = {{0xb7, 0xb7}, {0x300, 0x36f}, {0x203f, 0x2040}};
  return is_name_start(code) || in_ranges(kMore, code);
}

// Called on single bytes at the cursor, so any byte above 127 fails and a public identifier stays
// within this ASCII set.
bool is_public_id_char(char c) {
  constexpr std::string_view kOthers = " \r\n-'()+,./:=?;!*#@$_%";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kOthers.find(c) != std::string_view::npos;
}

// A character's code point and the bytes it takes; no bytes for none.
struct character {
  uint32_t code = 0;
  // A length of zero is the "no character" value that every decoder here returns on failure.
  size_t length = 0;
};

// The UTF-8 sequence at the start of `text`: none for a malformed or
// overlong one, a surrogate or beyond U+10FFFF. Reads no byte past the
// first that does not continue the sequence.
character utf8_character(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  uint32_t code = 0, lowest = 0;
  // Leads 0xc0 and 0xc1 could only start overlong two-byte forms, so they are refused at once, and
  // leads from 0xf5 up would start values past U+10FFFF. Overlong three- and four-byte forms are
  // caught afterwards by `lowest`.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1fu, lowest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0fu, lowest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07u, lowest = 0x10000;
  } else {
    return {};
  }
  // Each continuation byte adds six bits. The size is tested before the byte is read, so a
  // sequence cut off at the end of the text reads nothing past it.
  for (size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {};
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0u) != 0x80) return {};
    code = code << 6 | (next & 0x3fu);
  }
  // Example: "\xe0\x80\x80" decodes to 0, below lowest 0x800, and is refused as overlong;
  // "\xed\xa0\x80" decodes to U+D800 and is refused as a surrogate.
  if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
  return {code, length};
}

// Writes up to four bytes into `out`, which must have room for them. The callers only pass code
// points up to U+10FFFF.
size_t encode_utf8(uint32_t code, char* out) {
  const size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  if (length == 1) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  constexpr uint32_t kLead[] = {0, 0, 0xc0, 0xe0, 0xf0};
  // Continuation bytes are filled from the last one back, six bits each, which leaves the lead's
  // bits in `code`. Example: for U+00E9, out[1] = 0x80|0x29 = 0xa9, code becomes 0x3, and out[0] =
  // 0xc0|0x3 = 0xc3.
  for (size_t k = length - 1; k > 0; --k) {
    out[k] = static_cast<char>(0x80u | (code & 0x3fu));
    code >>= 6;
  }
  out[0] = static_cast<char>(kLead[length] | code);
  return length;
}

// The reference at the start of `text` (which begins with '&'): one of the
// five predefined entities or a character reference to a character XML
// takes (any number of leading zeros); none otherwise.
character read_reference(std::string_view text) {
  // These are parallel arrays: kReplaced[k] is what kEntities[k] stands for. The returned length
  // is the entity's full size, ';' included.
  constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  constexpr char kReplaced[] = "&<>\"'";
  for (size_t k = 0; k < 5; ++k) {
    if (slice(text, 0, kEntities[k].size()) == kEntities[k]) {
      return {static_cast<uint32_t>(kReplaced[k]), kEntities[k].size()};
    }
  }
  // Only a lowercase 'x' marks hex, so "&#X41;" finds 'X' where a digit should be, reads no digits
  // and is refused.
  if (slice(text, 1, 1) != "#") return {};
  const bool hex = slice(text, 2, 1) == "x";
  const size_t first = hex ? 3 : 2;
  size_t i = first;
  uint32_t code = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    code = code * (hex ? 16u : 10u) + digit;
    // This is checked after every digit. Before each step the value is at most 0x10ffff, so
    // multiplying by 16 and adding 15 stays well inside 32 bits, and no number of digits can wrap
    // it. Leading zeros keep the value at 0.
    if (code > 0x10ffff) return {};
  }
  // Example: "&#x41;" has first at 3 and stops with i at 5 on ';', so it returns code 0x41 and
  // length 6. "&#;" stops with i equal to first and is refused; "&#0;" and "&#xD800;" fail
  // is_xml_char.
  if (i == first || slice(text, i, 1) != ";" || !is_xml_char(code)) return {};
  return {code, i + 1};
}

// The encodings a declaration may name, as IANA registers their names
// (those XML's encoding names can spell), compared without case.
struct encoding_name {
  const char* name;
  xml_encoding encoding;
  bool ascii;
};
// Names are matched with same_letters, so "LATIN1" and "latin1" both match. The US-ASCII names map
// to UTF-8 decoding with `ascii` set: ASCII bytes read the same in UTF-8, and only bytes above 127
// must be refused.
constexpr encoding_name kEncodings[] = {
    {"UTF-8", xml_encoding::utf8, false},
    {"csUTF8", xml_encoding::utf8, false},
    {"ISO-8859-1", xml_encoding::iso_8859_1, false},
    {"ISO_8859-1", xml_encoding::iso_8859_1, false},
    {"iso-ir-100", xml_encoding::iso_8859_1, false},
    {"latin1", xml_encoding::iso_8859_1, false},
    {"l1", xml_encoding::iso_8859_1, false},
    {"IBM819", xml_encoding::iso_8859_1, false},
    {"CP819", xml_encoding::iso_8859_1, false},
    {"csISOLatin1", xml_encoding::iso_8859_1, false},
    {"US-ASCII", xml_encoding::utf8, true},
    {"iso-ir-6", xml_encoding::utf8, true},
    {"ANSI_X3.4-1968", xml_encoding::utf8, true},
    {"ANSI_X3.4-1986", xml_encoding::utf8, true},
    {"ISO646-US", xml_encoding::utf8, true},
    {"us", xml_encoding::utf8, true},
    {"IBM367", xml_encoding::utf8, true},
    {"cp367", xml_encoding::utf8, true},
    {"csASCII", xml_encoding::utf8, true},
};

// Each read_xml call uses one reader, and its cursor at_ only moves forward. open_ holds views
// into the text, one for each open element. attributes_ is refilled for each start tag. fail and
// stop record outcome_ and return false, so each parsing method can end with their result.
class reader {
 public:
  reader(std::string_view text, xml_sink& sink) : text_(text), sink_(sink) {}

  xml_outcome read() {
    const byte_order_mark mark = byte_order_mark_of(text_);
    // The UTF-16 mark is refused before anything else, with line_ still at 1.
    if (mark == byte_order_mark::utf16) {
      fail("UTF-16 (its byte-order mark), which is not read: only UTF-8, "
           "ISO-8859-1 and US-ASCII are");
      return outcome_;
    }
    if (mark == byte_order_mark::utf8) at_ = 3;
    // The byte after "<?xml" must be a blank or '?'. Because of this, "<?xml-stylesheet ...?>" is
    // not taken for a declaration and goes through step as a processing instruction.
    if (starts("<?xml") && (is_blank(peek(5)) || peek(5) == '?')) {
      if (!declaration()) return outcome_;
      // This can only be checked after the declaration is read, since the encoding it names is not
      // known before then.
      if (mark == byte_order_mark::utf8 && (encoding_ != xml_encoding::utf8 || ascii_)) {
        fail("a UTF-8 byte-order mark before the declaration of another encoding");
        return outcome_;
      }
    }
    while (!done()) {
      if (!step()) return outcome_;
    }
    // The second branch covers both the empty text and a text holding only comments.
    if (depth_ > 0) {
      fail("an element without its end tag");
    } else if (!root_seen_) {
      fail("no element");
    }
    return outcome_;
  }

 private:
  bool done() const { return at_ >= text_.size(); }
  // Gives NUL past the end, so callers can look ahead without bounds checks; done() tells this
  // apart from a real NUL in the text.
  char peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  // REQUIRES: `prefix` is not empty.
  bool starts(std::string_view prefix) const {
    // Comparing the first byte before slicing keeps the common mismatch cheap.
    return peek() == prefix[0] && slice(text_, at_, prefix.size()) == prefix;
  }

  // Moves `count` bytes on, counting CR LF, CR and LF as one line end each.
  void advance(size_t count) {
    for (; count > 0 && at_ < text_.size(); --count, ++at_) {
      const char c = text_[at_];
      // A CR always counts. An LF counts only when the byte before it is not a CR, so "\r\n" ends
      // one line. The at_ == 0 test keeps the look-back inside the text.
      if (c == '\r' || (c == '\n' && (at_ == 0 || text_[at_ - 1] != '\r'))) ++line_;
    }
  }

  // Whether there were any blanks.
  bool skip_blanks() {
    const size_t first = at_;
    while (!done() && is_blank(peek())) advance(1);
    return at_ > first;
  }

  bool fail(const char* problem) {
    // Records the line where the cursor stands when reading fails. For an unterminated construct,
    // that is the line where the text ends.
    outcome_ = {xml_status::malformed, line_, problem};
    return false;
  }
  bool stop(int line) {
    // Takes the line of the tag the sink refused, captured before that tag was read, and leaves
    // the problem empty.
    outcome_ = {xml_status::stopped, line, ""};
    return false;
  }

  // The character at the cursor in the document's encoding, if it is one
  // XML takes.
  character next() const {
    const auto byte = static_cast<unsigned char>(peek());
    character c{byte, 1};
    // In ISO-8859-1 each byte is its own code point, so the bytes 0x80 to 0xff all pass
    // is_xml_char. In UTF-8 a high byte starts a sequence, and under US-ASCII it is no character
    // at all.
    if (byte >= 0x80 && encoding_ == xml_encoding::utf8) {
      c = ascii_ ? character{} : utf8_character(slice(text_, at_));
    }
    if (done() || !is_xml_char(c.code)) return {};
    return c;
  }

  bool take_character() {
    const character c = next();
    if (c.length > 0) {
      advance(c.length);
      return true;
    }
    // The reasons are checked in this order: the end of the text, an ASCII control, a high byte
    // under US-ASCII, valid UTF-8 that is still refused, and otherwise bytes that are not UTF-8.
    const auto byte = static_cast<unsigned char>(peek());
    if (done()) return fail("a text cut off");
    if (byte < 0x80 || encoding_ == xml_encoding::iso_8859_1) {
      return fail("a control character or NUL, which XML does not take");
    }
    if (ascii_) return fail("a byte above 127 in a text declared US-ASCII");
    // utf8_character already refuses surrogates and codes past U+10FFFF, and every other
    // multi-byte code it returns is an XML character except these two.
    if (utf8_character(slice(text_, at_)).length > 0) {
      return fail("U+FFFE or U+FFFF, which XML does not take");
    }
    return fail("bytes that are not UTF-8");
  }

  // Reads a name (none if the cursor is at no name's start); false when it
  // ends at bytes that are no character.
  bool take_name(std::string_view& name) {
    const size_t first = at_;
    for (character c = next(); c.length > 0; c = next()) {
      // The first character is tested against the start set and the later ones against the wider
      // name set. The loop ends at the first character that is neither, or at bytes that are no
      // character.
      if (!(at_ > first ? is_name_char(c.code) : is_name_start(c.code))) break;
      advance(c.length);
    }
    name = slice(text_, first, at_ - first);
    // A name that ends at a non-name character is accepted, even when empty; the caller decides
    // what to do with it. If the name ends at undecodable bytes, take_character names them, so
    // "<a\xff/>" is refused as bytes that are not UTF-8 rather than as a malformed tag.
    return done() || next().length > 0 || take_character();
  }

  bool take_reference() {
    const character r = read_reference(slice(text_, at_));
    if (r.length > 0) {
      advance(r.length);
      return true;
    }
    // The message depends on the byte after '&': after "&#" the failure is a character reference,
    // and anything else is an unknown entity or a bare '&'.
    return fail(peek(1) == '#'
                    ? "a character reference that is malformed or to a character XML does not take"
                    : "a '&' that is not a reference to amp, lt, gt, quot or apos");
  }

  bool step() {
    // Outside the root, only blanks are allowed as text, one byte at a time. Inside it, text is
    // checked character by character and references are validated, but nothing is handed to the
    // sink.
    if (peek() != '<') {
      if (depth_ == 0) {
        if (!is_blank(peek())) return fail("text outside the root element");
        advance(1);
        return true;
      }
      if (peek() == '&') return take_reference();
      // This is checked before the character, because ']' alone is fine: "]] ]>" passes while
      // "x]]>y" is refused.
      if (starts("]]>")) return fail("']]>' in text");
      return take_character();
    }
    // Dispatches on the byte after '<'. Anything but '/', '?' and '!' is read as a start tag,
    // which refuses a '<' that starts no name.
    if (peek(1) == '/') return end_tag();
    if (peek(1) == '?') return processing_instruction();
    if (peek(1) != '!') return start_tag();
    if (starts("<!--")) return comment();
    if (starts("<![CDATA[")) {
      return depth_ > 0 ? cdata() : fail("character data outside the root element");
    }
    if (starts("<!DOCTYPE")) {
      if (root_seen_) return fail("a DOCTYPE after the root element's start");
      if (doctype_seen_) return fail("a second DOCTYPE");
      // The flag makes a second DOCTYPE fail as soon as it is reached, so no later text is read.
      doctype_seen_ = true;
      return doctype();
    }
    return fail("a '<!' that starts no comment, CDATA section or DOCTYPE");
  }

  // At "<?xml" and a blank or '?', at the very start:
  // version, then encoding and standalone if given, in this order.
  bool declaration() {
    // Moves past "<?xml". The blank that read() allowed is required here, so "<?xml?>" is refused.
    advance(5);
    if (!skip_blanks() || !starts("version")) {
      return fail("an XML declaration without its version");
    }
    advance(7);
    std::string_view value;
    if (!declared_value(value)) return false;
    // Accepts "1." followed by one or more digits: "1.0" and "1.1" pass, "1." is too short, and
    // "2.0" lacks the prefix.
    if (slice(value, 0, 2) != "1." || value.size() == 2 ||
        value.find_first_not_of("0123456789", 2) != std::string_view::npos) {
      return fail("an XML declaration of a version other than 1.x");
    }
    bool encoding_seen = false, standalone_seen = false;
    for (;;) {
      const bool blank = skip_blanks();
      if (starts("?>")) {
        advance(2);
        return true;
      }
      // Each pseudo-attribute needs a blank before it. encoding is taken once and only before
      // standalone, and standalone is taken once, so a repeated or reordered one falls to the last
      // branch.
      if (blank && !encoding_seen && !standalone_seen && starts("encoding")) {
        advance(8);
        if (!declared_value(value)) return false;
        if (!set_encoding(value)) return false;
        encoding_seen = true;
      } else if (blank && !standalone_seen && starts("standalone")) {
        advance(10);
        if (!declared_value(value)) return false;
        if (value != "yes" && value != "no") {
          return fail("an XML declaration's standalone neither yes nor no");
        }
        standalone_seen = true;
      } else {
        return fail("an XML declaration other than version, encoding and standalone, in this order");
      }
    }
  }

  // '=' and a quoted value of letters, digits, '.', '_' and '-', which is
  // all the declaration's values can hold.
  bool declared_value(std::string_view& value) {
    skip_blanks();
    if (peek() != '=') return fail("an XML declaration's name without '='");
    advance(1);
    skip_blanks();
    const char quote = peek();
    if (quote != '"' && quote != '\'') return fail("an XML declaration's value without quotes");
    advance(1);
    const size_t first = at_;
    // Stops at the first byte outside the set. If that byte is not the opening quote, the value is
    // malformed, which also catches mismatched quotes such as '1.0".
    for (char c = peek(); (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
         c = peek()) {
      advance(1);
    }
    value = slice(text_, first, at_ - first);
    if (peek() != quote) return fail("a malformed value in the XML declaration");
    advance(1);
    return true;
  }

  bool set_encoding(std::string_view name) {
    // The first byte must be an ASCII letter, which refuses "" and "8859-1" before the table is
    // searched.
    if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
      return fail("an encoding name that does not start with a letter");
    }
    for (const encoding_name& e : kEncodings) {
      if (same_letters(name, e.name)) {
        encoding_ = e.encoding;
        ascii_ = e.ascii;
        return true;
      }
    }
    return fail("an encoding other than UTF-8, ISO-8859-1 and US-ASCII, which is not read");
  }

  bool comment() {
    advance(4);
    // Since "--" may only appear as part of the closing "-->", the loop stops at the first "--"
    // and '>' must follow it. "<!---->" closes at once, while "<!-- a --->" stops at "--" followed
    // by '-' and is refused.
    while (!starts("--")) {
      if (done()) return fail("a comment without its end");
      if (!take_character()) return false;
    }
    if (peek(2) != '>') return fail("'--' inside a comment");
    advance(3);
    return true;
  }

  bool processing_instruction() {
    advance(2);
    std::string_view target;
    if (!take_name(target)) return false;
    if (target.empty()) return fail("a processing instruction without its target");
    // "xml" is reserved in any case. This also refuses a declaration that is not at the very
    // start, since read() only takes one there.
    if (same_letters(target, "xml")) {
      return fail("an XML declaration not at the very start, or a processing instruction named xml");
    }
    // A target alone may close right away, as in "<?p?>". Otherwise a blank must separate the
    // target from the content.
    if (!starts("?>") && !skip_blanks()) {
      return fail("a processing instruction's target without a blank after it");
    }
    while (!starts("?>")) {
      if (done()) return fail("a processing instruction without its end");
      if (!take_character()) return false;
    }
    advance(2);
    return true;
  }

  bool cdata() {
    // Moves past "<![CDATA["; the content is validated but not handed on.
    advance(9);
    while (!starts("]]>")) {
      if (done()) return fail("a CDATA section without its end");
      if (!take_character()) return false;
    }
    advance(3);
    return true;
  }

  // <!DOCTYPE name>, with SYSTEM "uri" or PUBLIC "id" "uri" after the name
  // if given.
  bool doctype() {
    advance(9);
    if (!skip_blanks()) return fail("a DOCTYPE without a blank before its name");
    std::string_view name;
    if (!take_name(name)) return false;
    if (name.empty()) return fail("a DOCTYPE without its name");
    // An external identifier is only looked for after a blank. A word that is neither SYSTEM nor
    // PUBLIC leaves the cursor on it, and the '>' test below refuses it.
    if (skip_blanks() && (starts("SYSTEM") || starts("PUBLIC"))) {
      const bool public_id = starts("PUBLIC");
      advance(6);
      if (!skip_blanks()) return fail("a DOCTYPE's external identifier without a blank");
      if (!literal(public_id)) return false;
      // A public identifier must always be followed by a system literal, and only the public one
      // is limited to the public-identifier characters.
      if (public_id) {
        if (!skip_blanks()) return fail("a DOCTYPE's public identifier without a blank after it");
        if (!literal(false)) return false;
      }
      skip_blanks();
    }
    if (peek() == '[') return fail("a DOCTYPE with an internal subset, which is not read");
    if (peek() != '>') return fail("a malformed DOCTYPE");
    advance(1);
    return true;
  }

  bool literal(bool public_id) {
    const char quote = peek();
    if (quote != '"' && quote != '\'') return fail("a DOCTYPE's identifier without quotes");
    advance(1);
    // Reads up to the same quote, so the other quote, '>' and '[' are all content. Each byte must
    // still be a character XML takes.
    while (peek() != quote) {
      if (done()) return fail("a DOCTYPE's identifier without its end");
      if (public_id && !is_public_id_char(peek())) {
        return fail("a character a public identifier does not take");
      }
      if (!take_character()) return false;
    }
    advance(1);
    return true;
  }

  bool end_tag() {
    // The line of the '<' is kept so that a sink refusing the end is reported there.
    const int line = line_;
    advance(2);
    std::string_view name;
    if (!take_name(name)) return false;
    skip_blanks();
    if (name.empty() || peek() != '>') return fail("a malformed end tag");
    // Blanks may come before '>', but attributes may not. The name is compared byte for byte with
    // the innermost open element.
    if (depth_ == 0 || open_[depth_ - 1] != name) {
      return fail("an end tag that does not match the open element");
    }
    advance(1);
    --depth_;
    return sink_.end(name) || stop(line);
  }

  bool start_tag() {
    const int line = line_;
    advance(1);
    std::string_view name;
    if (!take_name(name)) return false;
    if (name.empty()) return fail("a '<' that starts no tag");
    // A start tag at depth zero after the root is a second root. This is checked before any
    // attribute is read.
    if (depth_ == 0 && root_seen_) return fail("a second root element");
    size_t count = 0;
    for (;;) {
      const bool blank = skip_blanks();
      if (peek() == '>' || starts("/>")) break;
      if (done()) return fail("a tag without its end");
      // Attributes must be separated by a blank. If a character stands there the tag is malformed;
      // if the bytes are no character, take_character names the bytes instead.
      if (!blank) return next().length > 0 ? fail("a malformed tag") : take_character();
      xml_attribute attribute;
      if (!take_name(attribute.name)) return false;
      if (attribute.name.empty()) return fail("a malformed attribute");
      if (!attribute_value(attribute.value)) return false;
      for (size_t i = 0; i < count; ++i) {
        if (attributes_[i].name == attribute.name) return fail("a repeated attribute");
      }
      // The limit is tested before storing, so with a limit of 16 the 17th attribute is refused
      // and the array is never written past its end.
      if (count == kMaxXmlAttributes) return fail("too many attributes");
      attribute.encoding = encoding_;
      attributes_[count++] = attribute;
    }
    // After the loop, the cursor stands on '>' or on "/>".
    const bool empty = peek() == '/';
    advance(empty ? 2 : 1);
    root_seen_ = true;
    // The sink gets attributes_, which the next start tag overwrites. An empty element gets its
    // end at once and is never pushed onto open_.
    if (!sink_.start(line, name, attributes_, count)) return stop(line);
    if (empty) return sink_.end(name) || stop(line);
    if (depth_ == kMaxXmlDepth) return fail("elements nested too deep");
    open_[depth_++] = name;
    return true;
  }

  // '=' and a quoted value: no '<', only references that are taken.
  bool attribute_value(std::string_view& value) {
    skip_blanks();
    if (peek() != '=') return fail("an attribute without '='");
    advance(1);
    skip_blanks();
    const char quote = peek();
    if (quote != '"' && quote != '\'') return fail("an attribute value without quotes");
    advance(1);
    const size_t first = at_;
    while (peek() != quote) {
      if (done()) return fail("an attribute value without its end");
      if (peek() == '<') return fail("a '<' in an attribute value");
      if (!(peek() == '&' ? take_reference() : take_character())) return false;
    }
    // The value keeps its references as written: only their form is checked here, and
    // decode_xml_value replaces them.
    value = slice(text_, first, at_ - first);
    advance(1);
    return true;
  }

  std::string_view text_;
  xml_sink& sink_;
  // An offset into text_ that never goes back.
  size_t at_ = 0;
  int line_ = 1;
  xml_encoding encoding_ = xml_encoding::utf8;
  bool ascii_ = false;
  // Views into text_, one for each open element, with the innermost at depth_ - 1.
  std::string_view open_[kMaxXmlDepth];
  size_t depth_ = 0;
  xml_attribute attributes_[kMaxXmlAttributes];  // of the tag being read
  bool root_seen_ = false, doctype_seen_ = false;
  // Stays at read with an empty problem unless fail or stop changes it.
  xml_outcome outcome_;
};

}  // namespace

xml_outcome read_xml(std::string_view text, xml_sink& sink) {
  // Each call builds a fresh reader, so no state carries over from one document to the next.
  return reader(text, sink).read();
}

byte_order_mark byte_order_mark_of(std::string_view text) {
  // slice clamps, so a text of two bytes or fewer gives none rather than reading past its end.
  if (slice(text, 0, 3) == "\xef\xbb\xbf") return byte_order_mark::utf8;
  const std::string_view two = slice(text, 0, 2);
  if (two == "\xfe\xff" || two == "\xff\xfe") return byte_order_mark::utf16;
  return byte_order_mark::none;
}

size_t xml_character_length(const unsigned char* text) {
  // No byte past the NUL is read: it continues no sequence.
  const character c = utf8_character({reinterpret_cast<const char*>(text), 4});
  // U+FFFE and U+FFFF decode as UTF-8 but are not XML characters, so they give 0 here;
  // utf8_character already refuses the other cases.
  return c.code == 0xfffe || c.code == 0xffff ? 0 : c.length;
}

shown_character shown_character_at(const unsigned char* text) {
  // C0 controls and DEL are not shown and keep the default length 1, as does a byte where no
  // character starts.
  if (*text < 0x20 || *text == 0x7f) return {};
  const size_t length = xml_character_length(text);
  if (length == 0) return {};
  // Two-byte sequences with lead 0xc2 and a second byte below 0xa0 are U+0080 to U+009F. Example:
  // "\xc2\x9b" gives length 2 and is not shown, while "\xc3\xa9" is shown.
  const bool c1 = length == 2 && text[0] == 0xc2 && text[1] < 0xa0;
  return {length, !c1};
}

bool decode_xml_value(std::string_view value, char* out, size_t capacity,
                      xml_encoding encoding) {
  size_t used = 0;
  // Once room is false nothing more is written, but the scan goes on, so a malformed reference
  // later in the value still makes the call return false.
  bool room = capacity > 0;
  for (size_t i = 0; i < value.size();) {
    char encoded[4];
    const char* bytes = &value[i];
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(value[i]);
    // Each pass takes one unit: a reference, a Latin-1 byte turned into UTF-8, or one UTF-8
    // sequence copied as it is.
    if (lead == '&') {
      const character r = read_reference(slice(value, i));
      if (r.length == 0) return false;
      i += r.length;
      length = encode_utf8(r.code, encoded);
      bytes = encoded;
    } else if (lead >= 0x80 && encoding == xml_encoding::iso_8859_1) {
      ++i;
      // In ISO-8859-1 the byte value is the code point, so 0xff becomes U+00FF, written as
      // "\xc3\xbf".
      length = encode_utf8(lead, encoded);
      bytes = encoded;
    } else {
      // The length from the lead is trimmed to the continuation bytes actually present. Bytes
      // below 0xc0 are copied one at a time.
      if (lead >= 0xc0) {
        length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        size_t k = 1;
        while (k < length && i + k < value.size() &&
               (static_cast<unsigned char>(value[i + k]) & 0xc0u) == 0x80) {
          ++k;
        }
        length = k;
      }
      i += length;
    }
    // One byte is always kept for the NUL. Once a unit does not fit, no later unit is written even
    // if it is shorter, so the output ends at a character's start. Example: "ab\xc3\xbc" with
    // capacity 4 uses 2 bytes for "ab"; the ü needs 2 + 2 = 4, which is not below 4, so the output
    // is "ab".
    if (!room || used + length >= capacity) {
      room = false;
      continue;
    }
    for (size_t k = 0; k < length; ++k) out[used++] = bytes[k];
  }
  // used always stays below capacity, so the NUL lands inside the buffer. With zero capacity,
  // nothing is written.
  if (capacity > 0) out[used] = '\0';
  return true;
}

}  // namespace blindscan_export
