// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The simulated frontend devices: LNB commands issued through the real
// ioctls choose what the real tool's following scan finds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/end_to_end.h"
#include "e2e/scan_run.h"

namespace blindscan_e2e {
namespace {

// The two channel files every case loads; the second is given to the simulator with "@2", and the
// cases expect it on committed DiSEqC port 2 and on tone burst B.
const std::string kAstra = "/usr/share/dvb/dvb-s/Astra-23.5E";
const std::string kHotbird = "/usr/share/dvb/dvb-s/Hotbird-13.0E";
// The tuner range scanned, in MHz: a few carriers of each setting.
constexpr int64_t kLowMhz = 1000, kHighMhz = 1120;

// Adds nothing to EndToEnd; it only names the suite.
class FrontendDevice : public EndToEnd {};

// The results the untouched simulator serves for `file` with `lnb` and
// `pol` within the scanned range, as bs_info shows them.
std::vector<std::string> served_untouched(const std::string& file, const std::string& lnb,
                                          const std::string& pol) {
  // With --print-sweep and no command, the simulator's output lines are the served results
  // themselves rather than a tool's report lines.
  const command_output out =
      run_command({sim_binary(), "--satellite", file, "--lnb", lnb, "--polarisation", pol,
                   "--exact", "--print-sweep"});
  std::vector<std::string> results;
  for (const timed_line& line : out.lines) {
    std::istringstream words(line.text);
    int64_t status = 0, khz = 0;
    // Each line starts with a status and a frequency in kHz, so the MHz bounds are scaled by 1000:
    // 1000 to 1120 MHz keeps 1000000 to 1120000 kHz, both ends included. A line that does not
    // parse leaves khz at 0 and is dropped.
    words >> status >> khz;
    if (khz >= kLowMhz * 1000 && khz <= kHighMhz * 1000) results.push_back(line.text);
  }
  return results;
}

// The results the driver served the tool, from its log.
std::vector<std::string> served(const std::string& log_path, const std::string& frontend) {
  std::vector<std::string> results;
  std::ifstream in(log_path);
  // The trailing " counter " keeps frontend "1" from also matching lines of a frontend "10".
  const std::string found = "found on frontend/" + frontend + " counter ";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(found);
    if (at == std::string::npos) continue;
    const size_t quote = line.find('"', at);
    // The text runs from after the opening quote up to, but not including, the closing quote that
    // ends the log line.
    std::string text = line.substr(quote + 1, line.size() - quote - 2);
    // The log writes the result's newline as the two characters backslash and n; turning them back
    // into a newline lets the text equal the lines served_untouched collects.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\\n") {
      text.replace(text.size() - 2, 2, "\n");
    }
    results.push_back(text);
  }
  return results;
}

// The whole log as one string, for substring checks.
std::string log_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each case issues its LNB commands through set_lnb on frontend 0, then runs the tool. What the
// log shows as served must equal what an untouched simulator serves for the satellite, band and
// polarisation those commands select.
TEST_F(FrontendDevice, TheLnbSetThroughTheDeviceChoosesWhatAScanFinds) {
  struct case_ {
    const char* name;
    std::vector<std::string> lnb;  // set_lnb's words
    // Empty file, lnb_kind and pol mean the scan must find nothing.
    std::string file, lnb_kind, pol;  // what is then served; empty file: nothing
  };
  const case_ cases[] = {
      {"18 V without the tone is horizontal low band", {"voltage", "18", "tone", "off"},
       kAstra, "ku-low", "horizontal"},
      {"13 V, set against the simulator's horizontal, finds the vertical carriers",
       {"voltage", "13"}, kAstra, "ku-low", "vertical"},
      {"the tone is the high band", {"voltage", "13", "tone", "on"}, kAstra, "ku-high",
       "vertical"},
      {"committed port 2 is the other satellite",
       {"voltage", "18", "diseqc", "e0,10,38,f4"}, kHotbird, "ku-low", "horizontal"},
      {"tone burst B is port 2 too", {"voltage", "13", "tone", "on", "burst", "B"}, kHotbird,
       "ku-high", "vertical"},
      {"nothing is on port 3", {"voltage", "18", "diseqc", "e0,10,38,f8"}, "", "", ""},
      {"voltage off finds nothing", {"voltage", "18", "voltage", "off"}, "", "", ""},
  };
  for (const case_& c : cases) {
    // A fresh log for each case, so served() sees only this run.
    const std::string log = temp_path("-lnb-e2e.log");
    // The simulator starts horizontal Ku low. The first "--" ends its options and starts set_lnb
    // with the case's words. The second "--", appended below, starts the tool command that
    // follows.
    std::vector<std::string> argv = {sim_binary(), "--satellite", kAstra, "--satellite",
                                     kHotbird + "@2", "--lnb", "ku-low", "--polarisation",
                                     "horizontal", "--exact", "--log", log, "--",
                                     BLINDSCAN_SET_LNB, "/dev/dvb/adapter0/frontend0"};
    argv.insert(argv.end(), c.lnb.begin(), c.lnb.end());
    argv.push_back("--");
    const std::vector<std::string> tool = tool_command();
    argv.insert(argv.end(), tool.begin(), tool.end());
    // Bounds 1000 to 1120 MHz and 2 to 45 Msym/s, then the same three flags in every case, so only
    // the LNB commands differ between cases.
    argv.insert(argv.end(), {std::to_string(kLowMhz), std::to_string(kHighMhz), "2", "45", "0",
                             "0", "0"});
    const command_output out = run_command(argv);
    // A run that finds nothing still has to exit with 0.
    EXPECT_EQ(out.status, 0) << c.name << "\n" << out.err;
    const std::vector<std::string> expected =
        c.file.empty() ? std::vector<std::string>{}
                       : served_untouched(c.file, c.lnb_kind, c.pol);
    // Keeps a case from passing on two empty lists: the untouched sweep must have something in
    // range for the comparison to prove anything.
    if (!c.file.empty()) {
      EXPECT_FALSE(expected.empty()) << c.name;
    }
    EXPECT_EQ(served(log, "0"), expected) << c.name;
    // One tool output line for each served result.
    EXPECT_EQ(out.lines.size(), expected.size()) << c.name;
    // Every case sets a voltage, and the log must record it.
    EXPECT_NE(log_text(log).find("frontend 0 voltage "), std::string::npos) << c.name;
  }
}

// With only "info" and no LNB command, frontend 0 serves exactly what the simulator's own options
// select. The info query also reports the frontend's name and tuner range on stderr.
TEST_F(FrontendDevice, UntouchedItServesWhatTheOptionsSay) {
  const std::string log = temp_path("-lnb-e2e-untouched.log");
  std::vector<std::string> argv = {sim_binary(), "--satellite", kAstra, "--lnb", "ku-low",
                                   "--polarisation", "vertical", "--exact", "--log", log, "--",
                                   BLINDSCAN_SET_LNB, "/dev/dvb/adapter0/frontend0", "info", "--"};
  const std::vector<std::string> tool = tool_command();
  argv.insert(argv.end(), tool.begin(), tool.end());
  // The first flag is 1 here, where the horizontal cases pass 0, alongside the vertical
  // polarisation the simulator is given.
  argv.insert(argv.end(),
              {std::to_string(kLowMhz), std::to_string(kHighMhz), "2", "45", "1", "0", "0"});
  const command_output out = run_command(argv);
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.err.find("info: QPSK blindscan-sim 950000-2150000"), std::string::npos)
      << out.err;
  const std::vector<std::string> expected = served_untouched(kAstra, "ku-low", "vertical");
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(served(log, "0"), expected);
}

TEST_F(FrontendDevice, EachFrontendHasItsOwnLnbAndOneWriter) {
  const std::string log = temp_path("-lnb-e2e-two.log");
  const std::string set = BLINDSCAN_SET_LNB;
  std::string tool;
  for (const std::string& word : tool_command()) tool += word + " ";
  // Both scans share every word but the last, 0 for the first and 1 for the second. The log checks
  // below expect results on frontend 0 and on frontend 1.
  tool += std::to_string(kLowMhz) + " " + std::to_string(kHighMhz) + " 2 45 0 0 ";
  // Frontend 1 vertical high band while frontend 0 stays horizontal low;
  // a second writer of frontend 0 is refused, a reader is not.
  const std::string script =
      set + " /dev/dvb/adapter0/frontend0 voltage 18 -- " + set +
      " /dev/dvb/adapter0/frontend1 voltage 13 tone on -- sh -c '" + set +
      " /dev/dvb/adapter0/frontend0 2>&1; cat /dev/dvb/adapter0/frontend0 2>&1; " + tool +
      "0 >/dev/null && " + tool + "1 >/dev/null'";
  // Both scans discard their output, so out.lines holds only what the refused set_lnb and the cat
  // write through 2>&1.
  const command_output out =
      run_command({sim_binary(), "--satellite", kAstra, "--frontends", "0-1", "--lnb", "ku-low",
                   "--polarisation", "vertical", "--exact", "--log", log, "--", "sh", "-c",
                   script});
  EXPECT_EQ(out.status, 0) << out.err;
  std::string said;
  for (const timed_line& line : out.lines) said += line.text;
  EXPECT_NE(said.find("open /dev/dvb/adapter0/frontend0: Device or resource busy"),
            std::string::npos)
      << said;
  // A read() of the frontend device fails with EINVAL, while its open succeeds.
  EXPECT_NE(said.find("Invalid argument"), std::string::npos) << "a read: " << said;
  // Setting frontend 1 to 13 V with the tone leaves frontend 0 at the 18 V, horizontal low band it
  // was given.
  EXPECT_EQ(served(log, "0"), served_untouched(kAstra, "ku-low", "horizontal"));
  EXPECT_EQ(served(log, "1"), served_untouched(kAstra, "ku-high", "vertical"));
  const std::string text = log_text(log);
  EXPECT_NE(text.find("frontend 1 tone on"), std::string::npos) << text;
  EXPECT_NE(text.find("open dvb/adapter0/frontend0 O_RDWR -> EBUSY"), std::string::npos);
  // Frontend 0's voltage is switched off only once its last writer closes.
  EXPECT_NE(text.find("frontend 0 voltage off (last writer closed)"), std::string::npos);
}

}  // namespace
}  // namespace blindscan_e2e
