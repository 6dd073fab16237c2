// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Reading report lines from a descriptor and writing channel entries.
#include "export/export_run.h"

#include <poll.h>
#include <sys/times.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/decimal.h"
#include "export/band_plan.h"
#include "export/comparison.h"
#include "export/duplicate_filter.h"
#include "export/dvbv5_entry.h"
#include "export/report_reader.h"
#include "export/satellites_xml.h"
#include "export/xml_reader.h"

namespace blindscan_export {

namespace {

// After a stop, what is still to be written gets this long; output that
// cannot go out by then is given up.
constexpr unsigned long kStopGraceMs = 500;
// After a stop, at most this much more input is read: the lines already on
// their way (a pipe's worth), not an input that never ends.
constexpr size_t kStopDrainBytes = 65536;
// Writes after a poll never exceed what a pipe takes at once.
constexpr size_t kWriteChunk = 4096;

// Elapsed time in the clock ticks of times(), 100 a second on Linux. The
// call takes no time structure, so it holds on kernels with either kind of
// time calls, and brings no clock code into the receiver binaries; the
// count wraps, so only differences are taken, unsigned.
unsigned long ticks_now() {
  tms unused{};
  return static_cast<unsigned long>(::times(&unused));
}
constexpr unsigned long kTickMs = 10;

// The stop descriptor of a run, and whether and when a stop came.
class stop_watch {
 public:
  explicit stop_watch(int fd) : fd_(fd) {}
  int fd() const { return fd_; }
  bool watching() const { return fd_ >= 0 && !seen_; }
  bool seen() const { return seen_; }
  void see() {
    seen_ = true;
    seen_at_ = ticks_now();
  }
  // For poll: -1 (no limit) before a stop, then the time left.
  int timeout_ms() const {
    if (!seen_) return -1;
    const unsigned long spent = (ticks_now() - seen_at_) * kTickMs;
    return spent < kStopGraceMs ? static_cast<int>(kStopGraceMs - spent) : 0;
  }

 private:
  int fd_;
  bool seen_ = false;
  unsigned long seen_at_ = 0;
};

enum class write_result { written, failed, given_up };

// Writes all of `text`; with a stop descriptor, waits for the output beside
// it, so that a stop is seen while a reader takes nothing, and gives up once
// the time after a stop has run out.
write_result write_all(int fd, const char* text, size_t size, stop_watch& stop) {
  while (size > 0) {
    size_t chunk = size;
    if (stop.fd() >= 0) {
      pollfd fds[2] = {{fd, POLLOUT, 0}, {stop.fd(), POLLIN, 0}};
      const int ready = ::poll(fds, stop.watching() ? 2 : 1, stop.timeout_ms());
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return write_result::given_up;
      if (ready > 0 && stop.watching() && fds[1].revents != 0) {
        stop.see();
        continue;
      }
      chunk = size < kWriteChunk ? size : kWriteChunk;
    }
    const ssize_t written = ::write(fd, text, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return write_result::failed;
    }
    text += written;
    size -= static_cast<size_t>(written);
  }
  return write_result::written;
}

bool write_text(int fd, const char* text) {
  stop_watch none(-1);
  return write_all(fd, text, std::strlen(text), none) == write_result::written;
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

// "blindscan-export: 12: why ('FIELD')\n", with what a terminal could take
// for a command, or is no character, shown as '?': a control character
// (below 0x20, DEL, U+0080 to U+009F such as the 8-bit CSI) as one, a byte
// that is not part of UTF-8 text XML takes each.
message line_message(uint64_t line_number, const line_verdict& verdict) {
  message m{};
  blindscan::text_builder text(m.text);
  text.append("blindscan-export: ")
      .append(unsigned_decimal(line_number).text)
      .append(": ")
      .append(describe(verdict.problem));
  if (!verdict.field.empty()) {
    char raw[kMaxLineLength + 1] = {};
    const size_t size = verdict.field.size() < kMaxLineLength ? verdict.field.size()
                                                              : kMaxLineLength;
    std::memcpy(raw, verdict.field.data(), size);
    char field[kMaxLineLength + 1] = {};
    size_t used = 0;
    for (size_t i = 0; i < size;) {
      const shown_character c =
          shown_character_at(reinterpret_cast<const unsigned char*>(raw + i));
      if (!c.shown) {
        field[used++] = '?';
        i += c.length;
        continue;
      }
      for (size_t k = 0; k < c.length; ++k) field[used++] = raw[i++];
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
  buffered_output(int fd, stop_watch& stop) : fd_(fd), stop_(stop) {}
  bool put(const char* text) override {
    for (; *text != '\0'; ++text) {
      if (used_ == sizeof buffer_ && !write_held(whole_lines())) return false;
      buffer_[used_++] = *text;
    }
    return true;
  }
  bool flush() { return write_held(used_); }
  write_result result() const { return result_; }

 private:
  // What the buffer holds up to its last line's end (all of it when no
  // line ends there): output given up after a stop ends at a line's end.
  size_t whole_lines() const {
    size_t size = used_;
    while (size > 0 && buffer_[size - 1] != '\n') --size;
    return size > 0 ? size : used_;
  }
  bool write_held(size_t size) {
    result_ = write_all(fd_, buffer_, size, stop_);
    std::memmove(buffer_, buffer_ + size, used_ - size);
    used_ -= size;
    return result_ == write_result::written;
  }
  int fd_;
  stop_watch& stop_;
  char buffer_[4096] = {};
  size_t used_ = 0;
  write_result result_ = write_result::written;
};

// The lines of one run, taken one at a time.
class exporter {
 public:
  exporter(const export_options& options, const known_list* known,
           int output_fd, int error_fd, stop_watch& stop)
      : options_(options),
        known_(known),
        output_fd_(output_fd),
        error_fd_(error_fd),
        stop_(stop) {}

  write_result begin() {
    if (options_.format != output_format::satellites_xml) return write_result::written;
    return write_output(
        format_sat_opening(options_.name, options_.position_tenths).text);
  }

  write_result take_line(std::string_view line, bool overlong) {
    ++line_number_;
    found_transponder t;
    const line_verdict verdict =
        overlong ? line_verdict{line_problem::too_long, {}}
                 : read_report_line(line, t);
    if (verdict.problem != line_problem::none) {
      skipped_ = true;
      (void)write_text(error_fd_, line_message(line_number_, verdict).text);
      return write_result::written;
    }
    if (seen_.seen_before(t)) return write_result::written;
    if (known_ != nullptr) compared_.add(t);
    if (options_.format == output_format::svg) {
      plan_.add(t);
      return write_result::written;
    }
    if (options_.format == output_format::changes) return write_result::written;
    if (options_.format == output_format::satellites_xml) {
      return write_output(format_xml_transponder(t).text);
    }
    return write_output(format_dvbv5_entry(t).text);
  }

  write_result finish() {
    if (known_ != nullptr) {
      const frequency_range range{options_.range_low_khz, options_.range_high_khz};
      const symbol_rate_range rates{options_.symbol_rate_low_ksyms,
                                    options_.symbol_rate_high_ksyms};
      compared_.compare(*known_, options_.has_range ? &range : nullptr,
                        options_.has_symbol_rates ? &rates : nullptr);
    }
    if (options_.format == output_format::svg ||
        options_.format == output_format::changes) {
      buffered_output out(output_fd_, stop_);
      if (write_document(out) && out.flush()) {
        return write_result::written;
      }
      if (out.result() == write_result::given_up) return write_result::given_up;
      (void)write_text(error_fd_, failure_message("write output", errno).text);
      return write_result::failed;
    }
    if (options_.format != output_format::satellites_xml) return write_result::written;
    return write_output(kSatClosing);
  }

  bool lines_skipped() const { return skipped_; }
  // More transponders arrived than a comparison holds: it would call gone
  // what was found.
  bool too_many_to_compare() const {
    return known_ != nullptr && compared_.left_out() > 0;
  }

 private:
  bool write_document(buffered_output& out) {
    const char* name = options_.name;
    if (name == nullptr && known_ != nullptr && *known_->name() != '\0') {
      name = known_->name();
    }
    if (options_.format == output_format::changes) {
      return compared_.write_changes(name != nullptr ? name : "Blind scan", out);
    }
    if (known_ != nullptr) {
      constexpr carrier_mark kMarks[] = {carrier_mark::none, carrier_mark::added,
                                         carrier_mark::changed, carrier_mark::gone};
      for (size_t i = 0; i < compared_.found_count(); ++i) {
        plan_.mark(i, kMarks[static_cast<size_t>(compared_.of_found(i))]);
      }
      compared_.for_each_gone(
          [this](const carrier& c) { plan_.add_gone(c); });
    }
    return plan_.write_svg(name, options_.has_position, options_.position_tenths, out);
  }

  write_result write_output(const char* text) const {
    const write_result result = write_all(output_fd_, text, std::strlen(text), stop_);
    if (result == write_result::failed) {
      (void)write_text(error_fd_, failure_message("write output", errno).text);
    }
    return result;
  }

  const export_options& options_;
  const known_list* known_;
  int output_fd_;
  int error_fd_;
  stop_watch& stop_;
  uint64_t line_number_ = 0;
  bool skipped_ = false;
  duplicate_filter seen_;
  band_plan plan_;
  comparison compared_;
};

enum class readiness { input, nothing };

// Waits until the input can be read, or a stop comes; once stopped, only
// looks whether the input has something left.
readiness wait_for_input(int input_fd, stop_watch& stop) {
  if (stop.fd() < 0) return readiness::input;
  pollfd fds[2] = {{input_fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
  const int ready = ::poll(fds, stop.watching() ? 2 : 1, stop.seen() ? 0 : -1);
  if (ready < 0) return errno == EINTR ? readiness::nothing : readiness::input;
  // The stop first: an input that never runs dry must not hide it.
  if (stop.watching() && fds[1].revents != 0) {
    stop.see();
    return readiness::nothing;
  }
  return fds[0].revents != 0 ? readiness::input : readiness::nothing;
}

// Whether a stop has come, without waiting.
bool stop_came(int stop_fd) {
  if (stop_fd < 0) return false;
  pollfd fd = {stop_fd, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && fd.revents != 0;
}

// The outcome of a write that did not succeed.
export_outcome cut_short(write_result result, bool lines_skipped) {
  return {result == write_result::given_up ? export_stop::stopped
                                           : export_stop::write_failed,
          lines_skipped};
}

}  // namespace

export_outcome run_export(const export_options& options, int input_fd,
                          int output_fd, int error_fd, int stop_fd,
                          const known_list* known) {
  stop_watch stop(stop_fd);
  exporter out(options, known, output_fd, error_fd, stop);
  export_outcome outcome;
  write_result written = out.begin();
  if (written != write_result::written) return cut_short(written, false);

  // One byte beyond the longest line, for a carriage return before the
  // newline.
  char line[kMaxLineLength + 1];
  size_t length = 0;
  bool overlong = false;
  size_t drained = 0;
  bool cut = false;  // the input was left unread after a stop
  for (;;) {
    const bool stopped_before = stop.seen();
    const readiness ready = wait_for_input(input_fd, stop);
    if (ready == readiness::nothing) {
      // Lines already on their way are kept: the input is drained first.
      if (stopped_before) {
        outcome.stop = export_stop::stopped;
        break;
      }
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
      outcome.stop = stop.seen() ? export_stop::stopped : export_stop::end_of_input;
      break;
    }
    for (ssize_t i = 0; i < count; ++i) {
      if (chunk[i] == '\n') {
        written = out.take_line({line, length}, overlong);
        if (written != write_result::written) return cut_short(written, out.lines_skipped());
        length = 0;
        overlong = false;
      } else if (length < sizeof line) {
        line[length++] = chunk[i];
      } else {
        overlong = true;
      }
    }
    if (stop.seen()) {
      drained += static_cast<size_t>(count);
      if (drained >= kStopDrainBytes) {
        outcome.stop = export_stop::stopped;
        cut = true;
        break;
      }
    }
  }
  // A comparison with an input that could not be read whole would call
  // gone what was never read.
  if (outcome.stop == export_stop::read_failed &&
      options.format == output_format::changes) {
    outcome.lines_skipped = out.lines_skipped();
    return outcome;
  }
  if ((length > 0 || overlong) && !cut) {
    written = out.take_line({line, length}, overlong);
    if (written != write_result::written) return cut_short(written, out.lines_skipped());
  }
  if (out.too_many_to_compare()) {
    (void)write_text(error_fd,
                     "blindscan-export: more than 2048 transponders found, too many "
                     "to compare\n");
    return {export_stop::too_many_found, out.lines_skipped()};
  }
  written = out.finish();
  if (written != write_result::written) return cut_short(written, out.lines_skipped());
  outcome.lines_skipped = out.lines_skipped();
  // A stop while the output was being written lets it be finished, then
  // ends the run as any other stop.
  if (stop.seen() || stop_came(stop_fd)) outcome.stop = export_stop::stopped;
  return outcome;
}

}  // namespace blindscan_export
