// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The XML subset reader.
#include "export/xml_reader.h"

#include <cstdint>

namespace blindscan_export {

namespace {

// `text` from `at`, at most `length` bytes: substr without its exception,
// which the receiver binaries cannot link.
std::string_view slice(std::string_view text, size_t at,
                       size_t length = std::string_view::npos) {
  if (at > text.size()) at = text.size();
  if (length > text.size() - at) length = text.size() - at;
  return {text.data() + at, length};
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_start(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' ||
         u == ':' || u >= 0x80;
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The code point of the reference at the start of `text` (which begins with
// '&'), and its length; 0 for a reference that is not taken.
struct reference {
  uint32_t code = 0;
  size_t length = 0;
};

reference read_reference(std::string_view text) {
  // The longest reference, "&#x10FFFF;", ends within 12 bytes (npos too is
  // beyond).
  const size_t semicolon = text.find(';');
  if (semicolon > 12) return {};
  const std::string_view body = slice(text, 1, semicolon - 1);
  constexpr struct {
    const char* name;
    char character;
  } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'},
                   {"apos", '\''}};
  for (const auto& entity : kEntities) {
    if (body == entity.name) {
      return {static_cast<uint32_t>(entity.character), semicolon + 1};
    }
  }
  if (body.size() < 2 || body[0] != '#') return {};
  const bool hex = body[1] == 'x';
  const std::string_view digits = slice(body, hex ? 2 : 1);
  if (digits.empty()) return {};
  uint32_t code = 0;
  for (const char c : digits) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return {};
    }
    code = code * (hex ? 16u : 10u) + digit;
    if (code > 0x10ffff) return {};
  }
  const bool allowed = code == 0x9 || code == 0xa || code == 0xd ||
                       (code >= 0x20 && code <= 0xd7ff) ||
                       (code >= 0xe000 && code <= 0xfffd) || code >= 0x10000;
  if (!allowed) return {};
  return {code, semicolon + 1};
}

// Reading position and line.
class cursor {
 public:
  explicit cursor(std::string_view text) : text_(text) {}
  bool done() const { return at_ >= text_.size(); }
  char peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  bool starts(std::string_view prefix) const {
    return slice(text_, at_, prefix.size()) == prefix;
  }
  void skip(size_t count) {
    for (; count > 0 && at_ < text_.size(); --count) {
      if (text_[at_++] == '\n') ++line_;
    }
  }
  void skip_blanks() {
    while (!done() && is_blank(peek())) skip(1);
  }
  // Moves past the next `marker`; false when there is none.
  bool skip_past(std::string_view marker) {
    const size_t found = text_.find(marker, at_);
    if (found == std::string_view::npos) return false;
    skip(found + marker.size() - at_);
    return true;
  }
  std::string_view name() {
    const size_t first = at_;
    if (!is_name_start(peek())) return {};
    while (!done() && is_name_char(peek())) skip(1);
    return slice(text_, first, at_ - first);
  }
  size_t at() const { return at_; }
  std::string_view rest() const { return slice(text_, at_); }
  int line() const { return line_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
};

// An attribute value's text: no '<', only references that are taken.
bool acceptable_value(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '<') return false;
    if (value[i] == '&') {
      const reference r = read_reference(slice(value, i));
      if (r.length == 0) return false;
      i += r.length - 1;
    }
  }
  return true;
}

size_t utf8_length(uint32_t code) {
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

}  // namespace

xml_outcome read_xml(std::string_view text, xml_sink& sink) {
  cursor in(text);
  if (in.starts("\xef\xbb\xbf")) in.skip(3);
  std::string_view open[kMaxXmlDepth];
  size_t depth = 0;
  bool root_seen = false;
  const auto malformed = [&in](const char* problem) {
    return xml_outcome{xml_status::malformed, in.line(), problem};
  };
  while (!in.done()) {
    if (in.peek() != '<') {
      if (depth == 0 && !is_blank(in.peek())) {
        return malformed("text outside the root element");
      }
      in.skip(1);
      continue;
    }
    if (in.starts("<!--")) {
      if (!in.skip_past("-->")) return malformed("a comment without its end");
      continue;
    }
    if (in.starts("<?")) {
      if (!in.skip_past("?>")) {
        return malformed("a processing instruction without its end");
      }
      continue;
    }
    if (in.starts("<![CDATA[")) {
      if (depth == 0) return malformed("character data outside the root element");
      if (!in.skip_past("]]>")) return malformed("a CDATA section without its end");
      continue;
    }
    if (in.starts("<!DOCTYPE")) {
      if (root_seen || depth > 0) return malformed("a DOCTYPE after the root element");
      const size_t close = in.rest().find('>');
      const size_t subset = in.rest().find('[');
      if (subset != std::string_view::npos && subset < close) {
        return malformed("a DOCTYPE with an internal subset");
      }
      if (!in.skip_past(">")) return malformed("a DOCTYPE without its end");
      continue;
    }
    if (in.starts("</")) {
      const int line = in.line();
      in.skip(2);
      const std::string_view name = in.name();
      in.skip_blanks();
      if (name.empty() || in.peek() != '>') return malformed("a malformed end tag");
      if (depth == 0 || open[depth - 1] != name) {
        return malformed("an end tag that does not match the open element");
      }
      in.skip(1);
      --depth;
      if (!sink.end(name)) return {xml_status::stopped, line, ""};
      continue;
    }
    const int line = in.line();
    in.skip(1);
    const std::string_view name = in.name();
    if (name.empty()) return malformed("a '<' that starts no tag");
    if (depth == 0 && root_seen) return malformed("a second root element");
    xml_attribute attributes[kMaxXmlAttributes];
    size_t count = 0;
    for (;;) {
      const size_t before = in.at();
      in.skip_blanks();
      if (in.peek() == '>' || in.starts("/>")) break;
      if (in.at() == before) return malformed("a malformed tag");
      const std::string_view attribute = in.name();
      if (attribute.empty()) return malformed("a malformed attribute");
      in.skip_blanks();
      if (in.peek() != '=') return malformed("an attribute without '='");
      in.skip(1);
      in.skip_blanks();
      const char quote = in.peek();
      if (quote != '"' && quote != '\'') {
        return malformed("an attribute value without quotes");
      }
      in.skip(1);
      const size_t first = in.at();
      const char closing[] = {quote, '\0'};
      if (!in.skip_past(closing)) return malformed("an attribute value without its end");
      const std::string_view value = slice(text, first, in.at() - 1 - first);
      if (!acceptable_value(value)) {
        return malformed("an attribute value with '<' or an unknown reference");
      }
      for (size_t i = 0; i < count; ++i) {
        if (attributes[i].name == attribute) return malformed("a repeated attribute");
      }
      if (count == kMaxXmlAttributes) return malformed("too many attributes");
      attributes[count++] = {attribute, value};
    }
    const bool empty = in.peek() == '/';
    in.skip(empty ? 2 : 1);
    root_seen = true;
    if (!sink.start(line, name, attributes, count)) {
      return {xml_status::stopped, line, ""};
    }
    if (empty) {
      if (!sink.end(name)) return {xml_status::stopped, line, ""};
    } else {
      if (depth == kMaxXmlDepth) return malformed("elements nested too deep");
      open[depth++] = name;
    }
  }
  if (depth > 0) return malformed("an element without its end tag");
  if (!root_seen) return malformed("no element");
  return {};
}

size_t xml_character_length(const unsigned char* text) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0, lowest = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1fu, lowest = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0fu, lowest = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07u, lowest = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xc0u) != 0x80) return 0;
    code = code << 6 | (text[i] & 0x3fu);
  }
  if (code < lowest || code > 0x10ffff) return 0;
  if ((code >= 0xd800 && code <= 0xdfff) || code == 0xfffe || code == 0xffff) return 0;
  return length;
}

bool decode_xml_value(std::string_view value, char* out, size_t capacity) {
  size_t used = 0;
  bool room = capacity > 0;
  for (size_t i = 0; i < value.size();) {
    char encoded[4];
    const char* bytes = &value[i];
    size_t length = 1;
    if (value[i] == '&') {
      const reference r = read_reference(slice(value, i));
      if (r.length == 0) return false;
      i += r.length;
      uint32_t code = r.code;
      length = utf8_length(code);
      if (length == 1) {
        encoded[0] = static_cast<char>(code);
      } else {
        constexpr uint32_t kLead[] = {0, 0, 0xc0, 0xe0, 0xf0};
        for (size_t k = length - 1; k > 0; --k) {
          encoded[k] = static_cast<char>(0x80u | (code & 0x3fu));
          code >>= 6;
        }
        encoded[0] = static_cast<char>(kLead[length] | code);
      }
      bytes = encoded;
    } else {
      const auto lead = static_cast<unsigned char>(value[i]);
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
    if (!room || used + length >= capacity) {
      room = false;
      continue;
    }
    for (size_t k = 0; k < length; ++k) out[used++] = bytes[k];
  }
  if (capacity > 0) out[used] = '\0';
  return true;
}

}  // namespace blindscan_export
