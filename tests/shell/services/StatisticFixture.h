#pragma once

#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppRequest.pb.h"
#include "EventRequest.pb.h"
#include "network/SessionSource.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/UserDefaults.h"
#include "shell/services/KeyChainStore.h"
#include "tests/shell/services/CapturingAppender.h"
#include "tests/shell/services/ShellServicesFixture.h"
#include "tests/support/net/TestCollector.h"
#include "tracker/MsgProc.h"
#include "tracker/Olvan.h"

namespace qf::shell::testing {

// A keychain kept in memory for the run, with what was saved.
class MemoryKeyChain : public KeyChainStore {
 public:
  std::optional<std::string> load(const std::string& key) override {
    auto it = items.find(key);
    return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void save(const std::string& key, const std::string& data) override {
    items[key] = data;
    ++saves;
  }
  std::map<std::string, std::string> items;
  int saves = 0;
};

class TestSession : public network::SessionSource {
 public:
  bool isUserLogin() const override { return loggedIn; }
  std::string ssoToken() const override { return token; }
  std::string userId() const override { return uid; }
  bool loggedIn = false;
  std::string token;
  std::string uid;
};

// One record as the collector received it.
struct Record {
  int type = 0;  // 5 event, 4 app
  msg::EventRequest event;
  msg::AppRequest app;
  std::string prop(const std::string& key) const;
  bool hasProp(const std::string& key) const { return prop(key) != "<absent>"; }
};

// Points the tracker's settings at the test's collector; the configuration
// query is refused at once.
void useTestCollector(platform::AppSettings& settings, const tracker::testing::TestCollector& collector,
                      const tracker::testing::ClosedPort& closedPort);
// A tracker over an engine and defaults made here (a boot already reported),
// installed as the statistics facade's tracker.
std::shared_ptr<tracker::Olvan> makeTestTracker(std::unique_ptr<tracker::MsgProc>& engine,
                                                std::unique_ptr<platform::UserDefaults>& defaults,
                                                platform::Reachability& reachability,
                                                platform::NotificationCenter& center);

// The statistics facade over a tracker of its own: a fresh sandbox, the
// collector of the test on the loopback interface, a memory keychain, a
// logged-out session and a logger that keeps its lines.
class StatisticFixture : public ShellServicesFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Records delivered since the last call.
  std::vector<Record> records();
  void drain();
  std::vector<std::string> debugLines() const;
  // How many lines the tracker logged that start with `prefix`.
  size_t trackerLogged(const std::string& prefix) const;

  tracker::testing::TestCollector collector_;
  tracker::testing::ClosedPort closedPort_;
  std::unique_ptr<tracker::MsgProc> engine_;
  platform::Reachability reachability_;
  platform::NotificationCenter trackerCenter_;
  std::unique_ptr<platform::UserDefaults> trackerDefaults_;
  std::shared_ptr<tracker::Olvan> olvan_;
  std::shared_ptr<MemoryKeyChain> keychain_ = std::make_shared<MemoryKeyChain>();
  std::shared_ptr<TestSession> session_ = std::make_shared<TestSession>();
  std::shared_ptr<CapturingAppender> log_ = std::make_shared<CapturingAppender>();
  size_t seen_ = 0;
  mutable std::mutex trackerLogMutex_;
  std::vector<std::string> trackerLog_;

  void makeTracker();
};

}  // namespace qf::shell::testing
