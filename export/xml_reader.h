// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading the XML of a receiver's satellites.xml without the heap, in one
// pass over the text: each tag is handed on as it is read. Whatever XML 1.0
// does not call well-formed is refused; of what it does, the reader takes a
// subset: a DOCTYPE without an internal subset (one with is refused, an
// external one is not read), so no entity but the five predefined ones;
// the encodings UTF-8 (also with its byte-order mark), ISO-8859-1 and
// US-ASCII (other declared encodings and UTF-16 are refused); at most
// kMaxXmlAttributes attributes on an element and kMaxXmlDepth elements
// nested. Names are checked as XML 1.0 (fifth edition) draws them, not as
// namespaces would; a version 1.x is read as 1.0.
#pragma once

#include <cstddef>
#include <string_view>

namespace blindscan_export {

// How the text of a document is encoded: UTF-8 (also for a document
// declared US-ASCII, whose text is UTF-8 too) or ISO-8859-1, as its XML
// declaration says.
enum class xml_encoding { utf8, iso_8859_1 };

struct xml_attribute {
  std::string_view name;
  std::string_view value;  // as written: references not yet replaced
  // Of name and value, which are bytes of the document; decode_xml_value
  // gives the value in UTF-8.
  xml_encoding encoding = xml_encoding::utf8;
};

// Takes what read_xml finds; each call returns false to stop the reading.
// Names too are bytes of the document (ASCII names read the same in every
// encoding read).
class xml_sink {
 public:
  // A start tag or an empty-element tag, which is followed by its end.
  virtual bool start(int line, std::string_view name,
                     const xml_attribute* attributes, size_t count) = 0;
  virtual bool end(std::string_view name) = 0;

 protected:
  ~xml_sink() = default;
};

inline constexpr size_t kMaxXmlAttributes = 16;
inline constexpr size_t kMaxXmlDepth = 32;

enum class xml_status { read, malformed, stopped };

struct xml_outcome {
  xml_status status = xml_status::read;
  int line = 0;           // where it was malformed or stopped
  const char* problem = "";  // why it was malformed
};

// Reads `text`. Lines are numbered from 1; CR LF, CR and LF each end one.
// Malformed: anything that is not well-formed or not in the subset, an
// element with more than kMaxXmlAttributes attributes or nested deeper than
// kMaxXmlDepth, and a text without an element.
xml_outcome read_xml(std::string_view text, xml_sink& sink);

enum class byte_order_mark { none, utf8, utf16 };

// The byte-order mark `text` starts with (UTF-16's in either byte order),
// which read_xml skips (UTF-8's) or refuses (UTF-16's).
byte_order_mark byte_order_mark_of(std::string_view text);

// The length of the UTF-8 character at `text` that XML 1.0 takes as a
// character, or 0: a malformed or overlong sequence, a surrogate, U+FFFE,
// U+FFFF, or beyond U+10FFFF.
// REQUIRES: `text` is NUL-terminated.
size_t xml_character_length(const unsigned char* text);

// The character at `text` as a message or a name shows it: `length` bytes
// (1 for a byte that starts no character), `shown` as they are, or else as
// one '?': what is no XML character, and the controls a terminal could take
// for a command (below 0x20, DEL, U+0080 to U+009F such as the 8-bit CSI).
// REQUIRES: `text` is NUL-terminated.
struct shown_character {
  size_t length = 1;
  bool shown = false;
};
shown_character shown_character_at(const unsigned char* text);

// Writes `value`, encoded as `encoding`, with its references replaced into
// `out` in UTF-8 (NUL-terminated). False for a reference read_xml would not
// take; a value that does not fit is cut at a character's start.
bool decode_xml_value(std::string_view value, char* out, size_t capacity,
                      xml_encoding encoding = xml_encoding::utf8);

}  // namespace blindscan_export
