#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "features/cards/InPutView.h"
#include "network/UiComponents.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "session/CardInputRow.h"
#include "session/SessionPages.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "tests/session/SessionFixture.h"
#include "ui/UIApplicationMCAlertView.h"
#include "ui/ZQRUiComponents.h"

namespace qf::session::test {

using uikit::driver::ScreenDriver;

// A flag string with the given positions (counted from its end) set.
inline std::string userFlags(std::initializer_list<int> positions) {
  std::string s(16, '0');
  for (int p : positions) s[16 - p] = '1';
  return s;
}

// The session fixture with the tab window and the gate made, and the backend
// answering by path: the user info as scripted, every other path from
// `routes` ({"result":1,"data":...} replies unless a route says otherwise).
class PagesFixture : public SessionFixture {
 protected:
  using Route = std::function<qf::testing::Reply(const qf::testing::RecordedRequest&)>;

  void TearDown() override {
    CardInputRow::setFactory(nullptr);
    SessionFixture::TearDown();
    network::setUiComponents(nullptr);
    ui::UIApplicationMCAlertView::resetAlertWindow();
  }
  void SetUp() override {
    SessionFixture::SetUp();
    // The real pages in place of the session tests' stand-ins; the gesture
    // page stays a stand-in.
    auto& registry = platform::ClassRegistry::shared();
    registry.clear();
    registry.registerType<TestGesturePage, uikit::ViewController>(GestureLockPage::kClassName, "");
    registerSessionPages();
    CardInputRow::setFactory([](double y) { return cards::InPutView::initWithTopOff(y); });
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    makeTabs();
    gate();
    settle();
    serve();
  }

  static qf::testing::Reply ok(const nlohmann::json& data) {
    return qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  static qf::testing::Reply refused(const std::string& message, int code = 500) {
    return qf::testing::Reply::json({{"result", 0}, {"code", code}, {"message", message}}, code >= 400 && code < 600 ? code : 200);
  }

  // Logs "u1" in with the user info `info`.
  void signIn(const nlohmann::json& info) {
    {
      std::lock_guard lock(mutex_);
      userInfo_ = info;
    }
    logIn("u1", "tk-pages");
    settle();
  }
  // The server answers on its own thread: routes change under the lock.
  // What the next user-info loads find.
  void setUserInfo(const nlohmann::json& info) {
    std::lock_guard lock(mutex_);
    userInfo_ = info;
  }
  // The top page of what the tab controller presents.
  template <class Page>
  std::shared_ptr<Page> presented() const {
    auto shown = tabs ? tabs->presentedViewController() : nullptr;
    auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(shown);
    return std::dynamic_pointer_cast<Page>(nav ? nav->topViewController() : shown);
  }
  // While set, user-info reloads fail and the local user model stays.
  std::atomic<bool> userInfoDown{false};
  void route(const std::string& prefix, Route route) {
    std::lock_guard lock(mutex_);
    routes_[prefix] = std::move(route);
  }

  size_t requestsTo(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& r : const_cast<PagesFixture*>(this)->backend().requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }
  std::optional<qf::testing::RecordedRequest> lastTo(const std::string& prefix) {
    std::optional<qf::testing::RecordedRequest> last;
    for (const auto& r : backend().requests())
      if (r.path.rfind(prefix, 0) == 0) last = r;
    return last;
  }
  // Runs the loop until the backend has seen `count` requests under the
  // prefix and their replies were handled.
  void awaitRequests(const std::string& prefix, size_t count) {
    pump([&] { return requestsTo(prefix) >= count; });
    settle();
    advance(0.01);
    settle();
  }

  template <class Page>
  std::shared_ptr<Page> makePage(const std::string& name) {
    return std::dynamic_pointer_cast<Page>(platform::ClassRegistry::shared().create<uikit::ViewController>(name));
  }
  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }
  // Flicks `list` up with a finger until `target` takes a tap, and taps it;
  // fails with the driver's last refusal when the end of the list leaves it
  // out of reach.
  ::testing::AssertionResult dragToAndTap(const std::shared_ptr<uikit::ScrollView>& list,
                                          const std::shared_ptr<uikit::View>& target) {
    const uikit::Rect frame = list->frame();
    const uikit::Point low{frame.midX(), frame.origin.y + frame.height() * 0.8};
    const uikit::Point high{frame.midX(), frame.origin.y + frame.height() * 0.2};
    uikit::driver::DriverResult tapped = ScreenDriver::tapView(target);
    double offset = -1;
    while (!tapped.ok && list->contentOffset().y != offset) {
      offset = list->contentOffset().y;
      if (!uikit::TouchInjector::drag(list->superview(), low, high))
        return ::testing::AssertionFailure() << "the list takes no drag";
      tapped = ScreenDriver::tapView(target);
    }
    if (tapped.ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << tapped.error;
  }

 private:
  void serve() {
    backend().setDefault([this](const qf::testing::RecordedRequest& request) {
      std::lock_guard lock(mutex_);
      if (request.path.rfind("/api/user/userInfo/", 0) == 0)
        return userInfoDown ? refused("user info down") : ok(userInfo_);
      for (const auto& [prefix, handler] : routes_)
        if (request.path.rfind(prefix, 0) == 0) return handler(request);
      return refused("no such route", 404);
    });
  }
  nlohmann::json userInfo_ = {{"userProperties", "0000000000000000"}};
  std::map<std::string, Route> routes_;
  std::mutex mutex_;
};

}  // namespace qf::session::test
