// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blindscan_export {
namespace {

// Records tags as "LINE <name a='v' ...>" and "</name>".
class recorder : public xml_sink {
 public:
  explicit recorder(std::string stop_at = "") : stop_at_(std::move(stop_at)) {}
  bool start(int line, std::string_view name, const xml_attribute* attributes,
             size_t count) override {
    std::string tag = std::to_string(line);
    tag.append(" <").append(name);
    for (size_t i = 0; i < count; ++i) {
      tag.append(" ").append(attributes[i].name).append("='");
      tag.append(attributes[i].value).append("'");
    }
    seen.push_back(tag.append(">"));
    return name != stop_at_;
  }
  bool end(std::string_view name) override {
    seen.push_back(std::string("</").append(name).append(">"));
    return true;
  }
  std::vector<std::string> seen;

 private:
  std::string stop_at_;
};

TEST(XmlReader, HandsOnTagsWithAttributesAsWritten) {
  recorder r;
  const xml_outcome outcome = read_xml(
      "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE satellites>\n"
      "<!-- a comment with <tags> & such -->\n"
      "<satellites>\n"
      "\t<sat name=\"Astra 1KR/1L/1M/1N (19.2E)\" flags='1' position=\"192\">\n"
      "\t\t<transponder frequency = \"10729000\" symbol_rate=\"22000000\"/>\n"
      "\t\ttext <![CDATA[ <not a tag> ]]> more text &amp;\n"
      "\t</sat >\n"
      "<sat name=\"A &amp; B &#8211; &#x41;\" position=\"-50\"></sat>"
      "</satellites>\n<!-- after -->\n",
      r);
  EXPECT_EQ(outcome.status, xml_status::read) << outcome.problem;
  EXPECT_EQ(r.seen,
            (std::vector<std::string>{
                "4 <satellites>",
                "5 <sat name='Astra 1KR/1L/1M/1N (19.2E)' flags='1' position='192'>",
                "6 <transponder frequency='10729000' symbol_rate='22000000'>",
                "</transponder>", "</sat>",
                "9 <sat name='A &amp; B &#8211; &#x41;' position='-50'>", "</sat>",
                "</satellites>"}));
}

TEST(XmlReader, MalformedTextIsRefusedAtItsLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  std::string nested;
  for (int i = 0; i < 33; ++i) nested += "<a>";
  for (int i = 0; i < 33; ++i) nested += "</a>";
  std::string many = "<a";
  for (int i = 0; i < 17; ++i) many += " x" + std::to_string(i) + "='1'";
  many += "/>";
  const Case cases[] = {
      {"empty", "", 1},
      {"only a comment", "<!-- nothing -->", 1},
      {"text before the root", "satellites", 1},
      {"unclosed element", "<satellites>\n<sat>\n</sat>\n", 4},
      {"mismatched end tag", "<a>\n<b></a>", 2},
      {"end tag without start", "</a>", 1},
      {"second root", "<a/><b/>", 1},
      {"unterminated comment", "<a>\n<!-- no end", 2},
      {"unterminated declaration", "<?xml version='1.0'", 1},
      {"doctype with an internal subset", "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", 1},
      {"doctype after the root", "<a/><!DOCTYPE a>", 1},
      {"attribute without quotes", "<a b=1/>", 1},
      {"attribute without value", "<a b/>", 1},
      {"attribute value without end", "<a b='1/>", 1},
      {"'<' in an attribute value", "<a b='<'/>", 1},
      {"unknown entity", "<a b='&nbsp;'/>", 1},
      {"bare ampersand", "<a b='AT&T'/>", 1},
      {"reference to NUL", "<a b='&#0;'/>", 1},
      {"reference to a surrogate", "<a b='&#xD800;'/>", 1},
      {"reference beyond Unicode", "<a b='&#x110000;'/>", 1},
      {"reference without digits", "<a b='&#;'/>", 1},
      {"repeated attribute", "<a b='1' b='2'/>", 1},
      {"attributes run together", "<a b='1'c='2'/>", 1},
      {"'<' that starts nothing", "<a>< b</a>", 1},
      {"a tag cut off", "<a\n", 2},
      {"too many attributes", many, 1},
      {"nested too deep", nested, 1},
      {"CDATA outside the root", "<![CDATA[x]]><a/>", 1},
  };
  for (const Case& c : cases) {
    recorder r;
    const xml_outcome outcome = read_xml(c.text, r);
    EXPECT_EQ(outcome.status, xml_status::malformed) << c.name;
    EXPECT_EQ(outcome.line, c.line) << c.name;
    EXPECT_STRNE(outcome.problem, "") << c.name;
  }
}

TEST(XmlReader, ASinkStopsTheReading) {
  recorder r("sat");
  const xml_outcome outcome = read_xml("<s>\n\n<sat/><sat/></s>", r);
  EXPECT_EQ(outcome.status, xml_status::stopped);
  EXPECT_EQ(outcome.line, 3);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"1 <s>", "3 <sat>"}));
}

TEST(XmlReader, DecodedValues) {
  struct Case {
    const char* name;
    const char* value;
    size_t capacity;
    bool accepted;
    const char* decoded;
  };
  const Case cases[] = {
      {"plain", "Astra 19.2E", 32, true, "Astra 19.2E"},
      {"the five entities", "&lt;&gt;&amp;&quot;&apos;", 32, true, "<>&\"'"},
      {"decimal and hex references", "&#84;&#xfc;rksat", 32, true, "T\xc3\xbcrksat"},
      {"a four-byte reference", "&#x1F6F0;", 32, true, "\xf0\x9f\x9b\xb0"},
      {"control characters as they are", "a&#10;b\tc", 32, true, "a\nb\tc"},
      {"cut at a character's start", "ab\xc3\xbc", 4, true, "ab"},
      {"a reference cut whole", "ab&#xfc;", 4, true, "ab"},
      {"exactly fits", "abc", 4, true, "abc"},
      {"unknown entity", "&nbsp;", 32, false, ""},
  };
  for (const Case& c : cases) {
    char out[32] = {};
    EXPECT_EQ(decode_xml_value(c.value, out, c.capacity), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_STREQ(out, c.decoded) << c.name;
    }
  }
}

}  // namespace
}  // namespace blindscan_export
