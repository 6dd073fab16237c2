// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// blindscan-export's output read by the programs that use these formats:
// dvb-format-convert (DVBv5 channel files) and xmllint (satellites.xml).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/channel_lines.h"
#include "e2e/end_to_end.h"
#include "e2e/png_image.h"
#include "e2e/svg_elements.h"
#include "e2e/scan_run.h"
#include "driver/bs_files.h"
#include "report/report_line.h"
#include "sim/channel_file.h"

namespace blindscan_e2e {
namespace {

// A scratch file that is removed with this object.
class scratch_file {
 public:
  explicit scratch_file(const std::string& content = "") {
    const int fd = mkstemp(path_);
    if (fd >= 0) close(fd);
    std::ofstream(path_) << content;
  }
  ~scratch_file() { std::remove(path_); }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;

  std::string path() const { return path_; }
  std::string content() const {
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  char path_[40] = "/tmp/blindscan-e2e-export.XXXXXX";
};

bool installed(const char* program) {
  return run_command({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// The picture as rsvg-convert renders it; nullopt, with `error`, when it
// cannot.
std::optional<png_image> rendered(const std::string& svg, std::string& error) {
  scratch_file picture(svg), png;
  const command_output render =
      run_command({"rsvg-convert", "-f", "png", "-o", png.path(), picture.path()});
  if (render.status != 0) {
    error = "rsvg-convert: " + render.err;
    return std::nullopt;
  }
  return read_png(png.path(), error);
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string binary = export_command().back();
    if (access(binary.c_str(), X_OK) == 0) return;
    const std::string missing = binary + " was never built";
    if (running_in_ci()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

  // A program of the ecosystem that reads what the export writes.
  static void need(const char* program, const char* package) {
    if (installed(program)) return;
    if (running_in_ci()) FAIL() << program << " is missing (package " << package << ")";
    GTEST_SKIP() << program << " is missing (package " << package << ")";
  }

  static command_output export_lines(const std::string& lines,
                                     const std::vector<std::string>& options) {
    scratch_file input(lines);
    std::vector<std::string> argv = export_command();
    argv.insert(argv.end(), options.begin(), options.end());
    return run_command(argv, input.path());
  }

  static std::string text_of(const command_output& output) {
    std::string text;
    for (const timed_line& line : output.lines) text += line.text;
    return text;
  }
};

// Report lines as the tool prints them: every code name it has and the
// empty fields, both systems, modulations and polarisations, Ku and C band.
// `with_fec_2_5`: the older channel format has no word for FEC 2/5.
std::vector<std::string> sample_lines(bool with_fec_2_5 = true) {
  std::vector<std::string> lines;
  for (int32_t code = -1; code <= 12; ++code) {
    if (code == 12 && !with_fec_2_5) continue;
    blindscan::scan_settings settings;
    settings.vertical = code % 2;
    settings.high_band = code % 3 == 0;
    settings.c_band = code == 7 || code == -1;
    blindscan::bs_result result;
    result.if_frequency = 1000000 + code * 40000;
    result.symbol_rate = 2000000 + (code + 1) * 3000999;
    result.is_dvb_s2 = code % 2 == 0;
    result.is_8psk = code % 4 == 0;
    result.fec = code;
    result.inversion = code % 5 - 1;
    result.pilot = 3 - code % 5;
    result.rolloff = code % 5;
    lines.push_back(blindscan::format_report_line(settings, result).text);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line.substr(0, line.size() - 1));
  for (std::string field; std::getline(in, field, ' ');) fields.push_back(field);
  return fields;
}

std::vector<std::string> read_back(const std::string& channel_file_text) {
  std::string error;
  const auto lines = report_lines_of(channel_file_text, error);
  EXPECT_TRUE(lines.has_value()) << error;
  return lines.value_or(std::vector<std::string>{});
}

TEST_F(Export, Dvbv5FileReadByDvbFormatConvertGivesBackEveryTransponder) {
  need("dvb-format-convert", "dvb-tools");
  const std::vector<std::string> lines = sample_lines();
  const command_output exported = export_lines(joined(lines), {"--format", "dvbv5"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  scratch_file channels(text_of(exported)), converted;
  EXPECT_EQ(read_back(channels.content()), lines) << "as exported";

  const command_output convert = run_command(
      {"dvb-format-convert", "-I", "DVBV5", "-O", "DVBV5", channels.path(), converted.path()});
  ASSERT_EQ(convert.status, 0) << convert.err;
  // dvb-format-convert writes defaults for the keys left out; an empty field
  // left its key out, so only the keys exported are compared.
  const std::vector<std::string> back = read_back(converted.content());
  ASSERT_EQ(back.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> sent = fields_of(lines[i]);
    std::vector<std::string> got = fields_of(back[i]);
    for (size_t f = 0; f < sent.size(); ++f) {
      if (sent[f].empty()) got[f] = "";
    }
    EXPECT_EQ(got, sent) << "entry " << i << ": " << lines[i];
  }
}

TEST_F(Export, Dvbv5FileConvertsToTheChannelFormat) {
  need("dvb-format-convert", "dvb-tools");
  const std::vector<std::string> lines = sample_lines(false);
  scratch_file channels(text_of(export_lines(joined(lines), {})));
  scratch_file converted;
  const command_output convert = run_command(
      {"dvb-format-convert", "-I", "DVBV5", "-O", "CHANNEL", channels.path(), converted.path()});
  ASSERT_EQ(convert.status, 0) << convert.err;
  // "S FREQ POL RATE FEC" or "S2 FREQ POL RATE FEC ROLLOFF MODULATION";
  // what a file leaves out reads AUTO.
  std::istringstream in(converted.content());
  size_t i = 0;
  for (std::string entry; std::getline(in, entry); ++i) {
    ASSERT_LT(i, lines.size()) << entry;
    const std::vector<std::string> f = fields_of(lines[i]);
    const auto word = [](const std::string& name) {
      const std::string w = kDvbv5Words.at(name);
      return w.empty() ? std::string("AUTO") : w;
    };
    std::string expected = (f[4] == "DVB-S2" ? "S2 " : "S ") + f[2] + " " +
                           f[1].substr(0, 1) + " " + f[3] + " " + word(f[7]);
    if (f[4] == "DVB-S2") expected += " " + word(f[9]) + " " + f[8] + " ";
    EXPECT_EQ(entry, expected) << lines[i];
  }
  EXPECT_EQ(i, lines.size());
}

TEST_F(Export, SatellitesXmlIsWellFormedAndHoldsEveryTransponder) {
  need("xmllint", "libxml2-utils");
  const std::vector<std::string> lines = sample_lines();
  const std::string name = "Intelsat 34 <C> & \"more\" 'x' \xc3\xa9";
  const command_output exported = export_lines(
      joined(lines), {"--format", "satellites-xml", "--name", name, "--position", "55.5W"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  scratch_file xml(text_of(exported));
  const command_output lint = run_command({"xmllint", "--noout", xml.path()});
  EXPECT_EQ(lint.status, 0) << lint.err << xml.content();
  // What xmllint prints for an XPath expression, without its newline.
  const auto xpath = [&xml](const std::string& expression) {
    std::string value = text_of(run_command({"xmllint", "--xpath", expression, xml.path()}));
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  };
  EXPECT_EQ(xpath("string(/sat/@name)"), name);
  EXPECT_EQ(xpath("string(/sat/@position)"), "-555");
  EXPECT_EQ(xpath("count(/sat/transponder)"), std::to_string(lines.size()));
  EXPECT_EQ(xpath("string(/sat/transponder[2]/@frequency)"), fields_of(lines[1])[2]);
}

TEST_F(Export, BadLinesAreNamedAndTheRestIsKept) {
  const std::vector<std::string> lines = sample_lines();
  const std::string input = lines[0] + "OK HORIZONTAL -850000 27500000 DVB-S    QPSK  \n" +
                            lines[1] + std::string(200, 'x') + "\n" + lines[2] + lines[0];
  const command_output exported = export_lines(input, {});
  EXPECT_EQ(exported.status, 1);
  EXPECT_EQ(exported.err,
            "blindscan-export: 2: frequency is not above 0 kHz ('-850000')\n"
            "blindscan-export: 4: line too long for a report line\n");
  EXPECT_EQ(read_back(text_of(exported)),
            (std::vector<std::string>{lines[0], lines[1], lines[2]}));

  const command_output refused = export_lines("", {"--format", "channels"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("usage: blindscan-export"), std::string::npos) << refused.err;
  EXPECT_TRUE(refused.lines.empty());
}

// Ended by a signal while it waits for more lines, the export still closes
// the <sat> element, then ends by that signal.
TEST_F(Export, AnInterruptedExportLeavesWellFormedXml) {
  need("xmllint", "libxml2-utils");
  scratch_file output;
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  std::vector<std::string> words = export_command();
  for (const char* option : {"--format", "satellites-xml", "--position", "19.2E"}) {
    words.emplace_back(option);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int out = open(output.path().c_str(), O_WRONLY | O_CLOEXEC);
  const pid_t child = fork();
  if (child == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  close(input[0]);
  const std::string line = sample_lines()[3];
  ASSERT_EQ(write(input[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  // The transponder is written as soon as its line is in.
  for (int waited = 0; waited < 400 && output.content().find("<transponder") ==
                                           std::string::npos; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(output.content().find("<transponder"), std::string::npos) << output.content();
  kill(child, SIGTERM);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  close(input[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const command_output lint = run_command({"xmllint", "--noout", output.path()});
  EXPECT_EQ(lint.status, 0) << lint.err << output.content();
}

// A name goes into the XML and the picture as it stands: one that is not
// UTF-8 text XML takes would make files xmllint and rsvg-convert refuse, so
// it is refused first; a real UTF-8 name reads back through xmllint.
TEST_F(Export, NamesThatAreNotXmlTextAreRefused) {
  need("xmllint", "libxml2-utils");
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"a byte that is never UTF-8", "Astra\xff"},
      {"a lone lead byte", "\xc3"},
      {"U+FFFE", "Astra \xef\xbf\xbe"},
      {"an encoded surrogate", "\xed\xa0\x80"},
  };
  const std::string line = sample_lines()[3];
  for (const char* format : {"satellites-xml", "svg"}) {
    for (const Case& c : cases) {
      const command_output out = export_lines(
          line, {"--format", format, "--position", "42E", "--name", c.value});
      EXPECT_EQ(out.status, 2) << format << ", " << c.name;
      EXPECT_EQ(out.err.rfind("blindscan-export: the name must be shorter than 128 bytes of "
                              "UTF-8 text",
                              0),
                0u)
          << format << ", " << c.name << ": " << out.err;
      EXPECT_TRUE(out.lines.empty()) << format << ", " << c.name;
    }
    const command_output out =
        export_lines(line, {"--format", format, "--position", "42E", "--name", "T\xc3\xbcrksat"});
    ASSERT_EQ(out.status, 0) << format << ": " << out.err;
    scratch_file written(text_of(out));
    const command_output lint = run_command({"xmllint", "--noout", written.path()});
    EXPECT_EQ(lint.status, 0) << format << ": " << lint.err;
  }
}

// A refused option's value is quoted whole, however long, and the usage
// follows; so is a file that cannot be read.
TEST_F(Export, MessagesQuoteLongValuesWhole) {
  const std::string format(2000, 'x');
  command_output out = run_command([&] {
    std::vector<std::string> argv = export_command();
    argv.insert(argv.end(), {"--format", format});
    return argv;
  }());
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.err,
            "blindscan-export: the format is dvbv5, satellites-xml, svg or changes, not '" +
                format +
                "'\nusage: blindscan-export [--format dvbv5|satellites-xml|svg|changes]\n"
                "                        [--name TEXT] [--position DEGREES]\n"
                "                        [--known FILE [--range LOW-HIGH]\n"
                "                         [--symbol-rates LOW-HIGH]] [FILE]\n");
  const std::string file = "/nonexistent/" + std::string(1000, 'd');
  out = run_command([&] {
    std::vector<std::string> argv = export_command();
    argv.push_back(file);
    return argv;
  }());
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.err, "blindscan-export: cannot read " + file + ": No such file or directory\n");
  out = run_command([&] {
    std::vector<std::string> argv = export_command();
    argv.insert(argv.end(), {"--format", "changes", "--known", file});
    return argv;
  }());
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.err, "blindscan-export: " + file +
                         ": cannot read the known list: No such file or directory\n");
  EXPECT_TRUE(out.lines.empty()) << "nothing written";
}

// With standard input closed, no descriptor the export opens (its signal
// descriptor among them) may be taken for its input.
TEST_F(Export, ClosedStandardInputIsAnInputThatCannotBeRead) {
  std::vector<std::string> argv = {"timeout", "-s", "KILL", "10", "sh", "-c", "exec \"$@\" <&-", "sh"};
  for (const std::string& word : export_command()) argv.push_back(word);
  const command_output out = run_command(argv);
  EXPECT_EQ(out.status, 2) << out.err;
  EXPECT_EQ(out.err, "blindscan-export: cannot read input: Bad file descriptor\n");
  EXPECT_TRUE(out.lines.empty());
}

// A stop ends the run however the export waits: on a reader that takes
// nothing, or on an input that never ends. What reached the reader is whole
// entries.
// Whether process `pid` holds a signalfd: the export has taken over its stop
// signals (waited for up to 30 s, as an emulator or valgrind starts slowly).
bool takes_over_stop_signals(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  for (int waited = 0; waited < 1500; ++waited) {
    for (int fd = 0; fd < 64; ++fd) {
      char target[64] = {};
      if (readlink((fds + std::to_string(fd)).c_str(), target, sizeof target - 1) > 0 &&
          std::string_view(target) == "anon_inode:[signalfd]") {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(Export, AStopEndsTheRunWhateverItWaitsFor) {
  std::string many;
  blindscan::scan_settings settings;
  for (int32_t i = 0; i < 5000; ++i) {
    blindscan::bs_result result;
    result.if_frequency = 950000 + i * 200;
    result.symbol_rate = 2000000 + i;
    many += blindscan::format_report_line(settings, result).text;
  }
  scratch_file lines(many);
  // A known list that is still to be written: the export waits in open().
  char fifo_dir[] = "/tmp/blindscan-e2e-fifo.XXXXXX";
  ASSERT_NE(mkdtemp(fifo_dir), nullptr);
  const std::string fifo = std::string(fifo_dir) + "/known";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  enum class what_is_written { whole_blocks, comparison, nothing };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    what_is_written expected;
  };
  const Case cases[] = {
      {"output blocked", {lines.path()}, what_is_written::whole_blocks},
      {"endless input", {"/dev/zero"}, what_is_written::whole_blocks},
      {"endless input, compared",
       {"--format", "changes", "--known", "/usr/share/dvb/dvb-s/Astra-23.5E", "/dev/zero"},
       what_is_written::comparison},
      {"a known list still to be written", {"--format", "changes", "--known", fifo, lines.path()},
       what_is_written::nothing},
  };
  for (const Case& c : cases) {
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    std::vector<std::string> words = export_command();
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      dup2(output[1], STDOUT_FILENO);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(output[1]);
    // The stop comes once the export waits where the case says: after it has
    // taken over the signals (a known list is read before), and a moment on.
    if (c.expected != what_is_written::nothing) {
      EXPECT_TRUE(takes_over_stop_signals(child)) << c.name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(child, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 100 && (ended = waitpid(child, &status, WNOHANG)) == 0;
         ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    EXPECT_NE(ended, 0) << c.name << ": still running 5 s after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.name << ": " << status;
    std::string written;
    char buffer[65536];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) {
      written.append(buffer, static_cast<size_t>(n));
    }
    close(output[0]);
    if (c.expected == what_is_written::whole_blocks && !written.empty()) {
      EXPECT_EQ(written.substr(written.size() - 2), "\n\n") << c.name << ": a block cut short";
    }
    if (c.expected == what_is_written::comparison) {
      EXPECT_EQ(written.rfind("# Astra-23.5E: 0 found, ", 0), 0u) << c.name << ": " << written;
    }
    if (c.expected == what_is_written::nothing) {
      EXPECT_EQ(written, "") << c.name;
    }
  }
  std::remove(fifo.c_str());
  rmdir(fifo_dir);
}

// The export with `args`, started with `fds` as its standard input, output
// and error and no other descriptor, `descriptor_limit` (0: none) as its
// RLIMIT_NOFILE.
pid_t start_export(const std::vector<std::string>& args, const int (&fds)[3],
                   rlim_t descriptor_limit = 0) {
  std::vector<std::string> words = export_command();
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    for (int fd = 0; fd < 3; ++fd) dup2(fds[fd], fd);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    const rlimit limit = {descriptor_limit, descriptor_limit};
    if (descriptor_limit != 0) setrlimit(RLIMIT_NOFILE, &limit);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Up to `size` bytes from `fd`, fewer at its end; stops early when nothing
// comes for 30 s, a guard against a run that hangs.
std::string take(int fd, size_t size) {
  std::string text;
  char buffer[4096];
  while (text.size() < size) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) break;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, size - text.size()));
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// The exit status of `child` once it ends, or nullopt while it still runs
// after `seconds`.
std::optional<int> ended_within(pid_t child, int seconds) {
  int status = 0;
  for (int waited = 0; waited < seconds * 20; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// A stop while the picture or the changes are being written lets a reader
// that takes them have them whole, then ends the run by the signal. The
// output pipe holds one page: the export is still writing when the stop
// comes after the first byte.
TEST_F(Export, AStopWhileThePictureOrTheChangesAreWrittenEndsTheRunByIt) {
  std::string many;
  for (int32_t i = 0; i < 300; ++i) {
    blindscan::scan_settings settings;
    settings.vertical = i % 2;
    blindscan::bs_result result;
    result.if_frequency = 950000 + i * 4000;
    result.symbol_rate = 2000000;
    many += blindscan::format_report_line(settings, result).text;
  }
  scratch_file lines(many);
  scratch_file known(
      "[A]\nDELIVERY_SYSTEM = DVBS\nFREQUENCY = 11000000\nPOLARIZATION = HORIZONTAL\n"
      "SYMBOL_RATE = 27500000\nINNER_FEC = 3/4\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"picture", {"--format", "svg", lines.path()}},
      {"changes", {"--format", "changes", "--known", known.path(), lines.path()}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = export_command();
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const command_output whole = run_command(argv);
    ASSERT_EQ(whole.status, 0) << c.name << ": " << whole.err;
    const std::string expected = text_of(whole);

    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const int pipe_size = fcntl(output[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(pipe_size, 0) << c.name;
    ASSERT_GT(expected.size(), static_cast<size_t>(pipe_size) + 1) << c.name;
    const pid_t child = start_export(c.args, {STDIN_FILENO, output[1], STDERR_FILENO});
    close(output[1]);
    std::string taken = take(output[0], 1);
    kill(child, SIGTERM);
    taken += take(output[0], expected.size() + 1);
    close(output[0]);
    std::optional<int> status = ended_within(child, 10);
    if (!status) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(status.has_value()) << c.name << ": still running 10 s after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
        << c.name << ": status " << *status;
    EXPECT_EQ(taken, expected) << c.name;
  }
}

// Stop signals that cannot be watched (no descriptor left for them, as
// under `ulimit -n 4` with the input on descriptor 3) end the run at once
// with a message, rather than leaving it blocked to every signal but
// SIGKILL.
TEST_F(Export, StopSignalsThatCannotBeWatchedEndTheRunWithAMessage) {
  if (export_command().front().find("valgrind") != std::string::npos) {
    GTEST_SKIP() << "valgrind keeps descriptors of its own below a limit this low";
  }
  int input[2], output[2], errors[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
  // The input never ends while its writing end is held here.
  const pid_t child = start_export({"/proc/self/fd/0"}, {input[0], output[1], errors[1]}, 4);
  close(input[0]);
  close(output[1]);
  close(errors[1]);
  std::optional<int> status = ended_within(child, 20);
  if (!status) {
    kill(child, SIGTERM);
    status = ended_within(child, 5);
  }
  if (!status) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(input[1]);
  const std::string written = take(output[0], 1 << 20);
  const std::string err = take(errors[0], 1 << 20);
  close(output[0]);
  close(errors[0]);
  ASSERT_TRUE(status.has_value()) << "still running 5 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << "status " << *status;
  // EMFILE, as the receiver's C library words it.
  EXPECT_EQ(err.rfind("blindscan-export: cannot watch for stop signals: ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_EQ(written, "");
}

// The report lines of a satellite's list as the simulated driver sweeps it
// in both polarisations of one LNB band (exact: the list's own values,
// nothing missed), formatted by the tool's own formatter.
std::vector<std::string> swept_lines(const std::string& list, bool high_band, bool exact) {
  std::vector<std::string> lines;
  for (const bool vertical : {false, true}) {
    std::vector<std::string> args = {sim_binary(), "--satellite", list, "--lnb",
                                     high_band ? "ku-high" : "ku-low", "--polarisation",
                                     vertical ? "vertical" : "horizontal", "--print-sweep"};
    if (exact) args.push_back("--exact");
    const command_output sweep = run_command(args);
    EXPECT_EQ(sweep.status, 0) << sweep.err;
    blindscan::scan_settings settings;
    settings.vertical = vertical;
    settings.high_band = high_band;
    for (const timed_line& result : sweep.lines) {
      blindscan::bs_result r;
      blindscan::parse_bs_result(result.text.c_str(), r);
      lines.push_back(blindscan::format_report_line(settings, r).text);
    }
  }
  return lines;
}

// The report lines of Astra 23.5E's Ku low and high band scans in both
// polarisations, as the simulated driver serves them.
std::vector<std::string> astra_lines() {
  std::vector<std::string> lines = swept_lines("/usr/share/dvb/dvb-s/Astra-23.5E", false, false);
  for (std::string& line : swept_lines("/usr/share/dvb/dvb-s/Astra-23.5E", true, false)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

// A real renderer draws the picture of a real satellite's scan: each box
// has its fill at its centre, the picture's background lies between two
// carriers of a row, and each box sits where the axis's own ticks put its
// frequency and spans its occupied bandwidth.
TEST_F(Export, BandPlanOfARealSatelliteRendersAsLaidOut) {
  need("rsvg-convert", "librsvg2-bin");
  need("xmllint", "libxml2-utils");
  const std::vector<std::string> lines = astra_lines();
  ASSERT_GT(lines.size(), 50u);
  const std::string name = "Astra 23.5\xc2\xb0" "E <3B> & \"co\"";
  const command_output exported =
      export_lines(joined(lines), {"--format", "svg", "--name", name, "--position", "23.5E"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string svg = text_of(exported);
  scratch_file picture(svg);
  const command_output lint = run_command({"xmllint", "--noout", picture.path()});
  EXPECT_EQ(lint.status, 0) << lint.err;
  const command_output heading = run_command(
      {"xmllint", "--xpath", "string(//*[local-name()='text'][1])", picture.path()});
  EXPECT_EQ(text_of(heading), name + "\n");
  std::string error;
  const std::optional<png_image> image = rendered(svg, error);
  ASSERT_TRUE(image.has_value()) << error;
  EXPECT_EQ(image->width, 1200u);

  // The axis as its ticks give it: pixels per kHz from the first and last.
  const auto ticks = svg_elements(svg, "text", "tick");
  ASSERT_GE(ticks.size(), 5u);
  const double x0 = std::stod(ticks.front().at("x")), x1 = std::stod(ticks.back().at("x"));
  const double f0 = std::stod(ticks.front().at("body")) * 1000;
  const double f1 = std::stod(ticks.back().at("body")) * 1000;
  const auto x_of = [&](double khz) { return x0 + (khz - f0) * (x1 - x0) / (f1 - f0); };

  const auto boxes = svg_elements(svg, "rect", "transponder");
  EXPECT_GT(boxes.size(), 40u);
  EXPECT_LT(boxes.size(), lines.size()) << "the bands' overlap is drawn once";
  const rgb background = colour_of("#ffffff");
  std::map<std::string, std::vector<std::pair<double, double>>> rows;  // y: [x, x + width]
  for (const auto& box : boxes) {
    const double x = std::stod(box.at("x")), width = std::stod(box.at("width"));
    const double y = std::stod(box.at("y")), height = std::stod(box.at("height"));
    rows[box.at("y")].push_back({x, x + width});
    std::istringstream title(box.at("title"));
    std::string polarisation, system, inversion, pilot, fec, modulation, rolloff;
    double khz = 0, rate = 0;
    title >> polarisation >> khz >> rate >> system >> inversion >> pilot >> fec >> modulation >>
        rolloff;
    const double factor = rolloff == "ROLLOFF_20" ? 1.20 : rolloff == "ROLLOFF_25" ? 1.25 : 1.35;
    EXPECT_NEAR(x + width / 2, x_of(khz), 1.0) << box.at("title");
    if (width > 1.0) {
      EXPECT_NEAR(width, x_of(khz + rate * factor / 1000) - x_of(khz), 1.0) << box.at("title");
    }
    if (width < 3) continue;
    const rgb centre = image->at(static_cast<uint32_t>(x + width / 2),
                                 static_cast<uint32_t>(y + height / 2));
    EXPECT_EQ(centre, colour_of(box.at("fill"))) << box.at("title");
  }
  size_t gaps = 0;
  for (auto& [y, spans] : rows) {
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
      if (spans[i].first - spans[i - 1].second < 3) continue;
      const double middle = (spans[i].first + spans[i - 1].second) / 2;
      EXPECT_EQ(image->at(static_cast<uint32_t>(middle), static_cast<uint32_t>(std::stod(y) + 17)),
                background)
          << "between the carriers at x " << spans[i - 1].second << " and " << spans[i].first;
      ++gaps;
    }
  }
  EXPECT_GT(gaps, 5u);
}

// A receiver's satellites.xml made of the export's own <sat> elements (one
// per satellite, which xmllint reads as XML) is a known list: the scan it
// was made from, compared with it, has nothing new, gone or changed and no
// offset; the other satellite is left alone.
TEST_F(Export, ItsOwnSatellitesXmlIsAKnownListForTheSameScan) {
  need("xmllint", "libxml2-utils");
  const std::vector<std::string> lines = astra_lines();
  ASSERT_GT(lines.size(), 50u);
  const command_output astra = export_lines(
      joined(lines), {"--format", "satellites-xml", "--name", "Astra 3B & 3C", "--position",
                      "23.5E"});
  const command_output other = export_lines(
      joined(sample_lines()), {"--format", "satellites-xml", "--position", "55.5W"});
  ASSERT_EQ(astra.status, 0) << astra.err;
  ASSERT_EQ(other.status, 0) << other.err;
  scratch_file satellites("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by a test -->\n"
                          "<satellites>\n" + text_of(other) + text_of(astra) + "</satellites>\n");
  const command_output lint = run_command({"xmllint", "--noout", satellites.path()});
  ASSERT_EQ(lint.status, 0) << lint.err;

  const command_output changes = export_lines(
      joined(lines), {"--format", "changes", "--known", satellites.path(), "--position", "23.5E"});
  ASSERT_EQ(changes.status, 0) << changes.err;
  ASSERT_EQ(changes.lines.size(), 2u) << text_of(changes);
  EXPECT_EQ(changes.lines[0].text.rfind("# Astra 3B & 3C: ", 0), 0u) << changes.lines[0].text;
  EXPECT_NE(changes.lines[0].text.find(" 0 new, 0 gone, 0 changed, offset +0.000 MHz\n"),
            std::string::npos)
      << changes.lines[0].text;
  EXPECT_EQ(changes.lines[1].text, "offset 0\n");

  const command_output unchosen =
      export_lines(joined(lines), {"--format", "changes", "--known", satellites.path()});
  EXPECT_EQ(unchosen.status, 2);
  EXPECT_EQ(unchosen.err, "blindscan-export: " + satellites.path() +
                              ": the known list holds 2 satellites; --position chooses one\n");
  EXPECT_TRUE(unchosen.lines.empty());
}

// Astra 23.5E as it is "now": a copy of Debian's list with two carriers
// taken off, one added and two altered, scanned through the real tool by
// the simulated driver as a demodulator measures (an LNB 1.8 MHz off, each
// carrier's own errors, narrow ones missed now and then: seed 9 misses two
// in the top 300 MHz of the Ku high band, which the scan covers). Compared
// with Debian's list, the changes are exactly those, plus the carriers the
// driver missed, which its printed sweep shows; the picture marks the same.
TEST_F(Export, ChangesOfARealSatelliteAreFoundThroughAScan) {
  need("rsvg-convert", "librsvg2-bin");
  if (access(tool_binary().c_str(), X_OK) != 0 || !simulator_unavailable().empty()) {
    if (running_in_ci()) FAIL() << "the tool or the simulator cannot run here";
    GTEST_SKIP() << "the tool or the simulator cannot run here";
  }
  const std::string listed_path = "/usr/share/dvb/dvb-s/Astra-23.5E";
  std::ifstream listed_file(listed_path);
  if (!listed_file) {
    if (running_in_ci()) FAIL() << listed_path << " is missing (package dtv-scan-tables)";
    GTEST_SKIP() << listed_path << " is missing (package dtv-scan-tables)";
  }
  std::ostringstream listed_text;
  listed_text << listed_file.rdbuf();

  // The blocks of the list, edited by their horizontal frequency.
  std::vector<std::string> blocks;
  {
    const std::string text = listed_text.str();
    for (size_t at = text.find('['); at != std::string::npos;) {
      const size_t next = text.find("\n[", at);
      blocks.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
      at = next == std::string::npos ? next : next + 1;
    }
  }
  const auto block_at = [&blocks](const std::string& khz) -> std::string* {
    for (std::string& b : blocks) {
      if (b.find("FREQUENCY = " + khz + "\n") != std::string::npos &&
          b.find("POLARIZATION = HORIZONTAL") != std::string::npos) {
        return &b;
      }
    }
    return nullptr;
  };
  const auto edit = [&block_at](const std::string& khz, const std::string& from,
                                const std::string& to) {
    std::string* b = block_at(khz);
    ASSERT_NE(b, nullptr) << khz;
    const size_t at = b->find(from);
    ASSERT_NE(at, std::string::npos) << khz << ": " << from;
    b->replace(at, from.size(), to);
  };
  for (const char* taken_off : {"12605000", "12631000"}) {
    std::string* b = block_at(taken_off);
    ASSERT_NE(b, nullptr) << taken_off;
    b->clear();
  }
  ASSERT_NO_FATAL_FAILURE(edit("12525000", "SYMBOL_RATE = 27500000", "SYMBOL_RATE = 30000000"));
  ASSERT_NO_FATAL_FAILURE(edit("12565000", "DELIVERY_SYSTEM = DVBS\n",
                               "DELIVERY_SYSTEM = DVBS2\n\tMODULATION = PSK/8\n"));
  std::string now_text;
  for (const std::string& b : blocks) now_text += b;
  now_text += "\n[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS2\n\tFREQUENCY = 12470000\n"
              "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 10000000\n\tINNER_FEC = 3/4\n"
              "\tMODULATION = PSK/8\n";
  scratch_file now(now_text);

  const std::vector<std::string> sweep_options = {"--satellite", now.path(), "--lnb", "ku-high",
                                                  "--polarisation", "horizontal",
                                                  "--seed", "9", "--lnb-offset", "1800"};
  const scan_run scan = run_scan("", {"1850", "2150", "2", "45", "0", "1", "0"}, {}, sweep_options);
  ASSERT_EQ(scan.status, 0) << scan.err;
  std::string lines;
  for (const std::string& line : scan.texts()) lines += line;

  // What the driver served: its printed sweep within the band scanned.
  std::vector<std::string> printed_argv = {sim_binary()};
  printed_argv.insert(printed_argv.end(), sweep_options.begin(), sweep_options.end());
  printed_argv.push_back("--print-sweep");
  const command_output printed = run_command(printed_argv);
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::vector<long> served_khz;
  for (const timed_line& result : printed.lines) {
    const long if_khz = std::stol(result.text.substr(result.text.find(' ') + 1));
    if (if_khz >= 1850000 && if_khz <= 2150000) served_khz.push_back(if_khz + 10600000);
  }
  // Gone: the two taken off, and what the driver missed of the rest.
  std::set<long> gone = {12605000, 12631000};
  blindscan_sim::scenario_error channel_error;
  const auto now_channels = blindscan_sim::parse_channel_file(now_text, channel_error);
  ASSERT_TRUE(now_channels.has_value()) << channel_error.line << ": " << channel_error.message;
  for (const blindscan_sim::channel& c : *now_channels) {
    if (c.polarization != "HORIZONTAL" || c.frequency_khz < 12450000 ||
        c.frequency_khz > 12750000) {
      continue;
    }
    const bool served = std::any_of(served_khz.begin(), served_khz.end(), [&c](long khz) {
      return std::labs(khz - 1800 - c.frequency_khz) <= 100;
    });
    if (!served) gone.insert(c.frequency_khz);
  }
  EXPECT_GT(gone.size(), 2u) << "the seed's misses are among the changes too";

  const command_output changes = export_lines(
      lines, {"--format", "changes", "--known", listed_path, "--range", "12450-12750"});
  ASSERT_EQ(changes.status, 0) << changes.err;
  ASSERT_GE(changes.lines.size(), 2u);
  const std::string summary = changes.lines[0].text;
  EXPECT_EQ(summary.rfind("# Astra-23.5E: ", 0), 0u) << summary;
  EXPECT_NE(summary.find(" 1 new, " + std::to_string(gone.size()) + " gone, 2 changed, offset +1."),
            std::string::npos)
      << summary;
  const std::string offset_line = changes.lines[1].text;
  ASSERT_EQ(offset_line.rfind("offset ", 0), 0u) << offset_line;
  EXPECT_NEAR(std::stod(offset_line.substr(7)), 1800, 50) << "the offset set";
  std::set<long> gone_found;
  size_t added = 0, changed = 0;
  for (size_t i = 2; i < changes.lines.size(); ++i) {
    const std::string& line = changes.lines[i].text;
    const std::vector<std::string> f = fields_of(line);
    ASSERT_GE(f.size(), 7u) << line;
    EXPECT_EQ(f[1], "H") << line;
    if (f[0] == "gone") {
      gone_found.insert(std::stol(f[2]));
    } else if (f[0] == "new") {
      ++added;
      EXPECT_NEAR(std::stod(f[2]), 12470000, 100) << "as listed, the offset removed: " << line;
      EXPECT_NEAR(std::stod(f[3]), 10000, 10) << line;
      EXPECT_EQ(f[4] + " " + f[5] + " " + f[6], "DVB-S2 8PSK FEC_3_4") << line;
    } else if (f[0] == "changed") {
      ++changed;
      if (f[2] == "12525000") {
        const size_t at = line.find(" symbol rate 27500 -> ");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_NEAR(std::stod(line.substr(at + 22)), 30000, 20) << line;
        EXPECT_EQ(line.find(','), std::string::npos) << "nothing else changed: " << line;
      } else {
        EXPECT_EQ(f[2], "12565000") << line;
        EXPECT_EQ(f[4] + " " + f[5], "DVB-S2 8PSK") << line;
        // The list gives no modulation for it: unknown, so no change of it.
        const std::string tail = " DVB-S -> DVB-S2\n";
        EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << line;
      }
    } else {
      ADD_FAILURE() << line;
    }
  }
  EXPECT_EQ(gone_found, gone);
  EXPECT_EQ(added, 1u);
  EXPECT_EQ(changed, 2u);

  // The picture marks the same carriers, and a real renderer draws it.
  const command_output picture_output =
      export_lines(lines, {"--format", "svg", "--known", listed_path, "--range", "12450-12750"});
  ASSERT_EQ(picture_output.status, 0) << picture_output.err;
  const std::string svg = text_of(picture_output);
  EXPECT_EQ(svg_elements(svg, "rect", "new").size(), 1u);
  EXPECT_EQ(svg_elements(svg, "rect", "changed").size(), 2u);
  const auto gone_boxes = svg_elements(svg, "rect", "gone");
  EXPECT_EQ(gone_boxes.size(), gone.size());
  for (const auto& box : gone_boxes) {
    EXPECT_EQ(box.at("fill"), "none");
    EXPECT_EQ(box.at("title").rfind("gone: HORIZONTAL ", 0), 0u) << box.at("title");
  }
  std::string error;
  const std::optional<png_image> image = rendered(svg, error);
  ASSERT_TRUE(image.has_value()) << error;
  const auto at_left_edge = [&image](const std::map<std::string, std::string>& box) {
    return image->at(static_cast<uint32_t>(std::stod(box.at("x"))),
                     static_cast<uint32_t>(std::stod(box.at("y")) + std::stod(box.at("height")) / 2));
  };
  const auto centre = [&image](const std::map<std::string, std::string>& box) {
    return image->at(
        static_cast<uint32_t>(std::stod(box.at("x")) + std::stod(box.at("width")) / 2),
        static_cast<uint32_t>(std::stod(box.at("y")) + std::stod(box.at("height")) / 2));
  };
  EXPECT_EQ(at_left_edge(svg_elements(svg, "rect", "new").at(0)), colour_of("#d40000"));
  for (const auto& box : svg_elements(svg, "rect", "changed")) {
    EXPECT_EQ(at_left_edge(box), colour_of("#f28e2b")) << box.at("title");
  }
  for (const auto& box : gone_boxes) {
    if (std::stod(box.at("width")) > 8) {
      EXPECT_EQ(centre(box), colour_of("#ffffff")) << "empty: " << box.at("title");
    }
  }
}


// Debian's Anik F3 list, whose DVB-S carriers are turbo-coded 8PSK as on
// several North American satellites, swept exactly: compared with the list
// itself, and with the export's own DVBv5 file and satellites.xml <sat> of
// the sweep (which dvb-format-convert and xmllint read with their 8PSK),
// nothing is new or changed. Gone is only what no scan finds: the list's
// carrier of 201,500 kS/s, far beyond the tool's bounds.
TEST_F(Export, ARealListOfTurboCoded8pskComparedWithItsExactSweepChangesNothing) {
  need("dvb-format-convert", "dvb-tools");
  need("xmllint", "libxml2-utils");
  const std::string anik = "/usr/share/dvb/dvb-s/Anik-F3-119.0W";
  const std::vector<std::string> lines = swept_lines(anik, true, true);
  ASSERT_GT(lines.size(), 50u);
  const size_t turbo = static_cast<size_t>(std::count_if(
      lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" DVB-S INVERSION_") != std::string::npos &&
               line.find(" 8PSK ") != std::string::npos;
      }));
  ASSERT_GT(turbo, 20u) << "the sweep serves the list's DVB-S 8PSK";

  const command_output dvbv5 = export_lines(joined(lines), {});
  ASSERT_EQ(dvbv5.status, 0) << dvbv5.err;
  scratch_file own_dvbv5(text_of(dvbv5)), converted;
  const command_output convert = run_command(
      {"dvb-format-convert", "-I", "DVBV5", "-O", "DVBV5", own_dvbv5.path(), converted.path()});
  ASSERT_EQ(convert.status, 0) << convert.err;
  const std::string converted_text = converted.content();
  size_t psk8_blocks = 0;
  for (size_t at = 0; (at = converted_text.find("DELIVERY_SYSTEM = DVBS\n", at)) !=
                      std::string::npos;
       ++at) {
    const size_t end = converted_text.find("\n\n", at);
    if (converted_text.substr(at, end - at).find("MODULATION = PSK/8") != std::string::npos) {
      ++psk8_blocks;
    }
  }
  EXPECT_EQ(psk8_blocks, turbo) << "libdvbv5 reads the DVB-S 8PSK blocks as written";

  const command_output xml =
      export_lines(joined(lines), {"--format", "satellites-xml", "--position", "119.0W"});
  ASSERT_EQ(xml.status, 0) << xml.err;
  scratch_file own_xml(text_of(xml)), own_xml_with_mark("\xef\xbb\xbf" + text_of(xml));
  for (const scratch_file* file : {&own_xml, &own_xml_with_mark}) {
    const command_output counted = run_command(
        {"xmllint", "--xpath", "count(/sat/transponder[@system='0' and @modulation='2'])",
         file->path()});
    ASSERT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(text_of(counted), std::to_string(turbo) + "\n") << "xmllint's DVB-S 8PSK";
  }

  struct Case {
    const char* name;
    std::string known;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"Debian's list", anik, {}},
      {"the export's DVBv5 file", own_dvbv5.path(), {}},
      {"the export's <sat>", own_xml.path(), {"--position", "119.0W"}},
      {"the export's <sat> without --position", own_xml.path(), {}},
      {"the export's <sat> after a byte-order mark", own_xml_with_mark.path(),
       {"--position", "119W"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = {"--format", "changes", "--known", c.known};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const command_output changes = export_lines(joined(lines), options);
    ASSERT_EQ(changes.status, 0) << c.name << ": " << changes.err;
    EXPECT_EQ(changes.err, "") << c.name;
    ASSERT_GE(changes.lines.size(), 1u) << c.name;
    EXPECT_EQ(changes.lines[0].text.rfind("# ", 0), 0u) << c.name;
    std::string unexpected;
    for (size_t i = 1; i < changes.lines.size(); ++i) {
      const std::string& line = changes.lines[i].text;
      const std::vector<std::string> f = fields_of(line);
      const bool beyond_any_scan = f.size() >= 4 && f[0] == "gone" && std::stol(f[3]) > 45000;
      if (line.rfind("offset ", 0) != 0 && !beyond_any_scan) unexpected += line;
    }
    EXPECT_EQ(unexpected, "") << c.name;
  }
}

// Real lists hold distinct carriers that overlap: Eutelsat 16A's 11,041 MHz
// at 4,167 kS/s beside 11,043 MHz at 7,120, EchoStar 14's spot beams at one
// frequency with 20,000 and 21,500 kS/s, Eutelsat 8 West B's narrow
// carriers under a wide one's band. Each such list swept exactly in both Ku
// bands keeps every carrier the sweep served in its DVBv5 file, once (the
// bands' overlap, and a carrier the list gives twice with its rate 1 or 2 MHz
// apart), and compared with itself has nothing new or changed. Gone is only
// what no scan here finds: another spot beam's carrier at a frequency the
// sweep served (the simulator serves a frequency's first entry, as one place
// receives one beam), 16APSK and 32APSK (a report line has no word for them,
// so the simulator serves none) or beyond the tool's symbol rates.
TEST_F(Export, RealListsOfOverlappingCarriersComparedWithTheirExactSweepsChangeNothing) {
  struct Case {
    const char* name;
    size_t listed_twice;  // served twice, a carrier the list gives twice
  };
  const Case cases[] = {
      {"EchoStar-14-119.0W", 0},
      {"Eutelsat-16A-16.0E", 2},  // 11,595/11,596 and 12,604/12,606 MHz at 30,000
      {"Amos-4.0W", 0},
      {"Astra-2F-28.2E", 0},
      {"Eutelsat-8-West-B-8.0W", 0},
  };
  for (const Case& c : cases) {
    const std::string list = std::string("/usr/share/dvb/dvb-s/") + c.name;
    std::vector<std::string> lines = swept_lines(list, false, true);
    for (std::string& line : swept_lines(list, true, true)) lines.push_back(std::move(line));
    ASSERT_GT(lines.size(), 10u) << c.name;
    const std::set<std::string> distinct(lines.begin(), lines.end());
    std::set<std::pair<std::string, std::string>> served;  // polarisation, kHz
    for (const std::string& line : lines) {
      const std::vector<std::string> f = fields_of(line);
      served.insert({f[1].substr(0, 1), f[2]});
    }

    const std::string dvbv5 = text_of(export_lines(joined(lines), {}));
    size_t blocks = 0;
    for (size_t at = 0; (at = dvbv5.find("[CHANNEL]", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, distinct.size() - c.listed_twice) << c.name;

    const command_output changes =
        export_lines(joined(lines), {"--format", "changes", "--known", list});
    ASSERT_EQ(changes.status, 0) << c.name << ": " << changes.err;
    ASSERT_GE(changes.lines.size(), 1u) << c.name;
    std::string unexpected;
    for (size_t i = 1; i < changes.lines.size(); ++i) {
      const std::string& line = changes.lines[i].text;
      const std::vector<std::string> f = fields_of(line);
      const bool not_here =
          f.size() >= 6 && f[0] == "gone" &&
          (std::stol(f[3]) > 45000 || served.count({f[1], f[2]}) > 0 || f[5] == "16APSK" ||
           f[5] == "32APSK");
      if (line.rfind("offset ", 0) != 0 && !not_here) unexpected += line;
    }
    EXPECT_EQ(unexpected, "") << c.name << ": " << changes.lines[0].text;
  }
}

// Any position a satellites.xml holds can be chosen (Intelsat 18 at 180.1E
// is 1801 in community files, 179.9W names the same place); of several
// <sat> at one position (files merged) the first is taken, and stderr says
// which, the status as it would be.
TEST_F(Export, AnyPositionAFileHoldsCanBeChosenAndTheFirstOfSeveralIsSaid) {
  const std::string line =
      "OK HORIZONTAL 11000000 27500000 DVB-S2 INVERSION_AUTO PILOT_AUTO FEC_3_4 8PSK "
      "ROLLOFF_AUTO \n";
  const auto sat = [](const std::string& name, const std::string& position) {
    return "<sat name=\"" + name + "\" position=\"" + position +
           "\"><transponder frequency=\"11000000\" symbol_rate=\"27500000\" "
           "polarization=\"0\" fec_inner=\"3\" system=\"1\" modulation=\"2\"/></sat>\n";
  };
  scratch_file merged("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n" +
                      sat("Intelsat 18 (180.1E)", "1801") + sat("Astra 3B", "235") +
                      sat("Hispasat 30W-5", "-300") + sat("Astra 3B (2014)", "235") +
                      sat("Hispasat (3600-x)", "3300") + "</satellites>\n");
  struct Case {
    const char* position;
    const char* name;  // in the summary
    std::string note;
  };
  const Case cases[] = {
      {"180.1E", "Intelsat 18 (180.1E)", ""},
      {"179.9W", "Intelsat 18 (180.1E)", ""},
      {"23.5E", "Astra 3B",
       "blindscan-export: " + merged.path() +
           ": the first of 2 <sat> elements at 23.5E is taken: \"Astra 3B\"\n"},
      {"30W", "Hispasat 30W-5",
       "blindscan-export: " + merged.path() +
           ": the first of 2 <sat> elements at 30.0W is taken: \"Hispasat 30W-5\"\n"},
  };
  for (const Case& c : cases) {
    const command_output changes = export_lines(
        line, {"--format", "changes", "--known", merged.path(), "--position", c.position});
    EXPECT_EQ(changes.status, 0) << c.position << ": " << changes.err;
    EXPECT_EQ(changes.err, c.note) << c.position;
    ASSERT_GE(changes.lines.size(), 1u) << c.position;
    EXPECT_EQ(changes.lines[0].text.rfind(std::string("# ") + c.name + ": ", 0), 0u)
        << c.position << ": " << changes.lines[0].text;
  }
}

}  // namespace
}  // namespace blindscan_e2e
