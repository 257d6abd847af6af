#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/UiComponents.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/pages/ZQRNav.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/ZQRUiComponents.h"

namespace qf::testing {

// One statistics event as the tracker recorded it.
struct TrackedEvent {
  std::string widgetId;
  nlohmann::json props;
};

// The Mine tab's stack on a key window, a user logged in ("tk123"),
// statistics recorded, and a backend whose answers the test scripts by path
// prefix. Header-only: each test binary already compiles SessionFixture.cpp.
class MineStackFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    beforeTabs();
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    recordStatistics();
    makeTabs();
    backend().setDefault([this](const RecordedRequest& r) { return answer(r); });
    logIn("u1", "tk123");
    nav = navs[3];
    tabs->setSelectedIndex(3);
    settle();
  }
  void TearDown() override {
    nav.reset();
    SessionFixture::TearDown();
    network::setUiComponents(nullptr);
  }

  // Where a fixture installs its own doubles: after the runtime is fresh,
  // before the tabs are made.
  virtual void beforeTabs() {}

  Reply answer(const RecordedRequest& r) {
    std::lock_guard lock(mutex);
    if (r.path.rfind("/api/user/userInfo/", 0) == 0) return userInfoReply;
    for (const auto& [prefix, reply] : replies)
      if (r.path.rfind(prefix, 0) == 0) return reply;
    return Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }
  void reply(const std::string& prefix, const nlohmann::json& data) {
    std::lock_guard lock(mutex);
    replies[prefix] = Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  void fail(const std::string& prefix, const std::string& message) {
    std::lock_guard lock(mutex);
    replies[prefix] = Reply::json({{"result", 0}, {"code", 500}, {"message", message}});
  }
  // What the user-info endpoint answers from now on.
  void replyUserInfo(const nlohmann::json& data) {
    std::lock_guard lock(mutex);
    userInfoReply = Reply::json({{"result", 1}, {"data", data}});
  }
  std::vector<RecordedRequest> requestsTo(const std::string& prefix) {
    std::vector<RecordedRequest> out;
    for (auto& r : backend().requests())
      if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
  // Waits until `count` requests have reached the prefix and their replies are in.
  void awaitRequests(const std::string& prefix, size_t count) {
    EXPECT_TRUE(pumpUntil([&] { return requestsTo(prefix).size() >= count; })) << prefix;
    settle();
    advance(0.5);
    settle();
  }
  void show(const std::shared_ptr<uikit::ViewController>& page) {
    page->hidesBottomBarWhenPushed = true;
    nav->push(page, false);
    settle();
    advance(0.5);
    settle();
  }
  // The events recorded under a widget name, oldest first.
  std::vector<TrackedEvent> tracked(const std::string& name) const {
    std::vector<TrackedEvent> out;
    const std::string head = "统计---[" + name + "]";
    for (const auto& line : loggerLines) {
      if (line.rfind(head, 0) != 0) continue;
      TrackedEvent e;
      auto id = line.find("widgetId: ");
      auto end = line.find('\n', id);
      if (id != std::string::npos) e.widgetId = line.substr(id + 10, end - id - 10);
      auto props = line.find("Event参数: ");
      if (props != std::string::npos) e.props = nlohmann::json::parse(line.substr(props + std::string("Event参数: ").size()), nullptr, false);
      out.push_back(e);
    }
    return out;
  }
  bool shows(const std::string& text) const { return !uikit::driver::ScreenDriver::findByText(text).empty(); }

  std::mutex mutex;
  std::map<std::string, Reply> replies;
  Reply userInfoReply = Reply::json({{"result", 1}, {"data", nlohmann::json::object()}});
  std::shared_ptr<shell::ZQRNav> nav;
};

}  // namespace qf::testing
