// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "satellite/satellite_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace blindscan {
namespace {

// `words` is taken by value and argv points into that copy, so a refusal's word dangles once this
// returns; tests that call it read only `problem`. argc counts the program name inserted first,
// and the trailing null matches the argv layout getopt_long expects.
options_refusal parse(std::vector<std::string> words, satellite_options& options) {
  words.insert(words.begin(), "blindscan-satellite");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return parse_satellite_options(static_cast<int>(words.size()), argv.data(), options);
}

// As parse, with the words kept by the caller: a refusal points into them.
options_refusal parse_kept(std::vector<std::string>& words, satellite_options& options) {
  // The program name stays outside `words`; argc leaves out the trailing null, so it is
  // argv.size() - 1.
  std::vector<char*> argv = {const_cast<char*>("blindscan-satellite")};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return parse_satellite_options(static_cast<int>(argv.size() - 1), argv.data(), options);
}

std::vector<int32_t> frontends_of(const satellite_options& options) {
  // Only the first frontend_count entries are copied, so the unused tail of the fixed array never
  // takes part in a comparison.
  return {options.frontends, options.frontends + options.frontend_count};
}

TEST(SatelliteOptions, Defaults) {
  satellite_options options;
  // An empty command line changes nothing, so every field keeps the default written in
  // satellite_options.
  ASSERT_EQ(parse({}, options).problem, nullptr);
  EXPECT_EQ(options.adapter, 0);
  EXPECT_EQ(frontends_of(options), std::vector<int32_t>{0});
  EXPECT_EQ(options.lnb, lnb_kind::universal);
  EXPECT_TRUE(options.horizontal && options.vertical);
  EXPECT_TRUE(options.low_band && options.high_band);
  EXPECT_EQ(options.symbol_rate_low, 2);
  EXPECT_EQ(options.symbol_rate_high, 45);
  EXPECT_EQ(options.committed_port, 0);
  EXPECT_EQ(options.uncommitted_port, 0);
  EXPECT_EQ(options.burst, tone_burst::none);
  EXPECT_FALSE(options.quiet);
  EXPECT_FALSE(options.help);
}

TEST(SatelliteOptions, AcceptedValues) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    // Checks only the fields its case is about; the generic lambdas take satellite_options through
    // auto&.
    std::function<bool(const satellite_options&)> holds;
  };
  // "frontends mixed" shows that the list keeps the given order, 5, 0, 1, without sorting.
  // "sixteen frontends" is exactly kMaxFrontends, and "27-27" shows that low may equal high.
  const Case cases[] = {
      {"adapter", {"--adapter", "3"}, [](auto& o) { return o.adapter == 3; }},
      {"adapter with =", {"--adapter=255"}, [](auto& o) { return o.adapter == 255; }},
      {"frontends list", {"--frontends", "0,1,3"},
       [](auto& o) { return frontends_of(o) == std::vector<int32_t>{0, 1, 3}; }},
      {"frontends range", {"--frontends=0-3"},
       [](auto& o) { return frontends_of(o) == std::vector<int32_t>{0, 1, 2, 3}; }},
      {"frontends mixed", {"--frontends", "5,0-1"},
       [](auto& o) { return frontends_of(o) == std::vector<int32_t>{5, 0, 1}; }},
      {"sixteen frontends", {"--frontends", "0-15"},
       [](auto& o) { return o.frontend_count == 16; }},
      {"c-band", {"--lnb", "c-band"}, [](auto& o) { return o.lnb == lnb_kind::c_band; }},
      {"LNB name in upper case", {"--lnb", "UNIVERSAL"},
       [](auto& o) { return o.lnb == lnb_kind::universal; }},
      {"vertical only", {"--polarisations", "v"},
       [](auto& o) { return o.vertical && !o.horizontal; }},
      {"both polarisations reversed", {"--polarisations", "v,h"},
       [](auto& o) { return o.vertical && o.horizontal; }},
      {"high band only", {"--bands", "high"},
       [](auto& o) { return o.high_band && !o.low_band; }},
      {"symbol rates", {"--symbol-rates", "1-100"},
       [](auto& o) { return o.symbol_rate_low == 1 && o.symbol_rate_high == 100; }},
      {"one symbol rate", {"--symbol-rates", "27-27"},
       [](auto& o) { return o.symbol_rate_low == 27 && o.symbol_rate_high == 27; }},
      {"committed port", {"--diseqc", "4"}, [](auto& o) { return o.committed_port == 4; }},
      {"uncommitted port", {"--uncommitted", "16"},
       [](auto& o) { return o.uncommitted_port == 16; }},
      {"burst A", {"--toneburst", "A"}, [](auto& o) { return o.burst == tone_burst::a; }},
      {"burst b", {"--toneburst", "b"}, [](auto& o) { return o.burst == tone_burst::b; }},
      {"quiet", {"--quiet"}, [](auto& o) { return o.quiet; }},
      {"help", {"--help"}, [](auto& o) { return o.help; }},
  };
  for (const Case& c : cases) {
    // A fresh satellite_options for each case, so values from one case never carry into the next.
    satellite_options options;
    const options_refusal refusal = parse(c.words, options);
    EXPECT_EQ(refusal.problem, nullptr) << c.name << ": " << refusal.problem;
    EXPECT_TRUE(c.holds(options)) << c.name;
  }
}

TEST(SatelliteOptions, Refusals) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    const char* word;  // the argument the refusal quotes, null: none
  };
  // "adapter negative" reaches the number check because a required value is taken even when it
  // begins with '-'. "adapter empty" quotes the empty optarg of "--adapter=", and "frontends too
  // many" asks for seventeen. The two C-band cases show that the order of --lnb and --bands does
  // not matter, and they quote no word.
  const Case cases[] = {
      {"unknown option", {"--frequency", "3"}, "--frequency"},
      {"short option", {"-a", "1"}, "-a"},
      {"missing value", {"--adapter"}, "--adapter"},
      {"argument", {"950"}, "950"},
      {"argument after options", {"--quiet", "x"}, "x"},
      {"adapter not a number", {"--adapter", "one"}, "one"},
      {"adapter negative", {"--adapter", "-1"}, "-1"},
      {"adapter too big", {"--adapter", "256"}, "256"},
      {"adapter trailing", {"--adapter", "1x"}, "1x"},
      {"adapter empty", {"--adapter="}, ""},
      {"frontend twice", {"--frontends", "0,0"}, "0,0"},
      {"frontend in range twice", {"--frontends", "0-2,1"}, "0-2,1"},
      {"frontend range backwards", {"--frontends", "3-1"}, "3-1"},
      {"frontends empty item", {"--frontends", "0,,1"}, "0,,1"},
      {"frontends trailing comma", {"--frontends", "0,"}, "0,"},
      {"frontends too many", {"--frontends", "0-16"}, "0-16"},
      {"frontend too big", {"--frontends", "256"}, "256"},
      {"unknown LNB", {"--lnb", "ku"}, "ku"},
      {"unknown polarisation", {"--polarisations", "l"}, "l"},
      {"polarisation twice", {"--polarisations", "h,h"}, "h,h"},
      {"polarisations empty", {"--polarisations", ""}, ""},
      {"unknown band", {"--bands", "mid"}, "mid"},
      {"band twice", {"--bands", "low,low"}, "low,low"},
      {"bands with C band", {"--lnb", "c-band", "--bands", "low"}, nullptr},
      {"bands before C band", {"--bands", "low", "--lnb", "c-band"}, nullptr},
      {"symbol rates backwards", {"--symbol-rates", "45-2"}, "45-2"},
      {"symbol rate 0", {"--symbol-rates", "0-45"}, "0-45"},
      {"symbol rate too big", {"--symbol-rates", "2-101"}, "2-101"},
      {"symbol rates one number", {"--symbol-rates", "27"}, "27"},
      {"symbol rates decimals", {"--symbol-rates", "2.5-45"}, "2.5-45"},
      {"committed port 0", {"--diseqc", "0"}, "0"},
      {"committed port 5", {"--diseqc", "5"}, "5"},
      {"uncommitted port 17", {"--uncommitted", "17"}, "17"},
      {"burst C", {"--toneburst", "C"}, "C"},
  };
  for (const Case& c : cases) {
    satellite_options options;
    // A mutable copy kept for the whole iteration: argv points into it, and so does refusal.word
    // when it is compared.
    std::vector<std::string> words = c.words;
    const options_refusal refusal = parse_kept(words, options);
    // ASSERT ends the test at a case that was wrongly accepted, before refusal.word is read.
    ASSERT_NE(refusal.problem, nullptr) << c.name;
    if (c.word == nullptr) {
      EXPECT_EQ(refusal.word, nullptr) << c.name;
    } else {
      // Checked on its own so that a missing quote fails as such before any strings are compared.
      ASSERT_NE(refusal.word, nullptr) << c.name;
      EXPECT_STREQ(refusal.word, c.word) << c.name;
    }
  }
}

// The first call ends on a missing value, with getopt_long's position left past its words. The
// second reads its options only because each parse sets optind to 0 and begins again.
TEST(SatelliteOptions, ParsesAfreshEachTime) {
  satellite_options first;
  ASSERT_NE(parse({"--adapter"}, first).problem, nullptr);
  satellite_options second;
  ASSERT_EQ(parse({"--adapter", "2", "--quiet"}, second).problem, nullptr);
  EXPECT_EQ(second.adapter, 2);
  EXPECT_TRUE(second.quiet);
}

}  // namespace
}  // namespace blindscan
