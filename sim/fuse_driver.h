// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Serving a driver_model as a FUSE filesystem.
#pragma once

#include <string>

#include "sim/driver_model.h"

struct fuse;

namespace blindscan_sim {

// Mounts `driver` at `mount_point`; nullptr (with `problem` set) on failure.
// Lookups and attributes are never cached, and every read reaches the model.
fuse* mount_driver(driver_model& driver, const std::string& mount_point,
                   std::string& problem);
// Mounts `driver`'s frontend devices ("adapterN/frontendF") at
// `mount_point`, such as /dev/dvb; their ioctls reach the model.
fuse* mount_devices(driver_model& driver, const std::string& mount_point,
                    std::string& problem);
// Serves requests until the filesystem is unmounted or told to exit.
void serve_driver(fuse* filesystem);
// Waits, up to `limit_ms`, until `driver` has no file or device open: the
// kernel sends a release after the close has returned, so a command's last
// closes may still be on their way when it has ended.
void await_releases(const driver_model& driver, int limit_ms);
// Makes serve_driver return; then destroy_driver frees the filesystem.
void unmount_driver(fuse* filesystem);
void destroy_driver(fuse* filesystem);

}  // namespace blindscan_sim
