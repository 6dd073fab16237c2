// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading the XML of a receiver's satellites.xml without the heap: elements,
// attributes, comments, processing instructions such as the XML declaration,
// a DOCTYPE without an internal subset, character data, the five predefined
// entities and character references. Each tag is handed on as it is read.
#pragma once

#include <cstddef>
#include <string_view>

namespace blindscan_export {

struct xml_attribute {
  std::string_view name;
  std::string_view value;  // as written: references not yet replaced
};

// Takes what read_xml finds; each call returns false to stop the reading.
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

// Reads `text` (lines numbered from 1). Malformed: anything that is not
// well-formed within the subset, an element with more than kMaxXmlAttributes
// attributes or nested deeper than kMaxXmlDepth, and a text without an
// element.
xml_outcome read_xml(std::string_view text, xml_sink& sink);

// The length of the UTF-8 character at `text` that XML 1.0 takes as a
// character, or 0: a malformed or overlong sequence, a surrogate, U+FFFE,
// U+FFFF, or beyond U+10FFFF.
// REQUIRES: `text` is NUL-terminated.
size_t xml_character_length(const unsigned char* text);

// Writes `value` with its references replaced into `out` (NUL-terminated).
// False for a reference read_xml would not take; a value that does not fit
// is cut at a character's start.
bool decode_xml_value(std::string_view value, char* out, size_t capacity);

}  // namespace blindscan_export
