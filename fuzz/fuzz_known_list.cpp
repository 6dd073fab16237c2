// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Fuzzes the reading of known lists (satellites.xml and DVBv5 channel
// files) and the comparison with them. A list accepted holds transponders
// with a frequency and a symbol rate, a name that is XML text in UTF-8,
// and compared with itself 1 MHz off gives every line whole and, where
// report lines can say what it holds, nothing new, gone or changed and that
// offset. A text the XML reader accepts is checked again from scratch
// against XML's rules.
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "export/comparison.h"
#include "export/known_list.h"
#include "export/xml_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Lines as XML counts them: CR LF, CR and LF each end one.
int lines_of(std::string_view text) {
  int lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

// The XML declaration at the start of `text`, after a UTF-8 byte-order
// mark, or "".
std::string_view declaration_of(std::string_view text) {
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
  if (!text.starts_with("<?xml") || text.size() < 6 || !std::strchr(" \t\r\n", text[5])) {
    return "";
  }
  return text.substr(0, text.find("?>") + 2);
}

// XML's form of the declaration: version, then encoding and standalone if
// given.
bool is_xml_declaration(const std::string& declaration) {
  const std::string blank = "[ \\t\\r\\n]", eq = blank + "*=" + blank + "*";
  const std::string version = R"x(("1\.[0-9]+"|'1\.[0-9]+'))x";
  const std::string encoding = R"x(("[A-Za-z][-\w.]*"|'[A-Za-z][-\w.]*'))x";
  const std::string standalone = R"x(("(yes|no)"|'(yes|no)'))x";
  static const std::regex form(R"x(<\?xml)x" + blank + "+version" + eq + version + "(" + blank +
                               "+encoding" + eq + encoding + ")?(" + blank + "+standalone" + eq +
                               standalone + ")?" + blank + R"x(*\?>)x");
  return std::regex_match(declaration, form);
}

// The encoding a text declares, as iconv names it.
std::string declared_encoding(std::string_view text) {
  const std::string declaration(declaration_of(text));
  std::smatch name;
  if (!std::regex_search(declaration, name, std::regex(R"(encoding[ \t\r\n]*=[ \t\r\n]*["']([^"']*))"))) {
    return "UTF-8";
  }
  return strcasecmp(name[1].str().c_str(), "csUTF8") == 0 ? "UTF-8" : name[1].str();
}

// `text` decoded by iconv from `encoding`, which must take all of it.
std::u32string decoded(std::string_view text, const std::string& encoding) {
  const iconv_t converter = iconv_open(
      std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", encoding.c_str());
  check(converter != reinterpret_cast<iconv_t>(-1));
  std::u32string out(text.size(), U'\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* to = reinterpret_cast<char*>(out.data());
  size_t out_left = out.size() * sizeof(char32_t);
  const size_t converted = iconv(converter, &in, &in_left, &to, &out_left);
  iconv_close(converter);
  check(converted != static_cast<size_t>(-1) && in_left == 0);
  out.resize(out.size() - out_left / sizeof(char32_t));
  return out;
}

bool is_char(char32_t c) {
  return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) ||
         (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

bool is_blank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// XML 1.0's Name (fifth edition).
bool is_name(std::u32string_view name) {
  constexpr char32_t kStart[][2] = {
      {':', ':'},       {'A', 'Z'},       {'_', '_'},       {'a', 'z'},
      {0xc0, 0xd6},     {0xd8, 0xf6},     {0xf8, 0x2ff},    {0x370, 0x37d},
      {0x37f, 0x1fff},  {0x200c, 0x200d}, {0x2070, 0x218f}, {0x2c00, 0x2fef},
      {0x3001, 0xd7ff}, {0xf900, 0xfdcf}, {0xfdf0, 0xfffd}, {0x10000, 0xeffff}};
  constexpr char32_t kMore[][2] = {
      {'-', '-'}, {'.', '.'}, {'0', '9'}, {0xb7, 0xb7}, {0x300, 0x36f}, {0x203f, 0x2040}};
  const auto in = [](const auto& ranges, char32_t c) {
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const char32_t* r) { return c >= r[0] && c <= r[1]; });
  };
  for (size_t i = 0; i < name.size(); ++i) {
    if (!in(kStart, name[i]) && (i == 0 || !in(kMore, name[i]))) return false;
  }
  return !name.empty();
}

// The length of the reference `text` starts with ('&'): one of the five
// entities or a character reference to a character; 0 for none.
size_t reference_length(std::u32string_view text) {
  for (const std::u32string_view entity : {U"&amp;", U"&lt;", U"&gt;", U"&quot;", U"&apos;"}) {
    if (text.starts_with(entity)) return entity.size();
  }
  const size_t first = text.starts_with(U"&#x") ? 3 : text.starts_with(U"&#") ? 2 : 0;
  const size_t semicolon = text.find(U';');
  if (first == 0 || semicolon == std::u32string_view::npos || semicolon == first) return 0;
  const int base = first == 3 ? 16 : 10;
  uint64_t code = 0;
  for (const char32_t c : text.substr(first, semicolon - first)) {
    const char digits[] = "0123456789abcdefABCDEF";
    const char* digit = c < 0x80 ? std::strchr(digits, static_cast<char>(c)) : nullptr;
    if (c == 0 || digit == nullptr) return 0;
    const int value = digit - digits < 16 ? static_cast<int>(digit - digits) : static_cast<int>(digit - digits) - 6;
    if (value >= base) return 0;
    code = std::min<uint64_t>(code * static_cast<uint64_t>(base) + static_cast<uint64_t>(value), 0x110000);
  }
  return is_char(static_cast<char32_t>(code)) ? semicolon + 1 : 0;
}

size_t reference_length_of_one(std::u32string_view text) {
  const size_t length = reference_length(text);
  check(length > 0);
  return length;
}

// The length of the tag or DOCTYPE `markup` starts with, up to its '>'
// outside quotes. In a tag: names before and between the quoted values,
// one more than those, no '<', references only as XML takes them. In a
// DOCTYPE: no internal subset.
size_t markup_length(std::u32string_view markup, bool doctype) {
  char32_t quote = 0;
  std::u32string name;
  size_t names = 0, values = 0;
  for (size_t k = 1; k < markup.size(); ++k) {
    const char32_t c = markup[k];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else if (!doctype) {
        check(c != '<');
        if (c == '&') k += reference_length_of_one(markup.substr(k)) - 1;
      }
      continue;
    }
    const bool quoted = c == '"' || c == '\'';
    if (quoted || is_blank(c) || c == '=' || c == '/' || c == '>') {
      if (!name.empty()) check(doctype || is_name(name));
      names += name.empty() ? 0 : 1;
      name.clear();
    } else {
      check(c != '<' && (!doctype || c != '['));
      name += c;
    }
    if (quoted) quote = c, ++values;
    if (c == '>') {
      check(doctype || names == values + 1);
      return k + 1;
    }
  }
  check(false);
  return 0;
}

// A text read_xml took, decoded, read again as XML 1.0 draws it; the lines
// of its start tags.
std::vector<int> check_well_formed(std::u32string_view text) {
  if (text.starts_with(U"\ufeff")) text.remove_prefix(1);
  check(std::all_of(text.begin(), text.end(), is_char));
  std::vector<int> lines;
  size_t counted = 0;
  int line = 1;
  const auto line_at = [&](size_t at) {
    for (; counted < at; ++counted) {
      const char32_t c = text[counted];
      if (c == '\r' || (c == '\n' && (counted == 0 || text[counted - 1] != '\r'))) ++line;
    }
    return line;
  };
  int depth = 0, roots = 0, doctypes = 0;
  for (size_t i = 0; i < text.size();) {
    const std::u32string_view rest = text.substr(i);
    if (rest.starts_with(U"<!--")) {
      const size_t dashes = rest.find(U"--", 4);
      check(dashes != std::u32string_view::npos && rest.substr(dashes).starts_with(U"-->"));
      i += dashes + 3;
    } else if (rest.starts_with(U"<![CDATA[")) {
      const size_t end = rest.find(U"]]>");
      check(depth > 0 && end != std::u32string_view::npos);
      i += end + 3;
    } else if (rest.starts_with(U"<?")) {
      const size_t end = rest.find(U"?>");
      check(end != std::u32string_view::npos);
      const std::u32string_view target =
          rest.substr(2, std::find_if(rest.begin() + 2, rest.begin() + static_cast<long>(end), is_blank) -
                             rest.begin() - 2);
      std::u32string lower(target);
      for (char32_t& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + 32) : c;
      check(is_name(target) && (lower != U"xml" || (i == 0 && target == U"xml")));
      i += end + 2;
    } else if (rest.starts_with(U"<!DOCTYPE")) {
      check(depth == 0 && roots == 0 && ++doctypes == 1);
      i += markup_length(rest, true);
    } else if (rest[0] == '<') {
      const size_t length = markup_length(rest, false);
      if (rest[1] == '/') {
        check(depth-- > 0);
      } else {
        check(depth > 0 || ++roots == 1);
        depth += rest[length - 2] == '/' ? 0 : 1;
        lines.push_back(line_at(i));
      }
      i += length;
    } else {
      const std::u32string_view data = rest.substr(0, std::min(rest.find(U'<'), rest.size()));
      check(data.find(U"]]>") == std::u32string_view::npos);
      for (size_t k = 0; k < data.size(); ++k) {
        check(depth > 0 || is_blank(data[k]));
        if (data[k] == '&') k += reference_length_of_one(rest.substr(k)) - 1;
      }
      i += data.size();
    }
  }
  check(depth == 0 && roots == 1);
  return lines;
}

// What read_xml hands on: the lines of start tags, names that match,
// unique attribute names, values that decode to UTF-8.
struct tags : blindscan_export::xml_sink {
  explicit tags(int last) : last_line(last) {}
  bool start(int line, std::string_view name, const blindscan_export::xml_attribute* attributes,
             size_t count) override {
    check(line <= last_line && !name.empty());
    lines.push_back(line);
    roots += open.empty() ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
      for (size_t k = 0; k < i; ++k) check(attributes[i].name != attributes[k].name);
      char value[64];
      check(blindscan_export::decode_xml_value(attributes[i].value, value, sizeof value,
                                               attributes[i].encoding));
      decoded(value, "UTF-8");
    }
    open.emplace_back(name);
    return true;
  }
  bool end(std::string_view name) override {
    check(!open.empty() && open.back() == name);
    open.pop_back();
    return true;
  }
  int last_line;
  std::vector<int> lines;
  int roots = 0;
  std::vector<std::string> open;
};

struct lines : blindscan_export::text_sink {
  std::string text;
  size_t count = 0;
  bool put(const char* piece) override {
    const size_t length = std::strlen(piece);
    check(length > 0 && length <= blindscan_export::comparison::kMaxLineLength &&
          piece[length - 1] == '\n');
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
  tags seen(lines_of(text));
  const xml_outcome outcome = read_xml(text, seen);
  check(outcome.line >= 0 && outcome.line <= seen.last_line);
  if (outcome.status == xml_status::read) {
    check(seen.open.empty() && seen.roots == 1);
    const std::string declaration(declaration_of(text));
    check(declaration.empty() || is_xml_declaration(declaration));
    check(check_well_formed(decoded(text, declared_encoding(text))) == seen.lines);
  }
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
    // Report lines name QPSK and 8PSK alone.
    bool itself = true;
    for (size_t i = 0; i < list->count(); ++i) {
      const carrier& c = (*list)[i];
      check(c.frequency_khz > 0 && c.symbol_rate > 0);
      found_transponder t = transponder_of(c);
      t.frequency_khz = c.frequency_khz < INT32_MAX - 1000 ? c.frequency_khz + 1000 : c.frequency_khz;
      itself = itself && t.frequency_khz != c.frequency_khz &&
               (c.modulation == modulation_kind::unknown ||
                c.modulation == modulation_kind::qpsk || c.modulation == modulation_kind::psk8);
      compared->add(t);
    }
    compared->compare(*list, nullptr);
    const size_t added = compared->count(difference::added);
    const size_t changed = compared->count(difference::changed);
    const size_t gone = compared->count(difference::gone);
    check(added + changed <= compared->found_count());
    check(gone <= compared->known_in_range() && compared->known_in_range() <= list->count());
    if (itself) {
      check(added == 0 && changed == 0 && gone == 0);
      check(compared->known_in_range() == list->count());
      check(compared->offset_khz() == 1000 && compared->agreeing() == list->count());
    }
    lines out;
    check(compared->write_changes(list->name(), out));
    check(out.count == 1 + (compared->has_offset() ? 1u : 0u) + added + changed + gone);
  }
  return 0;
}
