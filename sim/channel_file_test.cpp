// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "sim/channel_file.h"

#include <gtest/gtest.h>

namespace blindscan_sim {
namespace {

constexpr char kTwoBlocks[] =
    "# Intelsat 34 @ 55.5W C-BAND\n"
    "\n"
    "[CHANNEL]\n"
    "\tDELIVERY_SYSTEM = DVBS2\n"
    "\tFREQUENCY = 3725000\n"
    "\tPOLARIZATION = HORIZONTAL\n"
    "\tSYMBOL_RATE = 2500000\n"
    "\tINNER_FEC = 3/4\n"
    "\tMODULATION = PSK/8\n"
    "\tINVERSION = AUTO\n"
    "\tROLLOFF = 20\n"
    "\tPILOT = ON\n"
    "\tSTREAM_ID = 3\n"
    "\tPLS_MODE = 0   # not used\n"
    "[Another name]\r\n"
    "FREQUENCY=11362000\r\n"
    "SYMBOL_RATE   =22000000\r\n";

TEST(ChannelFile, ReadsBlocksWithTheValuesItUses) {
  scenario_error error;
  const auto channels = parse_channel_file(kTwoBlocks, error);
  ASSERT_TRUE(channels.has_value()) << error.line << ": " << error.message;
  ASSERT_EQ(channels->size(), 2u);
  const channel& c = (*channels)[0];
  // A channel's line is the 1-based line of its [NAME] header, not of its first key.
  EXPECT_EQ(c.line, 3);
  EXPECT_EQ(c.delivery_system, "DVBS2");
  EXPECT_EQ(c.frequency_khz, 3725000);
  EXPECT_EQ(c.polarization, "HORIZONTAL");
  EXPECT_EQ(c.symbol_rate, 2500000);
  EXPECT_EQ(c.inner_fec, "3/4");
  EXPECT_EQ(c.modulation, "PSK/8");
  EXPECT_EQ(c.inversion, "AUTO");
  EXPECT_EQ(c.rolloff, "20");
  EXPECT_EQ(c.pilot, "ON");
  EXPECT_EQ(c.stream_id, 3);
  const channel& bare = (*channels)[1];
  EXPECT_EQ(bare.line, 15);
  EXPECT_EQ(bare.frequency_khz, 11362000);
  EXPECT_EQ(bare.symbol_rate, 22000000);
  // Keys a block leaves out read back as empty strings, and an absent STREAM_ID reads back as an
  // empty optional.
  EXPECT_EQ(bare.delivery_system, "");
  EXPECT_EQ(bare.inner_fec, "");
  EXPECT_FALSE(bare.stream_id.has_value());
}

// Keys and words in any case, as libdvbv5 (dvb-format-convert) reads them.
TEST(ChannelFile, ReadsKeysAndWordsInAnyCase) {
  scenario_error error;
  // The '#' inside the block name does not start a comment here: if it did, '[Sky' would be
  // refused as an unclosed name.
  const auto channels = parse_channel_file(
      "[Sky #1]\ndelivery_system = dvbs2\nFrequency = 11362000\npolarization = Vertical\n"
      "symbol_rate = 22000000\ninner_fec = auto\nmodulation = psk/8\ninversion = off\n"
      "rolloff = auto\npilot = on\nstream_id = 3\n",
      error);
  ASSERT_TRUE(channels.has_value()) << error.line << ": " << error.message;
  ASSERT_EQ(channels->size(), 1u);
  const channel& c = (*channels)[0];
  // Words come back upper-cased, so 'dvbs2' reads as DVBS2 and 'psk/8' as PSK/8.
  EXPECT_EQ(c.delivery_system, "DVBS2");
  EXPECT_EQ(c.frequency_khz, 11362000);
  EXPECT_EQ(c.polarization, "VERTICAL");
  EXPECT_EQ(c.symbol_rate, 22000000);
  EXPECT_EQ(c.inner_fec, "AUTO");
  EXPECT_EQ(c.modulation, "PSK/8");
  EXPECT_EQ(c.inversion, "OFF");
  EXPECT_EQ(c.rolloff, "AUTO");
  EXPECT_EQ(c.pilot, "ON");
  EXPECT_EQ(c.stream_id, 3);
}

TEST(ChannelFile, AnEmptyFileHasNoChannels) {
  scenario_error error;
  // Text with only comment and blank lines parses as a success with no channels, not as an error.
  const auto channels = parse_channel_file("# nothing\n\n", error);
  ASSERT_TRUE(channels.has_value());
  EXPECT_TRUE(channels->empty());
}

TEST(ChannelFile, RefusesBadBlocksAtTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"no frequency", "[CHANNEL]\nSYMBOL_RATE = 1\n[CHANNEL]\n", 1,
       "block without FREQUENCY"},
      {"no symbol rate, last block", "[A]\nFREQUENCY = 1\nSYMBOL_RATE = 2\n\n[B]\nFREQUENCY = 1\n",
       5, "block without SYMBOL_RATE"},
      {"frequency not a number", "[A]\nFREQUENCY = 11.5\n", 2,
       "FREQUENCY '11.5' is not a number"},
      {"empty symbol rate", "[A]\nFREQUENCY = 1\nSYMBOL_RATE =\n", 3,
       "SYMBOL_RATE '' is not a number"},
      {"stream not a number", "[A]\nSTREAM_ID = x\n", 2,
       "STREAM_ID 'x' is not a number"},
      {"no equals sign", "[A]\nFREQUENCY 1\n", 2,
       "expected KEY = VALUE or [NAME]"},
      {"key before any block", "FREQUENCY = 1\n", 1,
       "a key before the first [NAME] block"},
      {"unclosed name", "[CHANNEL\n", 1, "a block name needs a closing ']'"},
  };
  // Each case gets a fresh error, so a line or message left over from an earlier case cannot
  // satisfy the checks.
  for (const Case& c : cases) {
    scenario_error error;
    EXPECT_FALSE(parse_channel_file(c.text, error).has_value()) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace blindscan_sim
