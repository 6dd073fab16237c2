// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "export/export_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace blindscan_export {
namespace {

// A complete report line as the tests feed it; kBlock1 is the DVBv5 entry the default format
// writes for it.
const char kLine1[] =
    "OK HORIZONTAL 11778000 27500000 DVB-S2 INVERSION_AUTO PILOT_OFF FEC_3_4 "
    "8PSK ROLLOFF_35 \n";
// The two spaces between PILOT_OFF and QPSK leave the FEC field empty, so kBlock2 has no INNER_FEC
// line, unlike kBlock1.
const char kLine2[] =
    "OK VERTICAL 3715000 8890000 DVB-S INVERSION_AUTO PILOT_OFF  QPSK "
    "ROLLOFF_35 \n";
// Frequency and symbol rate are copied as given, FEC_3_4 becomes 3/4 and 8PSK becomes PSK/8; the
// blank line at the end separates one entry from the next.
const char kBlock1[] =
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 11778000\n"
    "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 27500000\n"
    "\tINNER_FEC = 3/4\n\tMODULATION = PSK/8\n\tINVERSION = AUTO\n"
    "\tPILOT = OFF\n\tROLLOFF = 35\n\n";
const char kBlock2[] =
    "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 3715000\n"
    "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 8890000\n"
    "\tMODULATION = QPSK\n\tINVERSION = AUTO\n\tPILOT = OFF\n"
    "\tROLLOFF = 35\n\n";

// An anonymous in-memory file.
class memory_file {
 public:
  // The file starts with `content` and its position is put back at the start, so run_export reads
  // it from the first byte; without the lseek it would see end of input at once.
  explicit memory_file(const std::string& content = "")
      : fd_(memfd_create("export-test", MFD_CLOEXEC)) {
    EXPECT_EQ(::write(fd_, content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    lseek(fd_, 0, SEEK_SET);
  }
  ~memory_file() { close(fd_); }
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;

  int fd() const { return fd_; }
  // Reads by offset with pread, so the result does not depend on where run_export left the file
  // position, which writes leave at the end.
  std::string content() const {
    std::string text;
    char buffer[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(fd_, buffer, sizeof buffer, at)) > 0; at += n) {
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

 private:
  int fd_;
};

struct run_result {
  export_outcome outcome;
  std::string out, err;
};

// One run with no stop descriptor (-1) and no known list; input, output and messages all go
// through in-memory files.
run_result run(const export_options& options, const std::string& input) {
  memory_file in(input), out, err;
  run_result r;
  r.outcome = run_export(options, in.fd(), out.fd(), err.fd(), -1);
  r.out = out.content();
  r.err = err.content();
  return r;
}

// The ampersand in the name checks that it is escaped as &amp; in the opening element, and 192
// tenths must appear unchanged as position="192".
export_options satellites_xml() {
  export_options options;
  options.format = output_format::satellites_xml;
  options.name = "Test & Co";
  options.has_position = true;
  options.position_tenths = 192;
  return options;
}

// The second kLine1 is a duplicate of a transponder already written: it is left out without a
// message, so lines_skipped stays false.
TEST(ExportRun, WritesEachNewTransponderOnce) {
  const run_result r = run({}, std::string(kLine1) + kLine2 + kLine1);
  EXPECT_EQ(r.out, std::string(kBlock1) + kBlock2);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.outcome.stop, export_stop::end_of_input);
  EXPECT_FALSE(r.outcome.lines_skipped);
}

TEST(ExportRun, SkipsBadLinesWithTheirNumberAndKeepsTheRest) {
  // Longer than a report line may be; the run skips it as too long, and that message quotes no
  // field.
  const std::string overlong(300, 'x');
  const run_result r =
      run({}, std::string("garbage\n") + kLine1 + overlong + "\n" +
                  "OK VERTICAL 3715000 0 DVB-S    QPSK  \n\n" + kLine2);
  EXPECT_EQ(r.out, std::string(kBlock1) + kBlock2);
  EXPECT_EQ(r.err,
            "blindscan-export: 1: not a report line (it does not begin with "
            "OK) ('garbage')\n"
            "blindscan-export: 3: line too long for a report line\n"
            "blindscan-export: 4: symbol rate is not above 0 ('0')\n"
            "blindscan-export: 5: not a report line (it does not begin with "
            "OK)\n");
  EXPECT_EQ(r.outcome.stop, export_stop::end_of_input);
  EXPECT_TRUE(r.outcome.lines_skipped);
}

// A quoted field shows '?' for what a terminal could take for a command or
// what is no UTF-8 character: control characters (C0, DEL and the C1 ones,
// such as the 8-bit CSI 0x9b some terminals obey, one '?' each) and each
// byte that is not part of a UTF-8 character XML takes.
TEST(ExportRun, ControlCharactersInAMessageAreMasked) {
  // Each field is a whole input line, so it never begins with OK and its message quotes it, masked
  // as `shown` gives it.
  struct Case {
    const char* name;
    std::string field, shown;
  };
  // A two-byte C1 character such as U+009B gives one '?', while a lone or cut byte, an overlong
  // form or a surrogate gives one '?' per byte; U+00A0 and accented letters stay as they are.
  const Case cases[] = {
      {"ESC", "\x1b[2J", "?[2J"},
      {"DEL and a tab", "a\x7f\tb", "a??b"},
      {"an 8-bit CSI byte", "X\x1b[31mRED\x9b" "31m", "X?[31mRED?31m"},
      {"U+009B, the C1 CSI in UTF-8", "X\xc2\x9b" "31m", "X?31m"},
      {"U+0085 and U+009F", "\xc2\x85\xc2\x9f", "??"},
      {"U+00A0 and accents are text", "\xc2\xa0Sim\xc3\xb3n\xe2\x82\xac",
       "\xc2\xa0Sim\xc3\xb3n\xe2\x82\xac"},
      {"a lone continuation byte", "a\x80" "b", "a?b"},
      {"a cut sequence", "a\xe2\x82", "a??"},
      {"an overlong slash", "\xc0\xaf", "??"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"bytes never in UTF-8", "\xfe\xff", "??"},
  };
  for (const Case& c : cases) {
    const run_result r = run({}, c.field + "\n");
    EXPECT_EQ(r.err,
              "blindscan-export: 1: not a report line (it does not begin with OK) ('" +
                  c.shown + "')\n")
        << c.name;
  }
}

// pop_back removes kLine2's newline, and the line is still taken at the end of input.
TEST(ExportRun, ALastLineWithoutNewlineCounts) {
  std::string input = std::string(kLine1) + kLine2;
  input.pop_back();
  EXPECT_EQ(run({}, input).out, std::string(kBlock1) + kBlock2);
  EXPECT_EQ(run({}, std::string(kLine1) + "OK").err,
            "blindscan-export: 2: missing fields (a report line has ten)\n");
}

// Each transponder becomes a <transponder> element between the <sat> opening and closing; kLine2's
// empty FEC leaves out fec_inner.
TEST(ExportRun, SatellitesXmlEnclosesTheTransponders) {
  EXPECT_EQ(run(satellites_xml(), std::string(kLine1) + kLine2).out,
            "\t<sat name=\"Test &amp; Co\" position=\"192\" flags=\"0\">\n"
            "\t\t<transponder frequency=\"11778000\" symbol_rate=\"27500000\" "
            "polarization=\"0\" fec_inner=\"3\" system=\"1\" modulation=\"2\" "
            "rolloff=\"0\" pilot=\"0\" inversion=\"2\"/>\n"
            "\t\t<transponder frequency=\"3715000\" symbol_rate=\"8890000\" "
            "polarization=\"1\" system=\"0\" modulation=\"1\" rolloff=\"0\" "
            "pilot=\"0\" inversion=\"2\"/>\n"
            "\t</sat>\n");
  // With no input at all the opening and closing are still written, with nothing between them.
  EXPECT_EQ(run(satellites_xml(), "").out,
            "\t<sat name=\"Test &amp; Co\" position=\"192\" flags=\"0\">\n"
            "\t</sat>\n");
}

// A pipe whose ends close with it.
struct test_pipe {
  // Both ends are -1 when closed, so the destructor and close_write_end never close a descriptor
  // twice.
  int read_end = -1, write_end = -1;
  test_pipe() { EXPECT_EQ(pipe2(&read_end, O_CLOEXEC), 0); }
  ~test_pipe() {
    if (read_end >= 0) close(read_end);
    close_write_end();
  }
  test_pipe(const test_pipe&) = delete;
  test_pipe& operator=(const test_pipe&) = delete;
  // Closing the write end gives the reading side end of input, which is how a test ends a run that
  // reads the pipe.
  void close_write_end() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
  // Expects one write to take all of `text`, which holds for the short texts the tests put.
  void put(const std::string& text) const {
    EXPECT_EQ(::write(write_end, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
  }
  // Reads until `size` bytes have come or the pipe reports its end or an error; a shorter result
  // means the write end closed first.
  std::string take(size_t size) const {
    std::string text(size, '\0');
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(read_end, text.data() + got, size - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
  }
};

// The exporter reads a pipe that stays open, so each entry must leave while more input may still
// come.
TEST(ExportRun, EachEntryLeavesAsSoonAsItsLineIsComplete) {
  test_pipe in, out;
  memory_file err;
  export_outcome outcome;
  std::thread exporting([&] {
    // The stop descriptor is -1, so only the input's end can end this run.
    outcome = run_export({}, in.read_end, out.write_end, err.fd(), -1);
  });
  in.put(kLine1);
  // Blocks until the block arrives, which it must while the input is open.
  EXPECT_EQ(out.take(sizeof kBlock1 - 1), kBlock1);
  // kLine2 arrives in two pieces, its first 20 bytes and then the rest, so the run must join a
  // line split across reads.
  in.put(std::string(kLine2, 20));
  in.put(kLine2 + 20);
  EXPECT_EQ(out.take(sizeof kBlock2 - 1), kBlock2);
  // Closing the input lets the run end with end_of_input so the thread can be joined.
  in.close_write_end();
  exporting.join();
  EXPECT_EQ(outcome.stop, export_stop::end_of_input);
}

// The stop is readable before the run starts, with both lines already waiting in the input pipe.
TEST(ExportRun, AStopKeepsWhatHasArrivedAndClosesTheElement) {
  test_pipe in, stop;
  memory_file out, err;
  in.put(std::string(kLine1) + kLine2);
  stop.put("x");
  // Traced through run_export: the first wait sees the stop and goes on, the next read takes both
  // lines, and the wait after that finds the still-open input empty and ends the run as stopped.
  const export_outcome outcome =
      run_export(satellites_xml(), in.read_end, out.fd(), err.fd(), stop.read_end);
  EXPECT_EQ(outcome.stop, export_stop::stopped);
  const std::string xml = out.content();
  EXPECT_NE(xml.find("frequency=\"11778000\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("frequency=\"3715000\""), std::string::npos) << xml;
  // The last 8 bytes are the closing tag, written by finish even though the run was stopped.
  EXPECT_EQ(xml.substr(xml.size() - 8), "\t</sat>\n") << xml;
}

// The picture needs every transponder, so it is written once: at the end of
// the input, or at a stop with what has arrived; duplicates are left out as
// in the other formats.
TEST(ExportRun, SvgIsWrittenOnceAtTheEndOrAStop) {
  export_options svg;
  svg.format = output_format::svg;
  const run_result whole = run(svg, std::string(kLine1) + kLine2 + kLine1 + "bad\n");
  EXPECT_EQ(whole.outcome.stop, export_stop::end_of_input);
  EXPECT_TRUE(whole.outcome.lines_skipped);
  EXPECT_EQ(whole.err, "blindscan-export: 4: not a report line (it does not begin with OK) ('bad')\n");
  // rfind at 0 checks that the output begins with the XML declaration.
  EXPECT_EQ(whole.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(whole.out.find("1 horizontal, 1 vertical transponders"), std::string::npos);

  // Here the input pipe stays open, so only the stop ends the run.
  test_pipe in, out, stop;
  memory_file err;
  export_outcome outcome;
  std::thread exporting([&] {
    // The thread closes the output's write end after the run, so the take below sees the pipe's
    // end instead of blocking.
    outcome = run_export(svg, in.read_end, out.write_end, err.fd(), stop.read_end);
    close(out.write_end);
    out.write_end = -1;
  });
  in.put(kLine1);
  // kLine1 is put before the stop, so it is either already read or drained after the stop; either
  // way the picture has it.
  stop.put("x");
  exporting.join();
  EXPECT_EQ(outcome.stop, export_stop::stopped);
  // A limit far above the picture's size: the take ends at the pipe's end, with the whole picture.
  const std::string picture = out.take(1 << 20);
  EXPECT_NE(picture.find("1 horizontal, 0 vertical transponder<"), std::string::npos);
  EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
}

TEST(ExportRun, InputAndOutputFailuresAreReported) {
  memory_file in(kLine1), err, out;
  // A descriptor opened read-only cannot be written, so the first entry's write fails.
  const int unwritable = open("/dev/null", O_RDONLY | O_CLOEXEC);
  export_outcome outcome = run_export({}, in.fd(), unwritable, err.fd(), -1);
  close(unwritable);
  EXPECT_EQ(outcome.stop, export_stop::write_failed);
  EXPECT_EQ(err.content().rfind("blindscan-export: cannot write output: ", 0), 0u)
      << err.content();

  memory_file err2;
  // Reading a directory fails, which the run reports as read_failed.
  const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  outcome = run_export(satellites_xml(), directory, out.fd(), err2.fd(), -1);
  close(directory);
  EXPECT_EQ(outcome.stop, export_stop::read_failed);
  EXPECT_EQ(err2.content().rfind("blindscan-export: cannot read input: ", 0), 0u)
      << err2.content();
  // finish still writes the closing after a failed read in the satellites.xml format; only the
  // changes format is given up there.
  EXPECT_EQ(out.content().substr(out.content().size() - 8), "\t</sat>\n")
      << "the element is closed all the same";
}

// A report line: "H 11000000 27500000 DVB-S2 FEC_3_4 8PSK".
std::string report(const char* pol, int32_t khz, int32_t rate, const char* system,
                   const char* fec, const char* modulation = "QPSK") {
  // The polarisation is VERTICAL when `pol` begins with V and HORIZONTAL for anything else; khz
  // and rate are written as given, rate in symbols per second.
  return std::string("OK ") + (pol[0] == 'V' ? "VERTICAL " : "HORIZONTAL ") +
         std::to_string(khz) + " " + std::to_string(rate) + " " + system +
         " INVERSION_AUTO PILOT_OFF " + fec + " " + modulation + " ROLLOFF_35 \n";
}

// A satellite of two lanes as a DVBv5 channel file.
constexpr char kKnownList[] =
    "[A]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 10800000\nPOLARIZATION = HORIZONTAL\n"
    "SYMBOL_RATE = 22000000\nINNER_FEC = 5/6\n"
    "[B]\nDELIVERY_SYSTEM = DVBS2\nFREQUENCY = 11000000\nPOLARIZATION = HORIZONTAL\n"
    "SYMBOL_RATE = 27500000\nINNER_FEC = 3/4\nMODULATION = PSK/8\n"
    "[C]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 11200000\nPOLARIZATION = HORIZONTAL\n"
    "SYMBOL_RATE = 27500000\nINNER_FEC = 3/4\n"
    "[D]\nDELIVERY_SYSTEM = DVBS2\nFREQUENCY = 11300000\nPOLARIZATION = HORIZONTAL\n"
    "SYMBOL_RATE = 2000000\nINNER_FEC = AUTO\nMODULATION = QPSK\n"
    "[E]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 11100000\nPOLARIZATION = VERTICAL\n"
    "SYMBOL_RATE = 22000000\nINNER_FEC = 7/8\n";

// The known list's carriers as found, each `offset_khz` off.
std::string found_as_known(int32_t offset_khz, const char* leave_out = "") {
  // The five carriers of kKnownList in the order A to E; the fourth gives FEC_2_3 where the list
  // has AUTO, which the comparison does not count as a change.
  const std::string lines[] = {
      report("H", 10800000 + offset_khz, 22000000, "DVB-S", "FEC_5_6"),
      report("H", 11000000 + offset_khz, 27500000, "DVB-S2", "FEC_3_4", "8PSK"),
      report("H", 11200000 + offset_khz, 27500000, "DVB-S", "FEC_3_4"),
      report("H", 11300000 + offset_khz, 2000000, "DVB-S2", "FEC_2_3"),
      report("V", 11100000 + offset_khz, 22000000, "DVB-S", "FEC_7_8")};
  std::string text;
  for (const std::string& line : lines) {
    // With a non-empty `leave_out` such as " 11000000 ", the line holding that text, spaces
    // included, is left out.
    if (line.find(leave_out) == std::string::npos || *leave_out == '\0') text += line;
  }
  return text;
}

// The list is on the heap and passed to run_export by pointer; a parse problem in the fixed list
// fails the test.
std::unique_ptr<known_list> two_lanes() {
  auto known = std::make_unique<known_list>();
  EXPECT_EQ(read_known(kKnownList, nullptr, *known).problem, known_problem::none);
  return known;
}

// Sets `known` in the options; the parsed list itself is handed to run_export as its last
// argument.
export_options comparing(output_format format) {
  export_options options;
  options.format = format;
  options.known = "list";
  return options;
}

TEST(ExportRun, ChangesAgainstAKnownList) {
  struct Case {
    const char* name;
    std::string input;
    const char* range;  // null: none
    std::string expected;
  };
  // The counts every case expects when nothing differs.
  const std::string none = "0 new, 0 gone, 0 changed";
  const Case cases[] = {
      {"all found as listed", found_as_known(0), nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"an LNB 2.5 MHz high", found_as_known(2500), nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset +2.500 MHz\noffset 2500\n"},
      {"an LNB 2.5 MHz low", found_as_known(-2500), nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset -2.500 MHz\noffset -2500\n"},
      {"estimates around the offset",
       report("H", 10800000 + 1530, 22008000, "DVB-S", "FEC_5_6") +
           report("H", 11000000 + 1470, 27490000, "DVB-S2", "FEC_3_4", "8PSK") +
           report("H", 11200000 + 1500, 27512000, "DVB-S", "FEC_3_4"),
       nullptr,
       "# test: 3 found, 3 known in range, " + none + ", offset +1.500 MHz\noffset 1500\n"},
      {"one new", found_as_known(0) + report("H", 11400000, 30000000, "DVB-S2", "FEC_2_3", "8PSK"),
       nullptr,
       "# test: 6 found, 5 known in range, 1 new, 0 gone, 0 changed, offset +0.000 MHz\n"
       "offset 0\nnew H 11400000 30000 DVB-S2 8PSK FEC_2_3\n"},
      {"one new, as a list gives it: the offset removed",
       found_as_known(-2500) + report("H", 11397500, 30000000, "DVB-S2", "FEC_2_3", "8PSK"),
       nullptr,
       "# test: 6 found, 5 known in range, 1 new, 0 gone, 0 changed, offset -2.500 MHz\n"
       "offset -2500\nnew H 11400000 30000 DVB-S2 8PSK FEC_2_3\n"},
      {"a move", found_as_known(800, " 11200800 ") + report("H", 11204800, 27500000, "DVB-S", "FEC_3_4"),
       nullptr,
       "# test: 5 found, 5 known in range, 0 new, 0 gone, 1 changed, offset +0.800 MHz\n"
       "offset 800\nchanged H 11200000 27500 DVB-S QPSK FEC_3_4 frequency 11200000 -> 11204000\n"},
      {"one gone", found_as_known(0, " 11000000 "), nullptr,
       "# test: 4 found, 5 known in range, 0 new, 1 gone, 0 changed, offset +0.000 MHz\n"
       "offset 0\ngone H 11000000 27500 DVB-S2 8PSK FEC_3_4\n"},
      {"a changed symbol rate",
       found_as_known(0, " 11200000 ") + report("H", 11200000, 30000000, "DVB-S", "FEC_3_4"),
       nullptr,
       "# test: 5 found, 5 known in range, 0 new, 0 gone, 1 changed, offset +0.000 MHz\n"
       "offset 0\nchanged H 11200000 30000 DVB-S QPSK FEC_3_4 symbol rate 27500 -> 30000\n"},
      {"a symbol rate within the tolerance",
       found_as_known(0, " 11200000 ") + report("H", 11200000, 27230000, "DVB-S", "FEC_3_4"),
       nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"a system change",
       found_as_known(0, " 11200000 ") +
           report("H", 11200000, 27500000, "DVB-S2", "FEC_2_3", "8PSK"),
       nullptr,
       "# test: 5 found, 5 known in range, 0 new, 0 gone, 1 changed, offset +0.000 MHz\n"
       "offset 0\nchanged H 11200000 27500 DVB-S2 8PSK FEC_2_3 DVB-S -> DVB-S2, "
       "FEC_3_4 -> FEC_2_3\n"},
      {"a DVB-S modulation the list does not give is no change (turbo-coded 8PSK)",
       found_as_known(0, " 11200000 ") +
           report("H", 11200000, 27500000, "DVB-S", "FEC_3_4", "8PSK"),
       nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"AUTO on either side is no change",
       found_as_known(0, " 11200000 ") + report("H", 11200000, 27500000, "DVB-S", "FEC_AUTO"),
       nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"a doubled report is one carrier",
       found_as_known(0) + report("H", 11000300, 27480000, "DVB-S2", "FEC_3_4", "8PSK"),
       nullptr,
       "# test: 5 found, 5 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"a gone carrier at the range's edge", found_as_known(0, " 10800000 "),
       "10800-11300",
       "# test: 4 found, 5 known in range, 0 new, 1 gone, 0 changed, offset +0.000 MHz\n"
       "offset 0\ngone H 10800000 22000 DVB-S AUTO FEC_5_6\n"},
      {"a carrier just beyond the range", found_as_known(0, " 10800000 "),
       "10800.001-11300",
       "# test: 4 found, 4 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"outside the span found", found_as_known(0, " 10800000 "), nullptr,
       "# test: 4 found, 4 known in range, " + none + ", offset +0.000 MHz\noffset 0\n"},
      {"vertical only: horizontal not compared",
       report("V", 11100000, 22000000, "DVB-S", "FEC_7_8"), "10700-12750",
       "# test: 1 found, 1 known in range, " + none +
           ", offset uncertain (1 carrier agrees on +0.000 MHz, 0 on another)\n"},
      {"both polarisations, sorted",
       report("V", 11150000, 22000000, "DVB-S", "FEC_7_8") +
           report("H", 11000000, 27500000, "DVB-S2", "FEC_3_4", "8PSK"),
       "10700-12750",
       "# test: 2 found, 5 known in range, 1 new, 4 gone, 0 changed, "
       "offset uncertain (1 carrier agrees on +0.000 MHz, 0 on another)\n"
       "gone H 10800000 22000 DVB-S AUTO FEC_5_6\n"
       "gone H 11200000 27500 DVB-S AUTO FEC_3_4\n"
       "gone H 11300000 2000 DVB-S2 QPSK FEC_AUTO\n"
       "gone V 11100000 22000 DVB-S AUTO FEC_7_8\n"
       "new V 11150000 22000 DVB-S QPSK FEC_7_8\n"},
      {"nothing to estimate an offset from",
       report("H", 12500000, 30000000, "DVB-S2", "FEC_2_3", "8PSK"), nullptr,
       "# test: 1 found, 0 known in range, 1 new, 0 gone, 0 changed, "
       "no offset (nothing clearly matched)\nnew H 12500000 30000 DVB-S2 8PSK FEC_2_3\n"},
      {"nothing found", "", nullptr,
       "# test: 0 found, 0 known in range, 0 new, 0 gone, 0 changed, "
       "no offset (nothing clearly matched)\n"},
  };
  // One parsed list serves every case.
  const auto known = two_lanes();
  for (const Case& c : cases) {
    export_options options = comparing(output_format::changes);
    options.name = "test";
    if (c.range != nullptr) {
      // has_range is true only when the range text parses; a null `range` leaves the options
      // without a range.
      options.has_range = parse_range(c.range, options.range_low_khz, options.range_high_khz);
    }
    memory_file in(c.input), out, err;
    // For "a move" the offset is 800 kHz, so 11204800 found is 11204000 listed, against 11200000
    // known: a frequency change rather than a new and a gone carrier.
    const export_outcome outcome =
        run_export(options, in.fd(), out.fd(), err.fd(), -1, known.get());
    // Every case reads its input whole and writes no message, including "nothing found" with empty
    // input.
    EXPECT_EQ(outcome.stop, export_stop::end_of_input) << c.name;
    EXPECT_EQ(out.content(), c.expected) << c.name;
    EXPECT_EQ(err.content(), "") << c.name;
  }
}

// The scan's symbol rates: a listed carrier it could not find is counted,
// not gone.
TEST(ExportRun, ChangesWithinTheScansSymbolRates) {
  const auto known = two_lanes();
  export_options options = comparing(output_format::changes);
  options.name = "test";
  // Symbol rates from 3 to 45 ksym/s: D's 2000 ksym/s (2000000 symbols per second) is below the
  // low end.
  ASSERT_TRUE(parse_symbol_rates("3-45", options.symbol_rate_low_ksyms,
                                 options.symbol_rate_high_ksyms));
  options.has_symbol_rates = true;
  options.has_range = parse_range("10700-12750", options.range_low_khz, options.range_high_khz);
  // D, at 11300000, is left out of what is found; outside the scan's rates it is counted as
  // outside, not gone.
  memory_file in(found_as_known(0, " 11300000 ")), out, err;
  EXPECT_EQ(run_export(options, in.fd(), out.fd(), err.fd(), -1, known.get()).stop,
            export_stop::end_of_input);
  EXPECT_EQ(out.content(),
            "# test: 4 found, 5 known in range, 0 new, 0 gone, 0 changed, "
            "1 outside the symbol rates, offset +0.000 MHz\noffset 0\n");
}

// Transponders beyond what a comparison holds would be called gone or go
// unsaid: the comparison is refused.
TEST(ExportRun, MoreFoundThanAComparisonHoldsIsRefused) {
  const auto known = two_lanes();
  std::string many;
  // i runs from 0 to 2048 inclusive: 2049 distinct transponders 1 MHz apart, one more than the
  // message's 2048.
  for (int32_t i = 0; i <= 2048; ++i) {
    many += report("H", 10700000 + i * 1000, 1000000, "DVB-S", "FEC_3_4");
  }
  // Both formats that compare are refused the same way.
  for (const output_format format : {output_format::changes, output_format::svg}) {
    memory_file in(many), out, err;
    const export_outcome outcome =
        run_export(comparing(format), in.fd(), out.fd(), err.fd(), -1, known.get());
    EXPECT_EQ(outcome.stop, export_stop::too_many_found);
    // Nothing at all is written to the output when the comparison is refused.
    EXPECT_EQ(out.content(), "");
    EXPECT_EQ(err.content(),
              "blindscan-export: more than 2048 transponders found, too many to compare\n");
  }
}

// Its lines are claims about the satellite: after a failed read they would
// call gone what was never read.
TEST(ExportRun, ChangesAreNotWrittenAfterAFailedRead) {
  const auto known = two_lanes();
  const export_options options = comparing(output_format::changes);
  memory_file out, err;
  // A directory as input makes the first read fail.
  const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const export_outcome outcome =
      run_export(options, directory, out.fd(), err.fd(), -1, known.get());
  close(directory);
  EXPECT_EQ(outcome.stop, export_stop::read_failed);
  // The changes are not written at all after the failed read, not even their header line.
  EXPECT_EQ(out.content(), "");
  EXPECT_EQ(err.content().rfind("blindscan-export: cannot read input: ", 0), 0u);
}

TEST(ExportRun, TheBandPlanMarksWhatChanged) {
  const auto known = two_lanes();
  // Traced with the 700 kHz offset: A and D match, C has changed from 27500 to 30000 ksym/s, E
  // matches on the vertical side, 11500000 is new and B at 11000000 is gone.
  const export_options options = comparing(output_format::svg);
  // 700 kHz off: one the same, one changed, one new, one gone.
  memory_file in(report("H", 10800700, 22000000, "DVB-S", "FEC_5_6") +
                 report("H", 11200700, 30000000, "DVB-S", "FEC_3_4") +
                 report("H", 11300700, 2000000, "DVB-S2", "FEC_2_3") +
                 report("V", 11100700, 22000000, "DVB-S", "FEC_7_8") +
                 report("H", 11500000, 27500000, "DVB-S2", "FEC_3_4")),
      out, err;
  run_export(options, in.fd(), out.fd(), err.fd(), -1, known.get());
  const std::string svg = out.content();
  // Counts occurrences of `what` without overlaps.
  const auto count = [&svg](const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = svg.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  // A, D and E are drawn as plain transponders.
  EXPECT_EQ(count("<rect class=\"transponder\""), 3u);
  EXPECT_EQ(count("<rect class=\"new\""), 1u);
  EXPECT_EQ(count("<rect class=\"changed\""), 1u);
  EXPECT_EQ(count("<rect class=\"gone\""), 1u);
  EXPECT_NE(svg.find("<title>gone: HORIZONTAL 11000000 27500000 DVB-S2"), std::string::npos);
  EXPECT_NE(svg.find("gone (listed, not found)</text>"), std::string::npos) << "the legend";
  // Four horizontal (A, C, D and the new one) and one vertical: a gone carrier is drawn but not
  // counted as found.
  EXPECT_NE(svg.find(">4 horizontal, 1 vertical transponders<"), std::string::npos);
}

// A stop while the picture or the changes are being written: they are
// finished for a reader that takes them, then the run ends as stopped; for
// a reader that takes nothing more they are given up at a line's end. The
// output pipe holds one page, so the run cannot finish before the reader,
// which raises the stop after its first byte, takes the rest.
TEST(ExportRun, AStopWhileThePictureOrTheChangesAreWrittenEndsTheRun) {
  std::string lines;
  for (int32_t i = 0; i < 300; ++i) {
    // 300 carriers 6 MHz apart, alternating H and V, so the picture and the changes are longer
    // than one pipe page.
    lines += report(i % 2 ? "V" : "H", 10700000 + i * 6000, 2000000, "DVB-S2", "FEC_3_4", "8PSK");
  }
  const auto known = two_lanes();
  struct Case {
    const char* name;
    output_format format;
    bool reader_takes_the_rest;
  };
  const Case cases[] = {
      {"picture, read on", output_format::svg, true},
      {"picture, reader gone quiet", output_format::svg, false},
      {"changes, read on", output_format::changes, true},
      {"changes, reader gone quiet", output_format::changes, false},
  };
  for (const Case& c : cases) {
    const export_options options = comparing(c.format);
    memory_file in(lines), whole_out, whole_err;
    // A run without a stop gives the whole output to compare the stopped run with.
    run_export(options, in.fd(), whole_out.fd(), whole_err.fd(), -1, known.get());
    const std::string whole = whole_out.content();

    test_pipe out, stop;
    // F_SETPIPE_SZ returns the size the pipe got; the check below needs the output to be larger,
    // so the run must block on the reader.
    const int pipe_size = fcntl(out.write_end, F_SETPIPE_SZ, 4096);
    ASSERT_GT(pipe_size, 0) << c.name;
    ASSERT_GT(whole.size(), static_cast<size_t>(pipe_size) + 1) << c.name;
    std::string taken;
    std::thread reader([&] {
      // After one byte the reader raises the stop, while the run is still writing.
      taken = out.take(1);
      stop.put("x");
      // Reads on until the pipe's end; the run then finishes everything after the stop.
      if (c.reader_takes_the_rest) taken += out.take(whole.size());
    });
    memory_file stopped_in(lines), err;
    const export_outcome outcome =
        run_export(options, stopped_in.fd(), out.write_end, err.fd(), stop.read_end, known.get());
    // Closing the write end after the run lets both takes see the pipe's end.
    out.close_write_end();
    reader.join();
    // For the quiet reader, after the run gave up, this takes what was left in the pipe.
    if (!c.reader_takes_the_rest) taken += out.take(whole.size());
    // Either way the stop during writing ends the run as stopped.
    EXPECT_EQ(outcome.stop, export_stop::stopped) << c.name;
    if (c.reader_takes_the_rest) {
      EXPECT_EQ(taken, whole) << c.name;
    } else {
      // The quiet case is given up after the grace time after the stop, so less than the whole
      // output arrives.
      EXPECT_LT(taken.size(), whole.size()) << c.name;
      // What arrived must be the beginning of the whole output and end at a line's end, the point
      // at which buffered_output gives up.
      EXPECT_EQ(whole.rfind(taken, 0), 0u) << c.name << ": not the beginning of the output";
      EXPECT_EQ(taken.back(), '\n') << c.name << ": a line cut short";
    }
  }
}

}  // namespace
}  // namespace blindscan_export
