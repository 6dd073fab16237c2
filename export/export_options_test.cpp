// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/export_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blindscan_export {
namespace {

// Puts a program name first, as in argv, because parse_export_options starts at index 1; args is
// taken by value so a case's list can be passed as it stands.
options_verdict parse(std::vector<const char*> args, export_options& options) {
  args.insert(args.begin(), "blindscan-export");
  return parse_export_options(static_cast<int>(args.size()), args.data(),
                              options);
}

TEST(ExportOptions, Accepted) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    output_format format;
    const char* sat_name;
    int32_t position;
    const char* file;
  };
  // "later options win" shows that a second --format overwrites the first; "an empty name" shows
  // that acceptable_name takes a zero-length name; after "--", even "--format" is the file.
  const Case cases[] = {
      {"nothing", {}, output_format::dvbv5, nullptr, 0, nullptr},
      {"file", {"scan.txt"}, output_format::dvbv5, nullptr, 0, "scan.txt"},
      {"standard input", {"-"}, output_format::dvbv5, nullptr, 0, "-"},
      {"xml",
       {"--format", "satellites-xml", "--position", "23.5E", "--name",
        "Astra 3B"},
       output_format::satellites_xml, "Astra 3B", 235, nullptr},
      {"with equals signs",
       {"--format=satellites-xml", "--position=-55.5", "--name=Intelsat 34",
        "in"},
       output_format::satellites_xml, "Intelsat 34", -555, "in"},
      {"later options win",
       {"--format", "satellites-xml", "--format", "dvbv5"},
       output_format::dvbv5, nullptr, 0, nullptr},
      {"a file after --", {"--", "--format"}, output_format::dvbv5, nullptr, 0,
       "--format"},
      {"an empty name", {"--name", ""}, output_format::dvbv5, "", 0, nullptr},
      {"svg, the position optional", {"--format=svg", "--name", "Astra"},
       output_format::svg, "Astra", 0, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh export_options for each case, since parsing only fills fields and would otherwise
    // carry values across cases.
    export_options options;
    const options_verdict verdict = parse(c.args, options);
    EXPECT_EQ(verdict.problem, options_problem::none) << c.name;
    EXPECT_EQ(options.format, c.format) << c.name;
    EXPECT_EQ(options.name ? std::string(options.name) : "(null)",
              c.sat_name ? std::string(c.sat_name) : "(null)")
        << c.name;
    // Tenths of a degree, east positive: "23.5E" is 235 and "-55.5" is -555.
    EXPECT_EQ(options.position_tenths, c.position) << c.name;
    EXPECT_EQ(options.file ? std::string(options.file) : "(null)",
              c.file ? std::string(c.file) : "(null)")
        << c.name;
  }
}

TEST(ExportOptions, Refused) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    options_problem problem;
    const char* word;
  };
  // "-f" counts as an option because a second character follows the '-', then matches none.
  // "--form" is unknown because take_option needs the whole key, so "dvbv5" is never read. Without
  // --format the format is dvbv5, so --known alone is known_unused. svg compares, so with svg a
  // --range without --known fails as range_unused instead.
  const Case cases[] = {
      {"unknown option", {"--verbose"}, options_problem::unknown_option,
       "--verbose"},
      {"short option", {"-f"}, options_problem::unknown_option, "-f"},
      {"prefix of an option", {"--form", "dvbv5"},
       options_problem::unknown_option, "--form"},
      {"value missing", {"--format"}, options_problem::missing_value,
       "--format"},
      {"unknown format", {"--format", "xml"}, options_problem::bad_format,
       "xml"},
      {"bad position", {"--position", "east"}, options_problem::bad_position,
       "east"},
      {"control character in the name", {"--name", "a\nb"},
       options_problem::bad_name, "a\nb"},
      {"two files", {"a", "b"}, options_problem::second_file, "b"},
      {"xml without a position", {"--format", "satellites-xml"},
       options_problem::position_needed, "--format satellites-xml"},
      {"changes without a known list", {"--format", "changes"},
       options_problem::known_needed, "--format changes"},
      {"a known list for a channel file", {"--known", "list.conf"},
       options_problem::known_unused, "--format dvbv5"},
      {"a known list for dvbv5", {"--known", "list.conf", "--format", "dvbv5"},
       options_problem::known_unused, "--format dvbv5"},
      {"a known list for satellites-xml",
       {"--format=satellites-xml", "--position", "1", "--known", "list.conf"},
       options_problem::known_unused, "--format satellites-xml"},
      {"a range without a known list", {"--format=svg", "--range", "1-2"},
       options_problem::range_unused, "--range"},
      {"a bad range", {"--format=changes", "--known=k", "--range", "12750-10700"},
       options_problem::bad_range, "12750-10700"},
      {"a range value missing", {"--range"}, options_problem::missing_value,
       "--range"},
      {"symbol rates without a known list", {"--format=svg", "--symbol-rates", "2-45"},
       options_problem::range_unused, "--symbol-rates"},
      {"bad symbol rates", {"--format=changes", "--known=k", "--symbol-rates=45-2"},
       options_problem::bad_symbol_rates, "45-2"},
      {"symbol rates missing", {"--symbol-rates"}, options_problem::missing_value,
       "--symbol-rates"},
  };
  for (const Case& c : cases) {
    export_options options;
    const options_verdict verdict = parse(c.args, options);
    EXPECT_EQ(verdict.problem, c.problem) << c.name;
    EXPECT_STREQ(verdict.word, c.word) << c.name;
    // Every refusal must have a message to put before its word.
    EXPECT_STRNE(describe(c.problem), "") << c.name;
  }
  export_options options;
  // 128 bytes is one more than the help's "shorter than 128 bytes" allows.
  const std::string long_name(128, 'n');
  EXPECT_EQ(parse({"--name", long_name.c_str()}, options).problem,
            options_problem::bad_name);
}

// A name goes into XML and SVG as it stands, so it must be UTF-8 text that
// XML 1.0 takes: xmllint and rsvg-convert refuse anything else.
TEST(ExportOptions, NameIsXmlCharactersInUtf8) {
  struct Case {
    const char* name;
    const char* value;
    bool accepted;
  };
  // Every refused case fails the UTF-8 or XML character check: truncated, overlong and surrogate
  // forms, U+FFFE and U+FFFF, anything past U+10FFFF, and the five-byte form.
  const Case cases[] = {
      {"ASCII", "Astra 3B", true},
      {"two-byte character", "T\xc3\xbcrksat", true},
      {"three-byte character", "\xe2\x82\xac", true},
      {"four-byte character", "\xf0\x9f\x9b\xb0", true},
      {"last character of Unicode", "\xf4\x8f\xbf\xbd", true},
      {"a byte that is never UTF-8", "Astra\xff", false},
      {"a lone lead byte at the end", "Astra\xc3", false},
      {"a lead byte before ASCII", "\xc3(", false},
      {"a lone continuation byte", "\x80", false},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong three bytes", "\xe0\x80\xaf", false},
      {"encoded surrogate", "\xed\xa0\x80", false},
      {"U+FFFE", "\xef\xbf\xbe", false},
      {"U+FFFF", "\xef\xbf\xbf", false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
      {"five-byte form", "\xf8\x88\x80\x80\x80", false},
      {"cut four-byte character", "\xf0\x9f\x9b", false},
  };
  for (const Case& c : cases) {
    export_options options;
    const options_verdict verdict = parse({"--name", c.value}, options);
    EXPECT_EQ(verdict.problem,
              c.accepted ? options_problem::none : options_problem::bad_name)
        << c.name;
  }
}

TEST(ExportOptions, HelpDescribesEveryOptionAndFormat) {
  const std::string help = kHelp;
  for (const char* word : {"--format dvbv5", "--format satellites-xml", "--format svg",
                           "--format changes", "--name TEXT", "--position DEGREES",
                           "--known FILE", "--range LOW-HIGH", "--symbol-rates LOW-HIGH",
                           "--help"}) {
    // Each option must begin a line of the help after its two-blank indent, so an option added to
    // the parser without help text fails here.
    EXPECT_NE(help.find(std::string("  ") + word), std::string::npos) << word;
  }
  size_t start = 0;
  // Every line of kHelp, the last included since it also ends in '\n', must fit in 79 columns.
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

TEST(ExportOptions, ComparingTakesAKnownListAndARange) {
  export_options options;
  // Every comparing option at once; "12750.5" shows a decimal reaching the kHz value 12750500.
  ASSERT_EQ(parse({"--format", "changes", "--known", "Astra-23.5E", "--range",
                   "10700-12750.5", "--position", "23.5E"},
                  options)
                .problem,
            options_problem::none);
  EXPECT_EQ(options.format, output_format::changes);
  EXPECT_STREQ(options.known, "Astra-23.5E");
  EXPECT_TRUE(options.has_range);
  EXPECT_EQ(options.range_low_khz, 10700000);
  EXPECT_EQ(options.range_high_khz, 12750500);
  export_options svg;
  EXPECT_EQ(parse({"--format=svg", "--known=satellites.xml"}, svg).problem,
            options_problem::none);
  // --known with svg needs no --range; has_range stays false, which the help takes to mean the
  // span found.
  EXPECT_FALSE(svg.has_range);
}

TEST(ExportOptions, RangeIsMhzLowBelowHigh) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t low_khz, high_khz;
  };
  // "2147482-2147483.647" is the highest range accepted, ending at INT32_MAX kHz. "1-99999999999"
  // fails in mid-number once the whole part passes 2147483. "-12750" and "+10-12" fail because a
  // number must begin with a digit. "10700 - 12750" fails because the blank after 10700 is not
  // '-'. "10.1234-12" fails on the fourth decimal.
  const Case cases[] = {
      {"10700-12750", true, 10700000, 12750000},
      {"3400.125-4200.5", true, 3400125, 4200500},
      {"0-1", true, 0, 1000},
      {"2147482-2147483.647", true, 2147482000, 2147483647},
      {"2147482-2147483.648", false, 0, 0},
      {"1-99999999999", false, 0, 0},
      {"12750-10700", false, 0, 0},
      {"11000-11000", false, 0, 0},
      {"10700", false, 0, 0},
      {"10700-", false, 0, 0},
      {"-12750", false, 0, 0},
      {"10700 - 12750", false, 0, 0},
      {"10700-12750x", false, 0, 0},
      {"10.-12", false, 0, 0},
      {"10.1234-12", false, 0, 0},
      {"+10-12", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t low = 0, high = 0;
    EXPECT_EQ(parse_range(c.text, low, high), c.accepted) << c.text;
    EXPECT_EQ(low, c.low_khz) << c.text;
    EXPECT_EQ(high, c.high_khz) << c.text;
  }
}

// The scan's own bounds, as the tool takes them, in MS/s; kS/s at most.
TEST(ExportOptions, SymbolRatesAreMegasymbolsLowBelowHigh) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t low_ksyms, high_ksyms;
  };
  // "0.185" gives 185 kS/s; "0.0001" fails on the fourth decimal; "2-45 " fails on the trailing
  // blank, which is not the end of the text.
  const Case cases[] = {
      {"2-45", true, 2000, 45000},
      {"1-45", true, 1000, 45000},
      {"0.185-67.5", true, 185, 67500},
      {"0-2147483.647", true, 0, 2147483647},
      {"0.0001-45", false, 0, 0},
      {"45-2", false, 0, 0},
      {"2-2", false, 0, 0},
      {"2", false, 0, 0},
      {"2-45 ", false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t low = 0, high = 0;
    EXPECT_EQ(parse_symbol_rates(c.text, low, high), c.accepted) << c.text;
    EXPECT_EQ(low, c.low_ksyms) << c.text;
    EXPECT_EQ(high, c.high_ksyms) << c.text;
  }
  export_options options;
  // Through the command line too, where --symbol-rates needs --known with a comparing format.
  ASSERT_EQ(parse({"--format", "changes", "--known", "list", "--symbol-rates", "1-45"},
                  options)
                .problem,
            options_problem::none);
  EXPECT_TRUE(options.has_symbol_rates);
  EXPECT_EQ(options.symbol_rate_low_ksyms, 1000);
  EXPECT_EQ(options.symbol_rate_high_ksyms, 45000);
}

TEST(ExportOptions, HelpNeedsNothingElse) {
  export_options options;
  // satellites-xml without --position would be refused, but --help skips that check.
  EXPECT_EQ(parse({"--format", "satellites-xml", "--help"}, options).problem,
            options_problem::none);
  EXPECT_TRUE(options.help);
}

}  // namespace
}  // namespace blindscan_export
