// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "sim/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace blindscan_sim {
namespace {

// Each case reads into a string preset to "left over", so the test also checks that text is
// cleared on success and on failure.
TEST(TextFile, ReadsWholeFilesAndRefusesWhatIsNoFile) {
  char path[] = "/tmp/blindscan-text-file.XXXXXX";
  close(mkstemp(path));
  // The content is 32 bytes (10 plus 22), which the limit cases 32 and 31 straddle.
  std::ofstream(path) << "[CHANNEL]\n\tFREQUENCY = 10714000\n";
  struct Case {
    const char* name;
    const char* path;
    size_t limit;
    int error;
  };
  // The directory opens read-only, but reading it fails with EISDIR. /dev/zero never reaches end
  // of file, so only the cap stops it.
  const Case cases[] = {
      {"a channel file", path, kMaxInputFileSize, 0},
      {"a file exactly at the limit", path, 32, 0},
      {"a file one byte beyond the limit", path, 31, EFBIG},
      {"a missing file", "/nonexistent/list", kMaxInputFileSize, ENOENT},
      {"a directory", ".", kMaxInputFileSize, EISDIR},
      {"an endless file", "/dev/zero", 1 << 20, EFBIG},
      {"an empty device", "/dev/null", kMaxInputFileSize, 0},
  };
  for (const Case& c : cases) {
    std::string text = "left over";
    EXPECT_EQ(read_text_file(c.path, text, c.limit), c.error) << c.name;
    // Only successful reads of the temporary file expect its content. /dev/null succeeds with
    // empty text.
    const bool whole = c.error == 0 && std::string(c.path) == path;
    EXPECT_EQ(text, whole ? "[CHANNEL]\n\tFREQUENCY = 10714000\n" : "") << c.name;
  }
  std::remove(path);
}

TEST(TextFile, FailuresNameTheFileAndWhy) {
  EXPECT_EQ(read_failure(".", EISDIR), "cannot read .: Is a directory");
  EXPECT_EQ(read_failure("/dev/zero", EFBIG, 16),
            "cannot read /dev/zero: larger than 16 bytes");
}

}  // namespace
}  // namespace blindscan_sim
