// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Mount namespace set-up for running a command against the simulated driver.
#include "sim/private_proc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace blindscan_sim {

namespace {

// Makes a single write of the whole text, so a short write counts as failure. This suits the small
// /proc files written below.
bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Reads errno, so it has to be called straight after the failing call, before anything else can
// change errno.
std::string why(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool enter_namespaces(std::string& problem) {
  // Root needs only a mount namespace. Other users also need a user namespace, inside which they
  // may mount.
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNS) == 0) return true;
    problem = why("cannot create a mount namespace");
    return false;
  }
  // The ids are read before unshare, because afterwards, until the maps are written, the effective
  // ids read as the overflow ids.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    problem = why("cannot create a user namespace") +
              " (this kernel does not allow unprivileged user namespaces; run "
              "as root, or allow them, e.g. sysctl "
              "kernel.unprivileged_userns_clone=1 or "
              "kernel.apparmor_restrict_unprivileged_userns=0)";
    return false;
  }
  // The kernel requires setgroups to be denied before an unprivileged process writes gid_map. Each
  // map "0 <id> 1" makes the caller root inside the namespace (for example "0 1000 1" for user
  // 1000), which lets the mounts that follow succeed.
  if (!write_file("/proc/self/setgroups", "deny") ||
      !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    problem = why("cannot map the user into its namespace");
    return false;
  }
  return true;
}

// Links each entry of `real` into `dir`, and makes an empty `own` there
// instead of the real one.
bool link_entries(const std::string& real, const std::string& dir,
                  const std::string& own, std::string& problem) {
  DIR* listing = opendir(real.c_str());
  if (listing == nullptr) {
    problem = why(("cannot list the real " + dir).c_str());
    return false;
  }
  // One thread lists this directory; readdir_r is deprecated.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    // own is skipped so that mkdir below can create it empty, ready for a mount.
    if (name == "." || name == ".." || name == own) continue;
    const std::string target = std::string(real).append("/").append(name);
    const std::string link = std::string(dir).append("/").append(name);
    // Each link points into the bind-mounted real tree. With real "/tmp/blindscan-sim.XXXXXX",
    // /proc/self resolves to the staging directory's self, which is still the reader's own
    // process.
    symlink(target.c_str(), link.c_str());
  }
  closedir(listing);
  if (mkdir((dir + "/" + own).c_str(), 0755) != 0) {
    problem = why(("cannot make " + dir + "/" + own).c_str());
    return false;
  }
  return true;
}

}  // namespace

bool enter_private_proc(private_proc& proc, std::string& problem) {
  char staging[] = "/tmp/blindscan-sim.XXXXXX";
  // The staging directory is made in /tmp before the namespace exists, so it is on the ordinary
  // filesystem and rmdir can remove it afterwards.
  if (mkdtemp(staging) == nullptr) {
    problem = why("cannot make a staging directory");
    return false;
  }
  proc.real_proc = staging;
  if (!enter_namespaces(problem)) {
    rmdir(staging);
    return false;
  }
  // Making the whole tree private first keeps the mounts below from propagating out of this
  // namespace. The real /proc is bind-mounted at the staging directory before the tmpfs covers
  // /proc, because afterwards it could no longer be reached.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("/proc", staging, nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
      mount("blindscan-sim-proc", "/proc", "tmpfs", MS_NOSUID | MS_NODEV,
            "mode=0755") != 0) {
    problem = why("cannot lay out a private /proc");
    return false;
  }
  // /proc/stb is left as an empty directory for mount_driver.
  return link_entries(proc.real_proc, "/proc", "stb", problem);
}

bool enter_private_dev(private_proc& proc, std::string& problem) {
  char staging[] = "/tmp/blindscan-sim-dev.XXXXXX";
  if (mkdtemp(staging) == nullptr) {
    problem = why("cannot make a staging directory");
    return false;
  }
  proc.real_dev = staging;
  // Same order as for /proc: bind the real /dev aside first, then cover /dev with a tmpfs.
  if (mount("/dev", staging, nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
      mount("blindscan-sim-dev", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0) {
    problem = why("cannot lay out a private /dev");
    return false;
  }
  return link_entries(proc.real_dev, "/dev", "dvb", problem);
}

void link_own_proc_entry(const private_proc& proc) {
  // Fixed buffers: another thread may have held the allocator's lock at the
  // fork.
  char target[PATH_MAX];
  // 32 bytes hold "/proc/" followed by any int.
  char entry[32];
  const int pid = getpid();
  // A path too long for PATH_MAX is skipped rather than truncated, so the process is left without
  // its entry.
  if (std::snprintf(target, sizeof target, "%s/%d", proc.real_proc.c_str(),
                    pid) >= static_cast<int>(sizeof target)) {
    return;
  }
  (void)std::snprintf(entry, sizeof entry, "/proc/%d", pid);
  symlink(target, entry);
}

void leave_private_proc(const private_proc& proc) {
  // The real /proc again, for whatever reads it while this process exits.
  umount2("/proc", MNT_DETACH);
  umount2(proc.real_proc.c_str(), MNT_DETACH);
  rmdir(proc.real_proc.c_str());
  // real_dev is empty when enter_private_dev never set it, and then /dev has nothing to undo.
  if (proc.real_dev.empty()) return;
  umount2("/dev", MNT_DETACH);
  umount2(proc.real_dev.c_str(), MNT_DETACH);
  rmdir(proc.real_dev.c_str());
}

}  // namespace blindscan_sim
