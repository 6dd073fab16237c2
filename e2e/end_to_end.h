// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The fixture of every end-to-end test: a case that cannot run here (the
// tool under test was never built, or the simulator cannot run) is skipped
// with the reason, or fails under CI=true.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "e2e/scan_run.h"

namespace blindscan_e2e {

inline bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::string missing = what_is_missing();
    if (missing.empty()) return;
    if (running_in_ci()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

 private:
  // The tool under test, when it was never built (a receiver preset that was
  // not), or a simulator that cannot run here.
  static std::string what_is_missing() {
    const std::string tool = tool_binary();
    if (access(tool.c_str(), X_OK) != 0) return tool + " was never built";
    return simulator_unavailable();
  }
};

}  // namespace blindscan_e2e
