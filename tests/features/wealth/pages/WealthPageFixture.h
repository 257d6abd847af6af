#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/UiComponents.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "session/SafeHandle.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "shell/pages/ZQRNav.h"
#include "shell/routing/PageInputs.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/ui/TitleFrameOnBar.h"
#include "ui/ZQRUiComponents.h"

namespace qf::wealth::test {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// The purchase page as the product page hands it over.
class PurchasePageDouble : public shell::ZQRBaseViewController,
                           public shell::ZQRCurrentProductInput,
                           public shell::ZQRDisplayCodeInput {
 public:
  std::string className() const override { return "ZQRCurrentSelectBankCardVC"; }
  void setModel(std::shared_ptr<ZQRProjecCurrentModel> m) override { model_ = std::move(m); }
  std::shared_ptr<ZQRProjecCurrentModel> model() const override { return model_; }
  void setDisplayCode(const std::string& code) override { code_ = code; }
  std::string displayCode() const override { return code_; }

 private:
  std::shared_ptr<ZQRProjecCurrentModel> model_;
  std::string code_;
};

// A flag string with the given positions (counted from its end) set.
inline std::string userFlags(std::initializer_list<int> positions) {
  std::string s(16, '0');
  for (int p : positions) s[16 - p] = '1';
  return s;
}

// The Wealth tab's stack on a key window, a user logged in ("tk-w") with
// every set-up step done and the gesture passed, statistics recorded, and a
// backend whose answers the test scripts by path prefix ("data" of the
// envelope, or a whole reply).
class WealthPageFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    recordStatistics();
    makeTabs();
    user = {{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 5}};
    backend().setDefault([this](const qf::testing::RecordedRequest& r) { return answer(r); });
    // Under the real page's own superclass, so it replaces the real page
    // whether or not that one is linked into this executable.
    ASSERT_TRUE((platform::ClassRegistry::shared().registerType<PurchasePageDouble, uikit::ViewController>(
        "ZQRCurrentSelectBankCardVC", "ZQRMyNavigationBarViewController")));
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    nav = navs[1];
    tabs->setSelectedIndex(1);
    settle();
  }
  void TearDown() override {
    nav.reset();
    network::setUiComponents(nullptr);
    SessionFixture::TearDown();
  }

  // Logged in and past the gesture lock once.
  void unlock() {
    logIn("u1", "tk-w");
    session::ZQRGuestureCache::cachePath("1478");
    int kind = -1;
    session::SafeHandle::presentWithStep(1, [&kind](int k, const json&) { kind = k; });
    advance(0.1);
    if (auto page = gesturePage()) {
      page->pass();
      advance(1);
    }
    settle();
    ASSERT_EQ(kind, 1);
  }

  qf::testing::Reply answer(const qf::testing::RecordedRequest& r) {
    std::lock_guard lock(mutex);
    if (r.path.rfind("/api/user/userInfo/", 0) == 0)
      return qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", user}});
    for (const auto& [prefix, handler] : handlers)
      if (r.path.rfind(prefix, 0) == 0) return handler(r);
    for (const auto& [prefix, reply] : replies)
      if (r.path.rfind(prefix, 0) == 0) return reply;
    return qf::testing::Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }
  void reply(const std::string& prefix, const json& data) {
    std::lock_guard lock(mutex);
    replies[prefix] = qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  static qf::testing::Reply envelope(const json& data) {
    return qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  void fail(const std::string& prefix, const std::string& message) {
    std::lock_guard lock(mutex);
    replies[prefix] = qf::testing::Reply::json({{"result", 0}, {"code", 500}, {"message", message}});
  }
  std::vector<qf::testing::RecordedRequest> requestsTo(const std::string& prefix) const {
    std::vector<qf::testing::RecordedRequest> out;
    for (auto& r : const_cast<WealthPageFixture*>(this)->backend().requests())
      if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
  // Pushed as the lists push product pages: without the tab bar.
  void show(const std::shared_ptr<uikit::ViewController>& page) {
    page->hidesBottomBarWhenPushed = true;
    nav->push(page, false);
    settle();
    advance(0.5);
    settle();
  }
  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }
  static std::optional<uikit::Rect> titleFrameOnBar(const std::string& text) { return uikit::titleFrameOnBar(text); }

  std::mutex mutex;
  json user;
  std::map<std::string, qf::testing::Reply> replies;
  std::map<std::string, std::function<qf::testing::Reply(const qf::testing::RecordedRequest&)>> handlers;
  std::shared_ptr<shell::ZQRNav> nav;
};

}  // namespace qf::wealth::test
