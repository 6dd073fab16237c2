// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Spreading the scans over the frontends and following them.
#include "satellite/satellite_run.h"

#include <cstring>

#include "driver/decimal.h"
#include "satellite/lnb_setup.h"
#include "satellite/scan_plan.h"
#include "scan/poll_scan.h"

namespace blindscan {

namespace {

// A left_out slot is never given work again, so a frontend that failed once drops out of the run;
// idle slots are filled from the plan at the top of each pass of run_satellite.
enum class slot_state { idle, scanning, left_out };

struct frontend_slot {
  int32_t frontend = 0;
  slot_state state = slot_state::idle;
  // Holds the open frontend only while scanning; it is set back to -1 once the frontend is closed.
  int fd = -1;
  int scan = -1;  // its index in the plan while scanning
  scan_settings settings;
  frontend_paths paths{};
  poll_state poll;
  // Report lines seen in the current scan, counted as changes of poll.last_counter.
  int32_t lines = 0;
};

using message = char[320];

void tell_problem(frontend_interface& frontends, const char* path,
                  const taken_frontend& taken) {
  message text;
  text_builder line(text);
  line.append("blindscan-satellite: ").append(path);
  // The device name is added only when take_frontend found one, and strerror only when an error
  // number came with the problem.
  if (taken.name[0] != '\0') line.append(" (").append(taken.name).append(")");
  line.append(" ").append(taken.problem.what);
  if (taken.problem.error != 0) {
    line.append(": ").append(std::strerror(taken.problem.error));
  }
  line.append("; left out\n");
  frontends.tell(text);
}

// Writes the request as the tool does; false when the frontend has no
// blind scan to write it to.
bool request_scan(const frontend_slot& slot, system_interface& system) {
  const int fd = system.open_for_writing(slot.paths.control_path);
  // A control file that cannot be opened is taken to mean the frontend has no blind scan.
  if (fd < 0) return false;
  const bs_request request =
      format_bs_request(slot.settings.scan_bounds, slot.frontend);
  system.write(fd, request.bytes, sizeof request.bytes);
  system.close(fd);
  return true;
}

// Gives `slot` the planned scan `index`; false, with the frontend named
// and left out, when it cannot take it.
bool start(frontend_slot& slot, const planned_scan& planned, int index,
           const satellite_options& options, system_interface& system,
           frontend_interface& frontends, const char* root) {
  const frontend_device_path path =
      make_frontend_device_path(options.adapter, slot.frontend);
  // The planned settings are copied, and take this slot's frontend number, before take_frontend
  // uses them.
  slot.settings = planned.settings;
  slot.settings.frontend_index = slot.frontend;
  const taken_frontend taken =
      take_frontend(path.text, slot.settings, options, frontends);
  if (taken.problem.what == nullptr) {
    slot.paths = make_frontend_paths(slot.frontend, root);
    if (request_scan(slot, system)) {
      slot.fd = taken.fd;
      slot.scan = index;
      // A fresh poll state, so the counter left by this slot's previous scan is not taken for a
      // new line.
      slot.poll = poll_state{};
      slot.lines = 0;
      slot.state = slot_state::scanning;
      return true;
    }
    // The slot never holds this descriptor, so it is closed here before the slot is left out.
    frontends.close_frontend(taken.fd);
    message text;
    text_builder(text)
        .append("blindscan-satellite: ")
        .append(path.text)
        .append(" has no blind scan at ")
        .append(slot.paths.control_path)
        .append("; left out\n");
    frontends.tell(text);
  } else {
    tell_problem(frontends, path.text, taken);
  }
  // Either failure leaves the slot out for good; the caller then offers the same scan to the next
  // idle slot.
  slot.state = slot_state::left_out;
  return false;
}

// "horizontal low band (10700-11700 MHz)"
text_builder& append_scan(text_builder& line, const planned_scan& planned) {
  return line.append(scan_name(planned.settings))
      .append(" (")
      .append_decimal(planned.low_mhz)
      .append("-")
      .append_decimal(planned.high_mhz)
      .append(" MHz)");
}

void tell_done(frontend_interface& frontends, const frontend_slot& slot,
               const planned_scan& planned, int done, int count) {
  message text;
  text_builder line(text);
  // Such as "blindscan-satellite: 3/8 horizontal low band (10700-11700 MHz) done on frontend 1: 12
  // transponders".
  line.append("blindscan-satellite: ")
      .append_decimal(done)
      .append("/")
      .append_decimal(count)
      .append(" ");
  append_scan(line, planned)
      .append(" done on frontend ")
      .append_decimal(slot.frontend)
      .append(": ")
      .append_decimal(slot.lines)
      .append(slot.lines == 1 ? " transponder\n" : " transponders\n");
  frontends.tell(text);
}

void tell_cut_short(frontend_interface& frontends, const frontend_slot& slot,
                    const planned_scan& planned) {
  message text;
  text_builder line(text);
  append_scan(line.append("blindscan-satellite: "), planned)
      .append(" cut short: ")
      .append(slot.paths.control_path)
      .append(" is gone; frontend ")
      .append_decimal(slot.frontend)
      .append(" left out\n");
  frontends.tell(text);
}

void tell_not_run(frontend_interface& frontends, const planned_scan& planned) {
  message text;
  text_builder line(text);
  append_scan(line.append("blindscan-satellite: "), planned)
      .append(" not scanned: no usable frontend left\n");
  frontends.tell(text);
}

}  // namespace

run_outcome run_satellite(const satellite_options& options, bool progress,
                          system_interface& system,
                          frontend_interface& frontends, const char* root) {
  const scan_plan plan = plan_scans(options);
  frontend_slot slots[kMaxFrontends];
  for (int i = 0; i < options.frontend_count; ++i) {
    slots[i].frontend = options.frontends[i];
  }
  int next = 0;
  int done = 0;
  while (true) {
    // Idle slots take scans in slot order, and `next` moves only when a start succeeds, so a
    // failed start passes the same scan to the following idle slot. With frontends 0 and 1 and
    // four scans, the first pass starts scans 0 and 1, and scan 2 goes to whichever slot finishes
    // first.
    for (int i = 0; i < options.frontend_count && next < plan.count; ++i) {
      frontend_slot& slot = slots[i];
      if (slot.state == slot_state::idle &&
          start(slot, plan.scans[next], next, options, system, frontends, root)) {
        ++next;
      }
    }
    int scanning = 0;
    for (int i = 0; i < options.frontend_count; ++i) {
      if (slots[i].state == slot_state::scanning) ++scanning;
    }
    // Nothing is scanning either because the plan ran out or because every slot is left out; the
    // scans never started are named after the loop.
    if (scanning == 0) break;
    // Paces the polls at one second and brings back a stop signal's number, or 0.
    const int signal = frontends.wait_one_second();
    if (signal != 0) {
      // Every open frontend is closed before the signal is returned for main to raise again.
      for (int i = 0; i < options.frontend_count; ++i) {
        if (slots[i].state == slot_state::scanning) {
          frontends.close_frontend(slots[i].fd);
        }
      }
      return {1, signal};
    }
    for (int i = 0; i < options.frontend_count; ++i) {
      frontend_slot& slot = slots[i];
      if (slot.state != slot_state::scanning) continue;
      // The counter is taken before the poll, so a change made by this poll counts as one more
      // transponder line.
      const int32_t counter = slot.poll.last_counter;
      const bool polled = poll_once(slot.settings, slot.paths, system, slot.poll);
      if (slot.poll.last_counter != counter) ++slot.lines;
      // A scan still busy stays scanning for the next second. Otherwise the scan ended or its
      // control file went away, and the frontend is closed either way.
      if (polled && slot.poll.status.busy != 0) continue;
      frontends.close_frontend(slot.fd);
      slot.fd = -1;
      if (!polled) {
        // Its blind scan went away mid-scan: the scan did not run whole.
        tell_cut_short(frontends, slot, plan.scans[slot.scan]);
        slot.state = slot_state::left_out;
        continue;
      }
      // Back to idle, so the next pass can hand it another scan.
      slot.state = slot_state::idle;
      ++done;
      if (progress) tell_done(frontends, slot, plan.scans[slot.scan], done, plan.count);
    }
  }
  // Scans from `next` on were never started. The status is 0 only when every planned scan
  // finished, so a scan that was cut short or never run makes it 1. An empty plan ends the loop at
  // once with 0 done out of 0, giving status 0.
  for (int i = next; i < plan.count; ++i) tell_not_run(frontends, plan.scans[i]);
  return {done == plan.count ? 0 : 1, 0};
}

}  // namespace blindscan
