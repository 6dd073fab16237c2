// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// FUSE operations of the simulated driver: thin calls into driver_model.
#define FUSE_USE_VERSION 35
#include "sim/fuse_driver.h"

#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace blindscan_sim {

namespace {

// The driver's files and its frontend devices are two mounts, each served by
// a thread of its own; the model sees one request at a time.
std::mutex serving;

// The private data of one FUSE mount: the shared model, and which of its two trees this mount
// serves.
struct mount_context {
  driver_model* model;
  bool devices;  // the /dev/dvb tree instead of /proc/stb
};

mount_context& context() {
  // fuse_new's user data comes back here because init returns that same pointer, and FUSE hands
  // init's result to each later call.
  return *static_cast<mount_context*>(fuse_get_context()->private_data);
}

driver_model& model() { return *context().model; }

driver_model::entry find(const char* path) {
  return context().devices ? model().find_device(path) : model().find(path);
}

// Zero timeouts make the kernel ask again at every lookup and stat, so files that vanish or appear
// show at once; direct_io keeps reads out of the page cache, so each read of bs_ctrl reaches the
// model as a poll.
void* init(fuse_conn_info*, fuse_config* config) {
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  config->direct_io = 1;
  return fuse_get_context()->private_data;
}

int getattr(const char* path, struct stat* st, fuse_file_info*) {
  const std::lock_guard<std::mutex> hold(serving);
  // The memset leaves st_size at 0; with direct I/O the kernel still passes reads through to the
  // model.
  std::memset(st, 0, sizeof *st);
  const driver_model::entry e = find(path);
  switch (e.kind) {
    case driver_model::node::none:
      return -ENOENT;
    case driver_model::node::directory:
      st->st_mode = S_IFDIR | 0555;
      st->st_nlink = 2;
      return 0;
    case driver_model::node::control:
      // bs_ctrl is writable by its owner for requests, bs_info read-only, and devices open to all
      // so any user can take a frontend.
      st->st_mode = S_IFREG | 0644;
      break;
    case driver_model::node::result:
      st->st_mode = S_IFREG | 0444;
      break;
    case driver_model::node::device:
      st->st_mode = S_IFREG | 0666;
      break;
  }
  st->st_nlink = 1;
  // Files belong to whoever runs the simulator.
  st->st_uid = getuid();
  st->st_gid = getgid();
  return 0;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t,
            fuse_file_info*, fuse_readdir_flags) {
  const std::lock_guard<std::mutex> hold(serving);
  // A file, or a path that is not there, cannot be listed.
  if (find(path).kind != driver_model::node::directory) return -ENOENT;
  fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
  fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
  for (const std::string& name :
       context().devices ? model().list_devices(path) : model().list(path)) {
    fill(buffer, name.c_str(), nullptr, 0, fuse_fill_dir_flags{});
  }
  return 0;
}

int open(const char* path, fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(serving);
  uint64_t handle = 0;
  const int status = context().devices
                         ? model().open_device(path, fi->flags, handle)
                         : model().open(path, fi->flags, handle);
  // The handle is stored even when the open failed; it then stays 0.
  fi->fh = handle;
  // Set per open as well as in init, so no read of this file is cached.
  fi->direct_io = 1;
  return status;
}

// Reached when a caller opens a missing path with O_CREAT; the attempt is logged, with the path's
// leading slash dropped, and refused.
int create(const char* path, mode_t, fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(serving);
  model().note(std::string("create refused ") + (path + 1) + " " +
               open_flags_text(fi->flags));
  return -EACCES;
}

int read(const char*, char* buffer, size_t size, off_t offset,
         fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(serving);
  std::string text;
  const int status = model().read(fi->fh, offset, size, text);
  if (status != 0) return status;
  // The model returns at most `size` bytes, so the copy fits the kernel's buffer; 0 bytes tells
  // the reader it is at the end.
  std::copy(text.begin(), text.end(), buffer);
  return static_cast<int>(text.size());
}

int write(const char*, const char* bytes, size_t size, off_t offset,
          fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(serving);
  size_t accepted = 0;
  const int status = model().write(fi->fh, bytes, size, offset, accepted);
  // On success the count accepted is returned, and it may be less than `size` when a scenario
  // makes writes short.
  return status != 0 ? status : static_cast<int>(accepted);
}

int truncate(const char* path, off_t size, fuse_file_info*) {
  const std::lock_guard<std::mutex> hold(serving);
  // A truncation is only logged and reported as done, so a writer that truncates first is not
  // refused; the model's text is unaffected.
  model().note(std::string("truncate ") + (path + 1) + " to " +
               std::to_string(size));
  return 0;
}

int release(const char*, fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(serving);
  model().release(fi->fh);
  return 0;
}

// FUSE hands over the ioctls whose argument's size is in the command: those
// without a size bring their value in `arg`, the others their bytes in
// `data`. A 32-bit caller's frontend commands have the same layout.
int ioctl(const char*, unsigned int command, void* arg, fuse_file_info* fi,
          unsigned int flags, void* data) {
  const std::lock_guard<std::mutex> hold(serving);
  // ENOTTY answers an ioctl on a directory, and any ioctl under the driver-files mount, which has
  // no ioctls of its own.
  if ((flags & FUSE_IOCTL_DIR) != 0 || !context().devices) return -ENOTTY;
  return model().ioctl(fi->fh, command,
                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(arg)), data);
}

fuse_operations operations() {
  // Operations left unset in the zeroed table are not offered by this filesystem.
  fuse_operations ops{};
  ops.init = init;
  ops.getattr = getattr;
  ops.readdir = readdir;
  ops.open = open;
  ops.create = create;
  ops.read = read;
  ops.write = write;
  ops.truncate = truncate;
  ops.release = release;
  ops.ioctl = ioctl;
  return ops;
}

}  // namespace

static fuse* mount_tree(driver_model& driver, bool devices,
                 const std::string& mount_point, std::string& problem) {
  // This is checked up front so that the error names the missing package and permission rather
  // than a bare FUSE failure.
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    problem = std::string("cannot open /dev/fuse: ") + std::strerror(errno) +
              " (the simulator needs FUSE, Debian package fuse3, and "
              "read-write access to /dev/fuse)";
    return nullptr;
  }
  // Built once and kept static, since FUSE refers to the table through the mount's life.
  static const fuse_operations ops = operations();
  char name[] = "blindscan-sim";
  char option[] = "-o";
  char fsname[] = "fsname=blindscan-sim,subtype=blindscan-sim";
  // fuse_args wants modifiable char*, hence the local arrays rather than string literals; argc is
  // 3, and the null entry ends argv.
  char* argv[] = {name, option, fsname, nullptr};
  fuse_args args = FUSE_ARGS_INIT(3, argv);
  // One mount of each tree, for the process's life.
  static mount_context files{nullptr, false}, device_files{nullptr, true};
  // FUSE keeps this pointer as the mount's private data, which is why the contexts are static;
  // mounting the same tree twice would point the first mount at the second model.
  mount_context* served = devices ? &device_files : &files;
  served->model = &driver;
  fuse* filesystem = fuse_new(&args, &ops, sizeof ops, served);
  fuse_opt_free_args(&args);
  if (filesystem == nullptr) {
    problem = "cannot set up FUSE";
    return nullptr;
  }
  if (fuse_mount(filesystem, mount_point.c_str()) != 0) {
    // A filesystem that failed to mount is freed here, so the caller gets nullptr and nothing to
    // clean up.
    fuse_destroy(filesystem);
    problem = "cannot mount FUSE at " + mount_point;
    return nullptr;
  }
  return filesystem;
}

fuse* mount_driver(driver_model& driver, const std::string& mount_point,
                   std::string& problem) {
  return mount_tree(driver, false, mount_point, problem);
}

fuse* mount_devices(driver_model& driver, const std::string& mount_point,
                    std::string& problem) {
  return mount_tree(driver, true, mount_point, problem);
}

void serve_driver(fuse* filesystem) { fuse_loop(filesystem); }

// Checks every 5 ms, taking the request mutex so the count is never read while a FUSE thread is
// inside the model; after limit_ms it returns without reporting that opens remain.
void await_releases(const driver_model& driver, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 5) {
    {
      const std::lock_guard<std::mutex> hold(serving);
      if (driver.open_count() == 0) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void unmount_driver(fuse* filesystem) {
  // fuse_exit tells fuse_loop to stop, and fuse_unmount detaches the mount so no new requests
  // arrive.
  fuse_exit(filesystem);
  fuse_unmount(filesystem);
}

void destroy_driver(fuse* filesystem) { fuse_destroy(filesystem); }

}  // namespace blindscan_sim
