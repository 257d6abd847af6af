#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/settings/AppSettings.h"
#include "tracker/MsgProc.h"

namespace qf::tracker::testing {

// A fresh process for the kit: empty sandbox and keychain, a virtual main
// loop (queue tasks and their 1 s pauses run on it), the network up, the
// collector address of the test, and every log line captured.
class TrackerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Settings with `collector` for every area. The time-outs are far out of
  // reach unless told: a case about a time-out gives a short one and a peer
  // that never answers.
  void useCollector(const std::string& address, double timeoutSeconds = 120);
  void setSettings(platform::AppSettings settings);

  // A new engine, as after a process start; pauses inside walks are counted.
  MsgProc& engine(size_t queueBound = 1000, size_t receiveErrorBound = 1000);
  void dropEngine() { engine_.reset(); }
  // Runs the main loop, queue pauses included, until nothing is left.
  void drain();

  // Ends the child of a death test: TearDown never runs there, so the
  // child's own sandbox is removed first.
  [[noreturn]] void exitChild(bool ok);

  std::vector<std::string> logLines() const;
  bool logged(const std::string& line) const;
  size_t countLogged(const std::string& line) const;

  std::filesystem::path unsent() const;
  // Regular files under the spool, relative to it, sorted.
  std::vector<std::string> spoolFiles() const;

  std::filesystem::path root_;
  int walkPauses_ = 0;
  // Runs at every pause inside a walk (e.g. to drop the network there).
  std::function<void()> onWalkPause_;

 private:
  std::unique_ptr<MsgProc> engine_;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace qf::tracker::testing
