// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The simulated driver's behaviour.
#include "sim/driver_model.h"

#include <fcntl.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>

#include "sim/satellite.h"

namespace blindscan_sim {

namespace {

// Indices into a frontend's visible, failing and fault arrays; kFrontend stands for the frontend's
// directory itself.
constexpr int kControl = 0, kResult = 1, kFrontend = 2;

// Any driver_file other than control or result maps to the directory slot.
int index_of(driver_file file) {
  return file == driver_file::control  ? kControl
         : file == driver_file::result ? kResult
                                       : kFrontend;
}

// Up to five "%d" numbers from the start of a request, stopping at a NUL.
std::vector<long> request_numbers(const std::string& text) {
  std::vector<long> numbers;
  const char* p = text.c_str();
  // strtol skips leading whitespace, so the numbers are space-separated. Parsing stops at the
  // first text that is not a number or overflows a long, so '1 2 x 4 5' gives {1, 2}, and a sixth
  // number is never read.
  while (numbers.size() < 5) {
    char* end = nullptr;
    // errno is cleared first because strtol only sets it, on overflow.
    errno = 0;
    const long value = std::strtol(p, &end, 10);
    if (end == p || errno != 0) break;
    numbers.push_back(value);
    p = end;
  }
  return numbers;
}

}  // namespace

void access_log::write(const std::string& event) {
  // Without a log file every event is dropped.
  if (file_ == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // With 5 s and tv_nsec 123456789 the line starts '5.123456 '. The flush after each line keeps
  // the log complete if the process stops.
  std::fprintf(file_, "%lld.%06ld %s\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec / 1000, event.c_str());
  std::fflush(file_);
}

// Renders bytes as one double-quoted string with C-style escapes, so every event stays printable
// on a single log line.
std::string quoted(const std::string& bytes) {
  std::string text = "\"";
  for (const char c : bytes) {
    if (c == '\n') text += "\\n";
    else if (c == '\t') text += "\\t";
    else if (c == '\0') text += "\\0";
    else if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    }
    else if (c < ' ' || c > '~') {
      // char may be signed, so bytes from 0x80 up are negative and land here too. The unsigned
      // cast prints them as two hex digits, such as \xe9.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      text += hex;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::string open_flags_text(int flags) {
  // Only the access mode and these four flags are shown; any other flag bit is left out of the
  // log.
  std::string text = (flags & O_ACCMODE) == O_RDONLY   ? "O_RDONLY"
                     : (flags & O_ACCMODE) == O_WRONLY ? "O_WRONLY"
                                                       : "O_RDWR";
  if (flags & O_CREAT) text += "|O_CREAT";
  if (flags & O_EXCL) text += "|O_EXCL";
  if (flags & O_TRUNC) text += "|O_TRUNC";
  if (flags & O_APPEND) text += "|O_APPEND";
  return text;
}

driver_model::driver_model(scenario s, access_log& log,
                           std::function<int64_t()> now_ms, int32_t adapter,
                           dish lnb_dish)
    : scenario_(std::move(s)),
      log_(log),
      now_ms_(std::move(now_ms)),
      adapter_(adapter),
      dish_(std::move(lnb_dish)) {
  // Each state points at an element of scenario_, the model's own copy, so the pointer stays valid
  // while that vector is not resized. The steps are copied so that start can replace them per
  // frontend. Names use the script's index, not the slot.
  for (const frontend_script& script : scenario_.frontends) {
    frontend_state fe;
    fe.script = &script;
    fe.steps = script.steps;
    fe.name = "frontend/" + std::to_string(script.index);
    frontends_.push_back(fe);
  }
}

driver_model::entry driver_model::find(const std::string& path) const {
  // The root and /frontend exist whatever the frontends' visibility.
  if (path == "/" || path == "/frontend") return {node::directory};
  for (size_t slot = 0; slot < frontends_.size(); ++slot) {
    const frontend_state& fe = frontends_[slot];
    const std::string dir = "/" + fe.name;
    // rfind(dir, 0) is a prefix test. '/frontend/1' also prefixes '/frontend/10', but there rest
    // is '0', which matches nothing, and the loop moves on. A vanished frontend hides its whole
    // directory.
    if (path.rfind(dir, 0) != 0 || !fe.visible[kFrontend]) continue;
    const std::string rest = path.substr(dir.size());
    const int s = static_cast<int>(slot);
    if (rest.empty()) return {node::directory, s};
    if (rest == "/bs_ctrl" && fe.visible[kControl]) return {node::control, s};
    // bs_info is also absent while hide_result polls remain.
    if (rest == "/bs_info" && fe.visible[kResult] && fe.hidden_polls == 0) {
      return {node::result, s};
    }
  }
  return {};
}

std::vector<std::string> driver_model::list(const std::string& path) const {
  std::vector<std::string> names;
  if (path == "/") {
    names.push_back("frontend");
  } else if (path == "/frontend") {
    for (const frontend_state& fe : frontends_) {
      // substr(9) drops the 'frontend/' prefix, leaving the index.
      if (fe.visible[kFrontend]) names.push_back(fe.name.substr(9));
    }
  } else {
    const entry e = find(path);
    // A frontend directory lists only the files that find resolves at this moment.
    if (e.kind == node::directory && e.slot >= 0) {
      const std::string dir = path + "/";
      if (find(dir + "bs_ctrl").kind != node::none) names.push_back("bs_ctrl");
      if (find(dir + "bs_info").kind != node::none) names.push_back("bs_info");
    }
  }
  return names;
}

std::string driver_model::file_name(const open_file& file) const {
  // slot must index frontends_; handles only store slots that find or find_device returned.
  const frontend_state& fe = frontends_[static_cast<size_t>(file.slot)];
  if (file.kind == node::device) return device_name(fe);
  return fe.name + (file.kind == node::control ? "/bs_ctrl" : "/bs_info");
}

std::string driver_model::device_name(const frontend_state& fe) const {
  return "dvb/adapter" + std::to_string(adapter_) + "/frontend" +
         std::to_string(fe.script->index);
}

driver_model::entry driver_model::find_device(const std::string& path) const {
  const std::string adapter = "/adapter" + std::to_string(adapter_);
  // The device tree is separate from the control tree, and every frontend's device node exists
  // regardless of the visible flags.
  if (path == "/" || path == adapter) return {node::directory};
  for (size_t slot = 0; slot < frontends_.size(); ++slot) {
    if (path == adapter + "/frontend" +
                    std::to_string(frontends_[slot].script->index)) {
      return {node::device, static_cast<int>(slot)};
    }
  }
  return {};
}

std::vector<std::string> driver_model::list_devices(const std::string& path) const {
  std::vector<std::string> names;
  if (path == "/") {
    names.push_back("adapter" + std::to_string(adapter_));
  } else if (find_device(path).kind == node::directory) {
    for (const frontend_state& fe : frontends_) {
      names.push_back("frontend" + std::to_string(fe.script->index));
    }
  }
  return names;
}

int driver_model::open_device(const std::string& path, int flags,
                              uint64_t& handle) {
  const entry e = find_device(path);
  if (e.kind != node::device) {
    log_.write("open dvb" + path + " " + open_flags_text(flags) + " -> ENOENT");
    return -ENOENT;
  }
  frontend_state& fe = frontends_[static_cast<size_t>(e.slot)];
  // At most one writable open is allowed per frontend at a time; read-only opens are neither
  // counted nor limited.
  const bool writer = (flags & O_ACCMODE) != O_RDONLY;
  if (writer && fe.writers > 0) {
    log_.write("open " + device_name(fe) + " " + open_flags_text(flags) +
               " -> EBUSY");
    return -EBUSY;
  }
  if (writer) ++fe.writers;
  // Handles come from one counter shared with open, so device and control handles never collide.
  handle = next_handle_++;
  log_.write("open " + device_name(fe) + " " + open_flags_text(flags));
  open_files_[handle] = {e.slot, node::device, flags, {}};
  return 0;
}

void driver_model::log_lnb(const frontend_state& fe, const lnb_command& command) {
  log_.write("frontend " + std::to_string(fe.script->index) + " " + command.text);
}

int driver_model::ioctl(uint64_t handle, unsigned int command, uint64_t value,
                        void* data) {
  const auto it = open_files_.find(handle);
  if (it == open_files_.end() || it->second.kind != node::device) return -EBADF;
  frontend_state& fe = frontends_[static_cast<size_t>(it->second.slot)];
  const std::string name = "frontend " + std::to_string(fe.script->index);
  // dvb-core lets a read-only open only read.
  if ((it->second.flags & O_ACCMODE) == O_RDONLY && _IOC_DIR(command) != _IOC_READ) {
    // Only commands whose direction is exactly read pass here: FE_GET_INFO and FE_READ_STATUS do,
    // while the LNB and DiSEqC commands get EPERM. The log shows only the command's low byte.
    log_.write(name + " ioctl " + std::to_string(command & 0xff) +
               " on a read-only open -> EPERM");
    return -EPERM;
  }
  switch (command) {
    case FE_GET_INFO: {
      dvb_frontend_info info{};
      std::strncpy(info.name, "blindscan-sim", sizeof info.name - 1);
      info.type = FE_QPSK;
      info.frequency_min = static_cast<uint32_t>(kTunerLowKhz);
      info.frequency_max = static_cast<uint32_t>(kTunerHighKhz);
      info.symbol_rate_min = 1000000;
      info.symbol_rate_max = 45000000;
      info.caps = static_cast<fe_caps>(
          FE_CAN_INVERSION_AUTO | FE_CAN_FEC_1_2 | FE_CAN_FEC_2_3 |
          FE_CAN_FEC_3_4 | FE_CAN_FEC_5_6 | FE_CAN_FEC_7_8 | FE_CAN_FEC_AUTO |
          FE_CAN_QPSK | FE_CAN_RECOVER | FE_CAN_2G_MODULATION);
      // data must point at a full dvb_frontend_info, which is overwritten.
      std::memcpy(data, &info, sizeof info);
      log_.write(name + " get-info");
      return 0;
    }
    case FE_READ_STATUS: {
      // No status bit is ever set, so the frontend never reports a lock.
      const fe_status_t status{};
      std::memcpy(data, &status, sizeof status);
      log_.write(name + " read-status 0");
      return 0;
    }
    case FE_SET_VOLTAGE:
    case FE_SET_TONE:
    case FE_DISEQC_SEND_BURST: {
      // value is handed to the LNB model, and its error code becomes the ioctl's result.
      const lnb_command done = command == FE_SET_VOLTAGE ? set_voltage(fe.lnb, value)
                               : command == FE_SET_TONE  ? set_tone(fe.lnb, value)
                                                         : send_burst(fe.lnb, value);
      log_lnb(fe, done);
      return done.error;
    }
    case FE_DISEQC_SEND_MASTER_CMD: {
      dvb_diseqc_master_cmd message{};
      // Copies a whole dvb_diseqc_master_cmd from data; msg_len is passed to send_diseqc as it
      // stands.
      std::memcpy(&message, data, sizeof message);
      const lnb_command done = send_diseqc(fe.lnb, message.msg, message.msg_len);
      log_lnb(fe, done);
      return done.error;
    }
    default:
      log_.write(name + " ioctl " + std::to_string(command) + " -> ENOTTY");
      return -ENOTTY;
  }
}

int driver_model::open(const std::string& path, int flags, uint64_t& handle) {
  const entry e = find(path);
  // Directories and unknown paths give ENOENT; the log drops the leading '/'.
  if (e.kind != node::control && e.kind != node::result) {
    log_.write("open " + path.substr(1) + " " + open_flags_text(flags) +
               " -> ENOENT");
    return -ENOENT;
  }
  open_file file{e.slot, e.kind, flags, {}};
  // bs_info may only be opened read-only; bs_ctrl accepts any access mode and any number of opens.
  if (e.kind == node::result && (flags & O_ACCMODE) != O_RDONLY) {
    log_.write("open " + file_name(file) + " " + open_flags_text(flags) +
               " -> EACCES");
    return -EACCES;
  }
  handle = next_handle_++;
  log_.write("open " + file_name(file) + " " + open_flags_text(flags));
  open_files_[handle] = file;
  return 0;
}

void driver_model::release(uint64_t handle) {
  const auto it = open_files_.find(handle);
  // Unknown or already released handles are ignored.
  if (it == open_files_.end()) return;
  log_.write("close " + file_name(it->second));
  // Only writable device opens were counted in open_device, so only they are uncounted here.
  if (it->second.kind == node::device && (it->second.flags & O_ACCMODE) != O_RDONLY) {
    frontend_state& fe = frontends_[static_cast<size_t>(it->second.slot)];
    // dvb-core powers the LNB down once the last writer has gone.
    if (--fe.writers == 0 && fe.lnb.set) log_lnb(fe, power_down(fe.lnb));
  }
  open_files_.erase(it);
}

void driver_model::start(frontend_state& fe, const uint32_t (&bounds)[4]) {
  // The steps come from the dish's sweep for the LNB's current setting when the LNB has been set
  // and a dish is given, and otherwise from the scenario's sweep. With neither, the frontend keeps
  // the steps it has. Either sweep is cut to the requested bounds.
  if (fe.lnb.set && !dish_.empty()) {
    const std::vector<sweep_transponder> sweep = dish_.sweep(fe.lnb);
    fe.steps = sweep_steps(sweep, bounds);
    const auto setting = setting_of(fe.lnb, dish_.lnb());
    log_.write("sweep on " + fe.name + " with " +
               (setting ? setting_text(*setting) : std::string("the LNB unpowered")) +
               ": " + std::to_string(fe.steps.size()) + " of " +
               std::to_string(sweep.size()) + " transponders within the bounds");
  } else if (fe.script->sweep) {
    fe.steps = sweep_steps(*fe.script->sweep, bounds);
    log_.write("sweep on " + fe.name + ": " + std::to_string(fe.steps.size()) +
               " of " + std::to_string(fe.script->sweep->size()) +
               " transponders within the bounds");
  }
  // Every start resets progress, counter and result text, so a repeated request restarts the scan
  // from its first step.
  fe.started = true;
  fe.start_ms = now_ms_();
  fe.next_step = 0;
  fe.busy = 1;
  fe.counter = 0;
  fe.polls = 0;
  fe.result_text.clear();
  log_.write("scan started on " + fe.name);
}

void driver_model::apply(frontend_state& fe, const step& s) {
  for (const action& a : s.actions) {
    switch (a.what) {
      case action::kind::result:
        fe.result_text = a.text;
        // Counting in uint32_t wraps INT32_MAX to INT32_MIN instead of overflowing a signed int.
        fe.counter = static_cast<int32_t>(static_cast<uint32_t>(fe.counter) + 1u);
        log_.write("found on " + fe.name + " counter " +
                   std::to_string(fe.counter) + " " + quoted(a.text));
        break;
      case action::kind::counter:
        fe.counter = a.number;
        log_.write("counter on " + fe.name + " set to " +
                   std::to_string(a.number));
        break;
      case action::kind::control_text:
        fe.has_override = true;
        // A one-shot text that replaces the next bs_ctrl read.
        fe.control_override = a.text;
        break;
      case action::kind::fail_reads: {
        const int f = index_of(a.file);
        // Sets how many reads of that file fail, and how they fail.
        fe.failing[f] = a.number;
        fe.fault[f] = a.fault;
        break;
      }
      case action::kind::hide_result:
        fe.hidden_polls = a.number;
        log_.write("fault " + fe.name + "/bs_info hidden for " +
                   std::to_string(a.number) + " polls");
        break;
      case action::kind::vanish:
      case action::kind::appear: {
        const bool appear = a.what == action::kind::appear;
        fe.visible[index_of(a.file)] = appear;
        // Indexed like visible, so for the directory the suffix is empty and the log names the
        // directory itself.
        const char* names[] = {"/bs_ctrl", "/bs_info", ""};
        log_.write(std::string(appear ? "appear " : "fault vanish ") +
                   fe.name + names[index_of(a.file)]);
        break;
      }
      case action::kind::done:
        fe.busy = 0;
        break;
    }
  }
}

void driver_model::poll(frontend_state& fe) {
  ++fe.polls;
  // Polls are counted, and the hidden bs_info counts down, even before a scan starts.
  if (fe.hidden_polls > 0) --fe.hidden_polls;
  if (!fe.started) return;
  const std::vector<step>& steps = fe.steps;
  // Without a pace, each poll applies one step. With pace_ms, the due count follows the time since
  // start: a pace of 100 with 350 ms elapsed gives due 4 and applies steps 0 to 3 at once.
  size_t due = fe.next_step + 1;
  if (scenario_.pace_ms > 0) {
    due = static_cast<size_t>((now_ms_() - fe.start_ms) / scenario_.pace_ms) + 1;
  }
  while (fe.next_step < due && fe.next_step < steps.size()) {
    apply(fe, steps[fe.next_step++]);
  }
  // With 3 steps and no pace, polls 1 to 3 apply them, and busy drops only on poll 4, when due
  // reaches 4. A forever script stays busy.
  if (due > steps.size() && !fe.script->forever) fe.busy = 0;
}

std::string driver_model::read_now(frontend_state& fe, node kind, int& error) {
  error = 0;
  // Only bs_ctrl reads drive the scan; reading bs_info never advances it.
  if (kind == node::control) poll(fe);
  const int f = kind == node::control ? kControl : kResult;
  std::string text;
  if (kind == node::result) {
    text = fe.result_text;
  } else if (fe.has_override) {
    text = fe.control_override;
    fe.has_override = false;
  } else {
    // Progress is the share of steps applied, so 1 of 4 gives 25. Before a start, or with no
    // steps, it is 0 while busy and 100 otherwise; once not busy it is always 100.
    const int progress =
        fe.steps.empty() || !fe.started
            ? (fe.busy != 0 ? 0 : 100)
            : static_cast<int>(100 * fe.next_step / fe.steps.size());
    text = std::to_string(fe.busy) + " " + std::to_string(fe.counter) + " " +
           std::to_string(fe.busy != 0 ? progress : 100) + "\n";
  }
  // The fault is checked after the text is made, so a failed control read still polls and still
  // consumes a pending override. A fault other than eio fails the read with empty text and no
  // error.
  if (fe.failing[f] > 0) {
    --fe.failing[f];
    if (fe.fault[f] == read_fault::eio) {
      error = -EIO;
      return {};
    }
    return {};
  }
  return text;
}

int driver_model::read(uint64_t handle, off_t offset, size_t size,
                       std::string& out) {
  const auto it = open_files_.find(handle);
  if (it == open_files_.end()) return -EBADF;
  open_file& file = it->second;
  if (file.kind == node::device) return -EINVAL;
  const std::string name = file_name(file);
  // The text is taken only at offset 0, and later offsets read the same snapshot, so a reader that
  // reads in pieces sees one consistent text.
  if (offset == 0) {
    frontend_state& fe = frontends_[static_cast<size_t>(file.slot)];
    // The counter is captured before read_now, which may poll and change it.
    const int32_t counter = fe.counter;
    int error = 0;
    file.snapshot = read_now(fe, file.kind, error);
    if (error != 0) {
      log_.write("read " + name + " size " + std::to_string(size) +
                 " -> fault EIO");
      return error;
    }
    if (file.snapshot.empty()) {
      log_.write("read " + name + " size " + std::to_string(size) +
                 " -> empty");
    }
    if (file.kind == node::result && !file.snapshot.empty()) {
      log_.write("served " + fe.name + " counter " + std::to_string(counter));
    }
  }
  const auto from = static_cast<size_t>(offset);
  // An offset at or past the snapshot's end gives empty output and success.
  out = from < file.snapshot.size() ? file.snapshot.substr(from, size) : "";
  // An empty read at offset 0 was already logged above, so it is not logged twice.
  if (!out.empty() || offset != 0) {
    log_.write("read " + name + " offset " + std::to_string(offset) +
               " size " + std::to_string(size) + " -> " + quoted(out));
  }
  return 0;
}

int driver_model::write(uint64_t handle, const char* bytes, size_t size,
                        off_t offset, size_t& accepted) {
  const auto it = open_files_.find(handle);
  if (it == open_files_.end()) return -EBADF;
  const open_file& file = it->second;
  if (file.kind == node::device) return -EINVAL;
  frontend_state& fe = frontends_[static_cast<size_t>(file.slot)];
  const std::string data(bytes, size);
  // Trailing NULs are counted rather than quoted: '1 2 3 4 5' followed by three NULs logs the text
  // plus ' + 3 NUL'. An all-NUL buffer makes find_last_not_of return npos, and npos + 1 wraps to
  // 0, so nothing is quoted.
  const size_t text_end = data.find_last_not_of('\0') + 1;
  const size_t zeros = data.size() - text_end;
  log_.write("write " + file_name(file) + " offset " + std::to_string(offset) +
             " size " + std::to_string(size) + " " +
             quoted(data.substr(0, text_end)) +
             (zeros > 0 ? " + " + std::to_string(zeros) + " NUL" : ""));
  // The write is logged before this check, so a rejected write to bs_info still shows in the log.
  if (file.kind != node::control) return -EACCES;
  const request_fault fault = fe.script->request;
  if (fault == request_fault::eio) {
    log_.write("fault request write -> EIO");
    return -EIO;
  }
  accepted = size;
  // The request is the text up to the first NUL.
  std::string request = data.substr(0, data.find('\0'));
  if (fault == request_fault::short_write) {
    // A short write accepts at most 16 bytes and parses only those, so a longer request loses its
    // tail.
    accepted = size < 16 ? size : 16;
    if (request.size() > accepted) request.resize(accepted);
    log_.write("fault request write short: " + std::to_string(accepted) +
               " of " + std::to_string(size) + " bytes");
  }
  const std::vector<long> numbers = request_numbers(request);
  // A malformed request still reports its bytes as accepted but starts nothing.
  if (numbers.size() < 5) {
    log_.write("request malformed " + quoted(request));
    return 0;
  }
  std::string shown = "request bounds-mhz";
  uint32_t bounds[4];
  for (size_t i = 0; i < 4; ++i) {
    // The first four numbers are the bounds, cast to uint32_t and logged divided by 1000000, so
    // 950000000 shows as 950. The fifth number is only logged; the scan starts on this file's own
    // frontend.
    bounds[i] = static_cast<uint32_t>(numbers[i]);
    shown += i == 0 ? ' ' : ',';
    shown += std::to_string(bounds[i] / 1000000u);
  }
  log_.write(shown + " frontend " + std::to_string(numbers[4]));
  if (fault == request_fault::ignored) {
    // An ignored request is logged but starts nothing.
    log_.write("fault request ignored");
    return 0;
  }
  start(fe, bounds);
  return 0;
}

}  // namespace blindscan_sim
