// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// Sets a frontend's LNB through the Linux DVB frontend commands, as a
// receiver's front end does, then runs a command with the frontend still
// open (the LNB stays powered until its last writer closes it).
//   set_lnb DEVICE [voltage 13|18|off] [tone on|off] [diseqc HEX,HEX,...]
//           [burst A|B] [info] ... [-- COMMAND [ARGS...]]
// Prints each command's outcome ("voltage 18: ok", "info: QPSK blindscan-sim
// 950000-2150000") on stderr; exits 1 when one fails, 2 for the command line.
#include <fcntl.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage() {
  std::fputs("usage: set_lnb DEVICE [voltage 13|18|off] [tone on|off] "
             "[diseqc HEX,...] [burst A|B] [info] ... [-- COMMAND...]\n", stderr);
  return 2;
}

bool report(const std::string& what, int status) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), status == 0 ? "ok" : std::strerror(errno));
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const int fd = open(argv[1], O_RDWR);
  if (fd < 0) {
    std::fprintf(stderr, "open %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  bool ok = true;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string word = argv[i];
    if (word == "info") {
      dvb_frontend_info info{};
      if (ioctl(fd, FE_GET_INFO, &info) == 0) {
        std::fprintf(stderr, "info: %s %s %u-%u\n", info.type == FE_QPSK ? "QPSK" : "other",
                     info.name, info.frequency_min, info.frequency_max);
      } else {
        ok = report(word, -1) && ok;
      }
      continue;
    }
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    const std::string what = word + " " + value;
    if (word == "voltage") {
      const unsigned long v = value == "13" ? SEC_VOLTAGE_13
                              : value == "18" ? SEC_VOLTAGE_18
                              : value == "off" ? SEC_VOLTAGE_OFF
                                               : 99;
      ok = report(what, ioctl(fd, FE_SET_VOLTAGE, v)) && ok;
    } else if (word == "tone") {
      ok = report(what, ioctl(fd, FE_SET_TONE,
                              value == "on" ? SEC_TONE_ON : SEC_TONE_OFF)) && ok;
    } else if (word == "burst") {
      ok = report(what, ioctl(fd, FE_DISEQC_SEND_BURST,
                              value == "A" ? SEC_MINI_A : SEC_MINI_B)) && ok;
    } else if (word == "diseqc") {
      dvb_diseqc_master_cmd message{};
      for (const char* p = value.c_str(); *p != '\0' && message.msg_len < 6;) {
        char* end = nullptr;
        message.msg[message.msg_len++] = static_cast<unsigned char>(std::strtoul(p, &end, 16));
        p = *end == ',' ? end + 1 : end;
      }
      ok = report(what, ioctl(fd, FE_DISEQC_SEND_MASTER_CMD, &message)) && ok;
    } else {
      return usage();
    }
  }
  if (!ok) return 1;
  if (i + 1 >= argc) return 0;
  execvp(argv[i + 1], argv + i + 1);
  std::fprintf(stderr, "cannot run %s: %s\n", argv[i + 1], std::strerror(errno));
  return 127;
}
