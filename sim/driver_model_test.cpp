// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
#include "sim/driver_model.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "sim/satellite.h"

namespace blindscan_sim {
namespace {

// Unit tests that drive driver_model directly, without FUSE: a fixture builds the model from
// scenario text, with a log that writes nowhere and a clock that is just a field the test sets.
// Two helpers act as a user. One opens a file, reads 128 bytes at offset 0 and closes it. The
// other opens bs_ctrl for writing and writes a request padded to 256 bytes. Since a read of
// bs_ctrl at offset 0 is a poll, each such read moves the scan on, so the order of reads is itself
// what a test checks. The control text read back holds a running flag, a count of results and a
// percentage.
constexpr char kControl[] = "/frontend/0/bs_ctrl";
constexpr char kResult[] = "/frontend/0/bs_info";
// Frequency bounds in Hz, 950 MHz to 2150 MHz, with the upper one written as its signed 32-bit
// wrap (2150000000 − 4294967296 = −2144967296), then symbol-rate bounds of 2 to 45 Msym/s.
constexpr char kRequest[] = "950000000 -2144967296 2000000 45000000 0";

class DriverModel : public ::testing::Test {
 protected:
  access_log log_;
  int64_t now_ = 0;
  // Optional so that load can replace the model partway through a test, as RequestFaults does four
  // times.
  std::optional<driver_model> model_;

  void load(const std::string& text) {
    scenario_error error;
    auto s = parse_scenario(text, error);
    ASSERT_TRUE(s.has_value()) << error.message;
    // The clock lambda reads now_ at each call, so a test moves time just by assigning now_.
    model_.emplace(std::move(*s), log_, [this] { return now_; });
  }
  // What one open, read of 128 bytes and close returns; "ENOENT" and so on
  // for failures.
  std::string read(const char* path) {
    uint64_t handle = 0;
    const int opened = model_->open(path, O_RDONLY, handle);
    // Only ENOENT gets its own word; every other open failure folds into one string.
    if (opened != 0) return opened == -ENOENT ? "ENOENT" : "open error";
    std::string text;
    const int status = model_->read(handle, 0, 128, text);
    model_->release(handle);
    // Only EIO is mapped; any other read failure returns whatever text was left, which may be
    // empty.
    return status == -EIO ? "EIO" : text;
  }
  int request(const std::string& text = kRequest, size_t* accepted_out = nullptr) {
    uint64_t handle = 0;
    const int opened = model_->open(kControl, O_WRONLY, handle);
    if (opened != 0) return opened;
    std::string bytes = text;
    // The model sees the whole request followed by NULs, so a "request short" scenario that
    // accepts 16 bytes cuts it inside the first number's field list.
    bytes.resize(256, '\0');
    size_t accepted = 0;
    const int status = model_->write(handle, bytes.data(), bytes.size(), 0, accepted);
    if (accepted_out != nullptr) *accepted_out = accepted;
    model_->release(handle);
    return status;
  }
};

TEST_F(DriverModel, ASweepServesWhatTheRequestSelects) {
  scenario s;
  frontend_script script;
  // Three transponders at tuner frequencies 950, 1500 and 2150 MHz, with symbol rates 2, 30 and 45
  // Msym/s, all inside kRequest's bounds.
  script.sweep = std::vector<sweep_transponder>{
      {950000, 2000000, "0 950000 2000000 0 2 2 9 0 3\n"},
      {1500000, 30000000, "0 1500000 30000000 0 2 2 9 0 3\n"},
      {2150000, 45000000, "0 2150000 45000000 0 2 2 9 0 3\n"}};
  s.frontends.push_back(script);
  model_.emplace(s, log_, [this] { return now_; });
  // 2150 MHz arrives as a negative number.
  EXPECT_EQ(request("950000000 -2144967296 2000000 45000000 0"), 0);
  for (const char* khz : {"950000 2000000", "1500000 30000000", "2150000 45000000"}) {
    // Only the running flag is compared here, because the count and percentage change from poll to
    // poll.
    EXPECT_EQ(read(kControl).substr(0, 2), "1 ") << khz;
    EXPECT_EQ(read(kResult), std::string("0 ") + khz + " 0 2 2 9 0 3\n");
  }
  EXPECT_EQ(read(kControl), "0 3 100\n");
  // A later request selects anew; one with nothing in range ends at once.
  EXPECT_EQ(request("1450 1550 2000000 45000000 0"), 0);
  // Bounds of 1450 to 1550 Hz hold no transponder, so the scan is over at the first poll, with a
  // count of 0.
  EXPECT_EQ(read(kControl), "0 0 100\n");
  // Both pairs are given high to low and still select the 30 Msym/s transponder at 1500 MHz; the
  // count starts again from 1.
  EXPECT_EQ(request("1550000000 1450000000 45000000 2000000 0"), 0);
  EXPECT_EQ(read(kControl), "1 1 100\n");
  EXPECT_EQ(read(kResult), "0 1500000 30000000 0 2 2 9 0 3\n");
  EXPECT_EQ(read(kControl), "0 1 100\n");
}

TEST_F(DriverModel, IdleUntilRequested) {
  // No request was written, so the polls below start nothing and bs_info stays empty.
  load("result 0 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(read(kControl), "0 0 100\n");
  EXPECT_EQ(read(kControl), "0 0 100\n");
  EXPECT_EQ(read(kResult), "");
}

TEST_F(DriverModel, OneStepPerPollThenDone) {
  // Each poll applies one step; the percentage reaches 100 with the last result, and only the poll
  // after that clears the running flag.
  load("result 0 1 2 3 4 5 6 7 8\nwait\nwait\nresult 9 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(request(), 0);
  EXPECT_EQ(read(kControl), "1 1 33\n");
  EXPECT_EQ(read(kResult), "0 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(read(kControl), "1 1 66\n");
  EXPECT_EQ(read(kControl), "1 2 100\n");
  EXPECT_EQ(read(kResult), "9 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(read(kControl), "0 2 100\n");
  EXPECT_EQ(read(kControl), "0 2 100\n");
}

TEST_F(DriverModel, PacedByTime) {
  // With a pace set, progress follows the clock rather than the number of polls: two reads at 500
  // ms give the same text.
  load("pace 1000\nresult 0 1 2 3 4 5 6 7 8\nwait\nresult 1 1 2 3 4 5 6 7 8\n");
  request();
  now_ = 500;
  EXPECT_EQ(read(kControl), "1 1 50\n");
  EXPECT_EQ(read(kControl), "1 1 50\n");
  now_ = 1999;
  // At 1999 ms both results are in but the scan is still running; it ends exactly at 2000 ms.
  EXPECT_EQ(read(kControl), "1 2 100\n");
  now_ = 2000;
  EXPECT_EQ(read(kControl), "0 2 100\n");
}

TEST_F(DriverModel, ForeverNeverEnds) {
  // A forever scenario keeps the running flag at 1 even though the percentage has reached 100.
  load("forever\nresult 0 1 2 3 4 5 6 7 8\n");
  request();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(read(kControl), "1 1 100\n");
}

TEST_F(DriverModel, InjectedFaults) {
  load("fail control eio\n"
       "fail result empty 2\n"
       "result 0 1 2 3 4 5 6 7 8\n"
       "wait\n"
       "hide-result 2\n"
       "wait\n"
       "control \"1 7\\0 3\"\n"
       "wait\n"
       "vanish control\n");
  request();
  EXPECT_EQ(read(kControl), "EIO");
  // These two empty reads are the injected "empty" faults; the third read returns the real result
  // text.
  EXPECT_EQ(read(kResult), "");
  EXPECT_EQ(read(kResult), "");
  EXPECT_EQ(read(kResult), "0 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(read(kControl), "1 1 50\n");
  EXPECT_EQ(read(kResult), "ENOENT");
  // The control override is served byte for byte, embedded NUL included, hence the explicit length
  // of 6.
  EXPECT_EQ(read(kControl), std::string("1 7\0 3", 6));
  EXPECT_EQ(read(kResult), "ENOENT");  // hidden for two polls
  // The read that moves the scan to the vanishing step still succeeds.
  EXPECT_EQ(read(kControl), "1 1 100\n");
  EXPECT_EQ(read(kResult), "0 1 2 3 4 5 6 7 8\n");
  // Vanishing bs_ctrl removes only that file; the frontend directory is still found below.
  EXPECT_EQ(read(kControl), "ENOENT");
  EXPECT_EQ(model_->find("/frontend/0").kind, driver_model::node::directory);
}

TEST_F(DriverModel, FrontendsVanishAndAppear) {
  // The only frontend is number 1, so the fixture's frontend/0 paths do not exist.
  load("frontend 1\nwait\nvanish frontend\nwait\nappear frontend\n");
  EXPECT_EQ(model_->list("/frontend"), std::vector<std::string>{"1"});
  EXPECT_EQ(read(kControl), "ENOENT");
  uint64_t handle = 0;
  ASSERT_EQ(model_->open("/frontend/1/bs_ctrl", O_WRONLY, handle), 0);
  size_t accepted = 0;
  model_->write(handle, "1 2 3 4 1", 9, 0, accepted);
  model_->release(handle);
  // Two polls run the wait and the vanish steps, after which frontend 1 is gone.
  read("/frontend/1/bs_ctrl");
  read("/frontend/1/bs_ctrl");
  EXPECT_EQ(model_->find("/frontend/1").kind, driver_model::node::none);
  EXPECT_TRUE(model_->list("/frontend").empty());
  read("/frontend/1/bs_ctrl");  // no such file: nothing moves on
  EXPECT_EQ(model_->find("/frontend/1").kind, driver_model::node::none);
}

TEST_F(DriverModel, RequestFaults) {
  load("request eio\nresult 0 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(request(), -EIO);
  EXPECT_EQ(read(kControl), "0 0 100\n");

  // A short write reports success with only 16 bytes accepted, and no scan starts from them.
  load("request short\nresult 0 1 2 3 4 5 6 7 8\n");
  size_t accepted = 0;
  EXPECT_EQ(request(kRequest, &accepted), 0);
  EXPECT_EQ(accepted, 16u);
  EXPECT_EQ(read(kControl), "0 0 100\n");  // 16 bytes hold no whole request

  // The write succeeds but starts nothing.
  load("request ignored\nresult 0 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(request(), 0);
  EXPECT_EQ(read(kControl), "0 0 100\n");

  load("result 0 1 2 3 4 5 6 7 8\n");
  // Three numbers are too few for a request, so the write succeeds and the scan stays idle.
  EXPECT_EQ(request("1 2 3"), 0);
  EXPECT_EQ(read(kControl), "0 0 100\n");
}

TEST_F(DriverModel, LaterOffsetsContinueTheSameText) {
  load("result 0 1 2 3 4 5 6 7 8\nwait 3\n");
  request();
  uint64_t handle = 0;
  ASSERT_EQ(model_->open(kControl, O_RDONLY, handle), 0);
  std::string text;
  // A read at offset 0 takes a fresh snapshot and polls once: result plus three waits puts the
  // first poll at 25.
  model_->read(handle, 0, 3, text);
  EXPECT_EQ(text, "1 1");
  model_->read(handle, 3, 100, text);
  EXPECT_EQ(text, " 25\n");
  // Offset 7 is the end of the seven-byte snapshot, so nothing more comes back.
  model_->read(handle, 7, 100, text);
  EXPECT_EQ(text, "");
  model_->release(handle);
  EXPECT_EQ(read(kControl), "1 1 50\n");  // one poll per read from the start
}

TEST_F(DriverModel, ResultFileIsReadOnly) {
  load("");
  uint64_t handle = 0;
  // bs_info refuses any open that could write.
  EXPECT_EQ(model_->open(kResult, O_WRONLY, handle), -EACCES);
  EXPECT_EQ(model_->open(kResult, O_RDWR, handle), -EACCES);
}

TEST(AccessLog, QuotesAndFlags) {
  // NUL becomes \0 and byte 0x7f becomes \x7f in lowercase hex.
  EXPECT_EQ(quoted(std::string("a\n\t\0\"\\\x7f", 7)),
            "\"a\\n\\t\\0\\\"\\\\\\x7f\"");
  EXPECT_EQ(open_flags_text(O_WRONLY), "O_WRONLY");
  EXPECT_EQ(open_flags_text(O_RDWR | O_CREAT | O_TRUNC | O_APPEND),
            "O_RDWR|O_CREAT|O_TRUNC|O_APPEND");
}

}  // namespace
}  // namespace blindscan_sim
