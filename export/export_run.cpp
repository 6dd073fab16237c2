// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading report lines from a descriptor and writing channel entries.
#include "export/export_run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/decimal.h"
#include "export/band_plan.h"
#include "export/duplicate_filter.h"
#include "export/dvbv5_entry.h"
#include "export/report_reader.h"
#include "export/satellites_xml.h"

namespace blindscan_export {

namespace {

bool write_all(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool write_text(int fd, const char* text) {
  return write_all(fd, text, std::strlen(text));
}

struct message {
  char text[256];
};

struct decimal_text {
  char text[21];
};

decimal_text unsigned_decimal(uint64_t value) {
  decimal_text decimal{};
  char reversed[20];
  size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10u);
    value /= 10u;
  } while (value != 0);
  for (size_t i = 0; i < count; ++i) decimal.text[i] = reversed[count - 1 - i];
  return decimal;
}

// "blindscan-export: 12: why ('FIELD')\n", with control characters of the
// field shown as '?'.
message line_message(uint64_t line_number, const line_verdict& verdict) {
  message m{};
  blindscan::text_builder text(m.text);
  text.append("blindscan-export: ")
      .append(unsigned_decimal(line_number).text)
      .append(": ")
      .append(describe(verdict.problem));
  if (!verdict.field.empty()) {
    char field[kMaxLineLength + 1] = {};
    for (size_t i = 0; i < verdict.field.size() && i < kMaxLineLength; ++i) {
      const auto c = static_cast<unsigned char>(verdict.field[i]);
      field[i] = c < 0x20 || c == 0x7f ? '?' : verdict.field[i];
    }
    text.append(" ('").append(field).append("')");
  }
  text.append("\n");
  return m;
}

message failure_message(const char* what, int error) {
  message m{};
  blindscan::text_builder(m.text)
      .append("blindscan-export: cannot ")
      .append(what)
      .append(": ")
      .append(std::strerror(error))
      .append("\n");
  return m;
}

// Output through a fixed buffer, written when full and at the end.
class buffered_output : public text_sink {
 public:
  explicit buffered_output(int fd) : fd_(fd) {}
  bool put(const char* text) override {
    for (; *text != '\0'; ++text) {
      if (used_ == sizeof buffer_ && !flush()) return false;
      buffer_[used_++] = *text;
    }
    return true;
  }
  bool flush() {
    const bool ok = write_all(fd_, buffer_, used_);
    used_ = 0;
    return ok;
  }

 private:
  int fd_;
  char buffer_[4096] = {};
  size_t used_ = 0;
};

// The lines of one run, taken one at a time.
class exporter {
 public:
  exporter(const export_options& options, int output_fd, int error_fd)
      : options_(options), output_fd_(output_fd), error_fd_(error_fd) {}

  bool begin() {
    if (options_.format != output_format::satellites_xml) return true;
    return write_output(
        format_sat_opening(options_.name, options_.position_tenths).text);
  }

  bool take_line(std::string_view line, bool overlong) {
    ++line_number_;
    found_transponder t;
    const line_verdict verdict =
        overlong ? line_verdict{line_problem::too_long, {}}
                 : read_report_line(line, t);
    if (verdict.problem != line_problem::none) {
      skipped_ = true;
      (void)write_text(error_fd_, line_message(line_number_, verdict).text);
      return true;
    }
    if (seen_.seen_before(t)) return true;
    if (options_.format == output_format::svg) {
      plan_.add(t);
      return true;
    }
    if (options_.format == output_format::satellites_xml) {
      return write_output(format_xml_transponder(t).text);
    }
    return write_output(format_dvbv5_entry(t).text);
  }

  bool finish() {
    if (options_.format == output_format::svg) {
      buffered_output out(output_fd_);
      if (plan_.write_svg(options_.name, options_.has_position,
                          options_.position_tenths, out) &&
          out.flush()) {
        return true;
      }
      (void)write_text(error_fd_, failure_message("write output", errno).text);
      return false;
    }
    if (options_.format != output_format::satellites_xml) return true;
    return write_output(kSatClosing);
  }

  bool lines_skipped() const { return skipped_; }

 private:
  bool write_output(const char* text) const {
    if (write_text(output_fd_, text)) return true;
    (void)write_text(error_fd_, failure_message("write output", errno).text);
    return false;
  }

  const export_options& options_;
  int output_fd_;
  int error_fd_;
  uint64_t line_number_ = 0;
  bool skipped_ = false;
  duplicate_filter seen_;
  band_plan plan_;
};

enum class readiness { input, stop, nothing };

// Waits until the input can be read or `stop_fd` is readable; once
// `stopping`, only looks whether the input has something left.
readiness wait_for_input(int input_fd, int stop_fd, bool stopping) {
  if (stop_fd < 0) return readiness::input;
  pollfd fds[2] = {{input_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  const int ready = ::poll(fds, stopping ? 1 : 2, stopping ? 0 : -1);
  if (ready < 0) return errno == EINTR ? readiness::nothing : readiness::input;
  if (fds[0].revents != 0) return readiness::input;
  if (stopping || fds[1].revents != 0) return readiness::stop;
  return readiness::nothing;
}

}  // namespace

export_outcome run_export(const export_options& options, int input_fd,
                          int output_fd, int error_fd, int stop_fd) {
  exporter out(options, output_fd, error_fd);
  export_outcome outcome;
  if (!out.begin()) return {export_stop::write_failed, false};

  // One byte beyond the longest line, for a carriage return before the
  // newline.
  char line[kMaxLineLength + 1];
  size_t length = 0;
  bool overlong = false;
  bool stopping = false;
  for (;;) {
    const readiness ready = wait_for_input(input_fd, stop_fd, stopping);
    if (ready == readiness::nothing) continue;
    if (ready == readiness::stop) {
      // Lines already on their way are kept: the input is drained first.
      if (stopping) {
        outcome.stop = export_stop::stopped;
        break;
      }
      stopping = true;
      continue;
    }
    char chunk[512];
    const ssize_t count = ::read(input_fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      (void)write_text(error_fd, failure_message("read input", errno).text);
      outcome.stop = export_stop::read_failed;
      break;
    }
    if (count == 0) {
      outcome.stop = stopping ? export_stop::stopped : export_stop::end_of_input;
      break;
    }
    for (ssize_t i = 0; i < count; ++i) {
      if (chunk[i] == '\n') {
        if (!out.take_line({line, length}, overlong)) {
          return {export_stop::write_failed, out.lines_skipped()};
        }
        length = 0;
        overlong = false;
      } else if (length < sizeof line) {
        line[length++] = chunk[i];
      } else {
        overlong = true;
      }
    }
  }
  if ((length > 0 || overlong) && !out.take_line({line, length}, overlong)) {
    return {export_stop::write_failed, out.lines_skipped()};
  }
  if (!out.finish()) return {export_stop::write_failed, out.lines_skipped()};
  outcome.lines_skipped = out.lines_skipped();
  return outcome;
}

}  // namespace blindscan_export
