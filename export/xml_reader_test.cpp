// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/xml_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace blindscan_export {
namespace {

using namespace std::string_literals;

// Records tags as "LINE <name a='v' ...>" and "</name>".
class recorder : public xml_sink {
 public:
  // read_xml never hands on an empty name, so the default empty stop_at never stops the reading.
  explicit recorder(std::string stop_at = "") : stop_at_(std::move(stop_at)) {}
  bool start(int line, std::string_view name, const xml_attribute* attributes,
             size_t count) override {
    // The line is the one passed to the sink, which is where the tag's '<' stands.
    std::string tag = std::to_string(line);
    tag.append(" <").append(name);
    for (size_t i = 0; i < count; ++i) {
      // Values are recorded raw, so references appear as written.
      tag.append(" ").append(attributes[i].name).append("='");
      tag.append(attributes[i].value).append("'");
    }
    seen.push_back(tag.append(">"));
    // Returning false here makes read_xml end as stopped, at this tag's line.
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
  // The blanks around '=' and before the '>' of "</sat >" leave no trace. The empty transponder
  // gets its end at once. Text, CDATA and the closing comment cause no calls, and the values keep
  // "&amp;" and the character references as written.
  EXPECT_EQ(r.seen,
            (std::vector<std::string>{
                "4 <satellites>",
                "5 <sat name='Astra 1KR/1L/1M/1N (19.2E)' flags='1' position='192'>",
                "6 <transponder frequency='10729000' symbol_rate='22000000'>",
                "</transponder>", "</sat>",
                "9 <sat name='A &amp; B &#8211; &#x41;' position='-50'>", "</sat>",
                "</satellites>"}));
}

// A text read_xml must refuse, at the line where it stops being XML.
struct refused_case {
  const char* name;
  std::string text;
  int line;
};

template <size_t N>
void expect_refused(const refused_case (&cases)[N]) {
  // Each case checks the status, the line and that some reason is given; the wording of the
  // message is not checked.
  for (const refused_case& c : cases) {
    recorder r;
    const xml_outcome outcome = read_xml(c.text, r);
    EXPECT_EQ(outcome.status, xml_status::malformed) << c.name;
    EXPECT_EQ(outcome.line, c.line) << c.name;
    EXPECT_STRNE(outcome.problem, "") << c.name;
  }
}

TEST(XmlReader, MalformedTextIsRefusedAtItsLine) {
  std::string nested;
  for (int i = 0; i < 33; ++i) nested += "<a>";
  for (int i = 0; i < 33; ++i) nested += "</a>";
  std::string many = "<a";
  // 17 attributes, one more than kMaxXmlAttributes.
  for (int i = 0; i < 17; ++i) many += " x" + std::to_string(i) + "='1'";
  many += "/>";
  const refused_case cases[] = {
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
  expect_refused(cases);
}

// Each is refused by xmllint too, at the same line, but for the last group:
// what XML 1.0 refuses and xmllint lets pass, and the encodings it reads
// and this reader does not.
TEST(XmlReader, RefusesWhatIsNotWellFormed) {
  const refused_case cases[] = {
      // Comments, processing instructions, CDATA.
      {"processing instruction without a target", "<a><?></a>", 1},
      {"comment opened only", "<a><!--></a>", 1},
      {"comment opened with a dash", "<a><!---></a>", 1},
      {"'--' in a comment", "<a>\n<!-- a -- b -->\n</a>", 2},
      {"comment ending in '--->'", "<a><!-- a ---></a>", 1},
      {"target without a blank after it", "<a><?p&x?></a>", 1},
      {"unterminated processing instruction", "<a>\n<?p x\n\n", 4},
      {"unterminated CDATA", "<a>\n<![CDATA[ x\n", 3},
      // References and text.
      {"undeclared entity in text", "<a>&bogus;</a>", 1},
      {"undeclared entity in a value", "<a b='&bogus;'/>", 1},
      {"bare ampersand in text", "<a>AT&T</a>", 1},
      {"']]>' in text", "<a>x]]>y</a>", 1},
      {"character reference with 'X'", "<a>&#X41;</a>", 1},
      {"character reference to a control", "<a>&#1;</a>", 1},
      {"character reference to U+FFFE", "<a>&#xFFFE;</a>", 1},
      {"reference after the root", "<a/>&amp;", 1},
      // Characters XML does not take.
      {"control character in text", "<a>\x01</a>", 1},
      {"NUL in text", "<a>\0</a>"s, 1},
      {"NUL in a value", "<a b='\0'/>"s, 1},
      {"escape in a value", "<a b='\x1b'/>", 1},
      {"control character in a comment", "<a><!-- \x08 --></a>", 1},
      {"control character in a processing instruction", "<a><?p \x01?></a>", 1},
      {"control character in CDATA", "<a><![CDATA[\x01]]></a>", 1},
      {"U+FFFE in text", "<a>\xef\xbf\xbe</a>", 1},
      // Bytes that are not UTF-8.
      {"Latin-1 in a value", "<a b='Sim\xf3n'/>", 1},
      {"invalid byte in an element name", "<a\xff/>", 1},
      {"Latin-1 in an element name", "<sat\xe9/>", 1},
      {"Latin-1 in an attribute name", "<a n\xe9='1'/>", 1},
      {"overlong sequence in text", "<a>\n\xc0\x80</a>", 2},
      {"invalid byte in a comment", "<a><!-- \xff --></a>", 1},
      {"invalid byte in a processing instruction", "<a><?p \xff?></a>", 1},
      {"surrogate in CDATA", "<a><![CDATA[\xed\xa0\x80]]></a>", 1},
      {"sequence cut at the end", "<a>\xe2\x82", 1},
      // DOCTYPE.
      {"two DOCTYPEs", "<!DOCTYPE a>\n<!DOCTYPE a>\n<a/>", 2},
      {"DOCTYPE inside the root", "<a><!DOCTYPE a></a>", 1},
      {"DOCTYPE with a word after its name", "<!DOCTYPE a junk><a/>", 1},
      {"DOCTYPE with an unquoted system literal", "<!DOCTYPE a SYSTEM x><a/>", 1},
      {"DOCTYPE with '{' in a public identifier", "<!DOCTYPE a PUBLIC '{' 'x'><a/>", 1},
      {"DOCTYPE with a public identifier alone", "<!DOCTYPE a PUBLIC 'x'><a/>", 1},
      {"DOCTYPE without its end", "<!DOCTYPE a SYSTEM 'x\n", 2},
      // The XML declaration.
      {"declaration after a blank line", "\n<?xml version='1.0'?><a/>", 2},
      {"declaration after a comment", "<!-- c --><?xml version='1.0'?><a/>", 1},
      {"declaration inside the root", "<a><?xml version='1.0'?></a>", 1},
      {"declaration in capitals", "<?XML version='1.0'?><a/>", 1},
      {"instruction named xMl", "<a><?xMl x?></a>", 1},
      {"empty declaration", "<?xml?><a/>", 1},
      {"declaration without its version", "<?xml encoding='UTF-8'?><a/>", 1},
      {"standalone before encoding", "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>", 1},
      {"version 2.0", "<?xml version='2.0'?><a/>", 1},
      {"standalone maybe", "<?xml version='1.0' standalone='maybe'?><a/>", 1},
      {"another pseudo-attribute", "<?xml version='1.0' lang='en'?><a/>", 1},
      {"no blank between pseudo-attributes", "<?xml version='1.0'encoding='UTF-8'?><a/>", 1},
      {"encoding starting with a digit", "<?xml version='1.0' encoding='8859-1'?><a/>", 1},
      {"empty encoding", "<?xml version='1.0' encoding=''?><a/>", 1},
      {"quotes that differ", "<?xml version='1.0\"?><a/>", 1},
      // Names, tags, the root.
      {"name starting with a middle dot", "<\xc2\xb7/>", 1},
      {"name starting with a digit", "<1a/>", 1},
      {"attribute name starting with '-'", "<a -b='1'/>", 1},
      {"attribute on an end tag", "<a></a b='1'>", 1},
      {"mismatched end tag on a later line", "<a>\n<b>\n</a></b>", 3},
      {"text after the root", "<a/>x", 1},
      // Refused by XML 1.0, passed by xmllint.
      {"DOCTYPE without a blank", "<!DOCTYPEa><a/>", 1},
      {"version 1.", "<?xml version='1.'?><a/>", 1},
      // Encodings not read, a byte the declared one does not hold.
      {"undeclared encoding", "<?xml version='1.0' encoding='KOI8-R'?><a/>", 1},
      {"UTF-16 declared", "<?xml version='1.0' encoding='UTF-16'?><a/>", 1},
      {"UTF-16 little-endian", "\xff\xfe<\0a\0/\0>\0"s, 1},
      {"UTF-16 big-endian", "\xfe\xff\0<\0a\0/\0>"s, 1},
      {"byte above 127 in US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><a b='Sim\xf3n'/>", 1},
      {"UTF-8 mark before ISO-8859-1", "\xef\xbb\xbf<?xml version='1.0' encoding='ISO-8859-1'?><a/>", 1},
  };
  expect_refused(cases);
}

// "<!-->x-->" is a comment holding ">x", since only "--" ends the search. "<?xml-stylesheet" is
// not a declaration because '-' follows "<?xml". Under latin1, the byte 0xe9 is a name start.
TEST(XmlReader, TakesWhatXmlCallsWellFormed) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty comment", "<a><!----></a>"},
      {"comment starting with '>'", "<a><!-->x--></a>"},
      {"single dashes in a comment", "<a><!-- a - b -c- --></a>"},
      {"instruction whose target starts with xml", "<?xml-stylesheet href='a.xsl'?><a/>"},
      {"instruction with a target alone", "<a><?p?></a>"},
      {"instruction holding '?'", "<a><?p a?b ?></a>"},
      {"system literal with '>' and '['", "<!DOCTYPE a SYSTEM \"a>[b]\"><a/>"},
      {"public identifier", "<!DOCTYPE a PUBLIC \"-//x//EN\" 'y'>\n<a/>"},
      {"DOCTYPE between comments", "<!-- c --><!DOCTYPE a >\n<!-- c -->\n<a/>"},
      {"names beyond ASCII", "<\xc3\xa9l\xc2\xb7\xcc\x81 \xc3\x9f='1'/>"},
      {"name characters", "<_:a-b.c9/>"},
      {"name beyond the first plane", "<\xf0\x90\x80\x80/>"},
      {"references with leading zeros", "<a b='&#x00000000000041;&#00065;'>&#x10FFFF;</a>"},
      {"version 1.1", "<?xml version=\"1.1\"?><a/>"},
      {"whole declaration with blanks", "<?xml version = '1.0' encoding = 'utf-8' standalone = 'no' ?><a/>"},
      {"UTF-8 mark and declaration", "\xef\xbb\xbf<?xml version='1.0' encoding='UTF-8'?>\n<a/>"},
      {"UTF-8 mark alone", "\xef\xbb\xbf<a/>"},
      {"brackets in text", "<a>]] ]> ] ]]&gt; > </a>"},
      {"'>' and quotes in values", "<a b='>' c='\"' d=\"'\"/>"},
      {"markup in CDATA", "<a><![CDATA[<!-- ]] ]>]]></a>"},
      {"DEL and C1 controls", "<a>\x7f\xc2\x80</a>"},
      {"blanks in a value", "<a b='\t\r\n'/>"},
      {"blanks in tags", "<a b \n= \n'1'\n></a \n>"},
      {"Latin-1 text", "<?xml version='1.0' encoding='latin1'?><\xe9 b='\xff'>\x80</\xe9>"},
  };
  for (const auto& c : cases) {
    recorder r;
    const xml_outcome outcome = read_xml(c.text, r);
    // Only the status is checked here; what reaches the sink is not.
    EXPECT_EQ(outcome.status, xml_status::read) << c.name << ": " << outcome.problem;
  }
}

// A satellites.xml of DOCTYPEs, each once took a search of the rest of the
// text.
TEST(XmlReader, RepeatedDoctypesAreRefusedAtTheSecond) {
  std::string text;
  while (text.size() < (size_t{1} << 20)) text += "<!DOCTYPE satellites>\n";
  text += "<satellites><sat name='x' position='192'/></satellites>\n";
  recorder r;
  const xml_outcome outcome = read_xml(text, r);
  EXPECT_EQ(outcome.status, xml_status::malformed);
  EXPECT_EQ(outcome.line, 2);
  EXPECT_STREQ(outcome.problem, "a second DOCTYPE");
  EXPECT_TRUE(r.seen.empty());
}

TEST(XmlReader, LinesEndAtCrLfCrAndLf) {
  const struct {
    const char* name;
    const char* end;
  } cases[] = {{"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}};
  for (const auto& c : cases) {
    // Runs once with each kind of line end in place of n.
    const std::string n = c.end;
    recorder r;
    // Line ends in text, in a comment, a value and between attributes.
    const xml_outcome outcome = read_xml(
        "<a>" + n + "<!-- " + n + " -->" + n + "<b c='" + n + "'" + n + "d='1'/>" + n +
            "<e>" + n + n + "</a>",
        r);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"1 <a>", "4 <b c='" + n + "' d='1'>",
                                                "</b>", "7 <e>"}))
        << c.name;
    EXPECT_EQ(outcome.status, xml_status::malformed) << c.name;
    EXPECT_EQ(outcome.line, 9) << c.name;
  }
  recorder r;
  EXPECT_EQ(read_xml("<a>\r\r\n\n\r<b/>\n\r</a>", r).status, xml_status::read);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"1 <a>", "5 <b>", "</b>", "</a>"}));
}

// Records each tag's name value as decode_xml_value gives it.
class names : public xml_sink {
 public:
  bool start(int, std::string_view, const xml_attribute* attributes,
             size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      char out[64];
      // Each name value is decoded into a 64-byte buffer in the attribute's own encoding. A value
      // that fails to decode is left out.
      if (attributes[i].name == "name" &&
          decode_xml_value(attributes[i].value, out, sizeof out, attributes[i].encoding)) {
        seen.emplace_back(out);
      }
    }
    return true;
  }
  bool end(std::string_view) override { return true; }
  std::vector<std::string> seen;
};

TEST(XmlReader, ValuesAreDecodedAsTheDeclarationSays) {
  // The Latin-1 bytes 0xf3 and 0xed and the reference to 233 all become two-byte UTF-8 in
  // `decoded`.
  const std::string latin1 = "name='Sim\xf3n Bol\xedvar &#233;'/>";
  const std::string utf8 = "name='Sim\xc3\xb3n Bol\xc3\xadvar &#233;'/>";
  const std::string decoded = "Sim\xc3\xb3n Bol\xc3\xadvar \xc3\xa9";
  const struct {
    const char* name;
    std::string text;
    const char* element;  // for ISO-8859-1, where it holds 'é'
    std::string expected;
  } cases[] = {
      {"no declaration", "<sat " + utf8, "sat", decoded},
      {"UTF-8", "<?xml version='1.0' encoding='UTF-8'?><sat " + utf8, "sat", decoded},
      {"utf-8 and a mark", "\xef\xbb\xbf<?xml version='1.0' encoding='utf-8'?><sat " + utf8,
       "sat", decoded},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><s\xe9 " + latin1, "s\xe9",
       decoded},
      {"iso-8859-1", "<?xml version='1.0' encoding='iso-8859-1'?><sat " + latin1, "sat", decoded},
      {"ISO_8859-1", "<?xml version='1.0' encoding='ISO_8859-1'?><sat " + latin1, "sat", decoded},
      {"latin1", "<?xml version='1.0' encoding='latin1'?><sat " + latin1, "sat", decoded},
      {"LATIN1", "<?xml version='1.0' encoding='LATIN1'?><sat " + latin1, "sat", decoded},
      {"l1", "<?xml version='1.0' encoding=\"l1\"?><sat " + latin1, "sat", decoded},
      {"US-ASCII", "<?xml version='1.0' encoding='US-ASCII'?><sat name='Bol&#237;var'/>", "sat",
       "Bol\xc3\xadvar"},
      {"high bytes of ISO-8859-1", "<?xml version='1.0' encoding='latin1'?><a name='\x80\xa0\xff'/>",
       "a", "\xc2\x80\xc2\xa0\xc3\xbf"},
  };
  // Each case is read twice: once to decode the name value, and once to check that the element
  // name reaches the sink as the document's raw bytes.
  for (const auto& c : cases) {
    names sink;
    const xml_outcome outcome = read_xml(c.text, sink);
    EXPECT_EQ(outcome.status, xml_status::read) << c.name << ": " << outcome.problem;
    EXPECT_EQ(sink.seen, std::vector<std::string>{c.expected}) << c.name;
    recorder r;
    read_xml(c.text, r);
    // Compares "1 <" plus the element name's bytes against the start of the first recorded tag.
    EXPECT_EQ(r.seen.at(0).substr(0, 3 + std::strlen(c.element)), "1 <"s + c.element) << c.name;
  }
}

TEST(XmlReader, ByteOrderMarks) {
  const struct {
    std::string text;
    byte_order_mark mark;
  } cases[] = {
      {"\xef\xbb\xbf<a/>", byte_order_mark::utf8},
      {"\xff\xfe<\0"s, byte_order_mark::utf16},
      {"\xfe\xff\0<"s, byte_order_mark::utf16},
      {"<a/>", byte_order_mark::none},
      {"\xef\xbb", byte_order_mark::none},
      {"", byte_order_mark::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byte_order_mark_of(c.text), c.mark) << c.text;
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
  // "exactly fits" needs three bytes plus the NUL, which is 4. The reference to U+00FC decodes to
  // two bytes that, after "ab", would leave no room for the NUL, so it is dropped whole.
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
      {"leading zeros", "&#x00000000000041;&#0000000000066;", 32, true, "AB"},
      {"a reference without its ';'", "&#65", 32, false, ""},
  };
  for (const Case& c : cases) {
    char out[32] = {};
    // The default encoding is UTF-8. The output is checked only when the value is accepted,
    // because a refused value returns before the NUL is written.
    EXPECT_EQ(decode_xml_value(c.value, out, c.capacity), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_STREQ(out, c.decoded) << c.name;
    }
  }
}

}  // namespace
}  // namespace blindscan_export
