#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/wealth/ProductTabChild.h"
#include "features/wealth/ZQRProductViewController.h"
#include "features/wealth/ZQRWealthListViewController.h"
#include "network/UiComponents.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "session/WebContainer.h"
#include "shell/pages/ZQRNav.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "ui/ZQRUiComponents.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::wealth::test {

using nlohmann::json;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using uikit::driver::ScreenDriver;

// The transfer zone as the tab sees it: a page of that name that hears which
// page is current and, when it is, takes the tab's bar as the real one does.
class TestTransferList : public shell::ZQRBaseViewController, public ProductTabChild {
 public:
  std::string className() const override { return "ZQRTransferListVC"; }
  void scrollTOCurrentViewController(int64_t index) override {
    heard.push_back(index);
    auto tab = std::dynamic_pointer_cast<ZQRProductViewController>(fatherViewController.lock());
    if (index < 1 || !tab) return;
    tab->setCurrentContenOffset({0, 0});
    tab->changeNavationBarBankgroudColor(uikit::Color::rgb(17, 123, 206));
  }
  std::vector<int64_t> heard;
};

// A success envelope around the data.
inline Reply ok(const json& data) { return Reply::json({{"result", 1}, {"code", 0}, {"data", data}}); }
// The server refusing with its message.
inline Reply refused(const std::string& message) {
  return Reply::json({{"result", 0}, {"code", 3001}, {"message", message}});
}

// The session fixture's backend and tab shell, the web container, the shared
// components, statistics kept as logger lines, and replies chosen by path
// prefix, which a test may hold back and let go one by one.
class WealthPagesFixture : public session::test::SessionFixture {
 protected:
  static constexpr const char* kWhiteList = "/api/user/app/whiteListValidate";
  static constexpr const char* kWealthList = "/api/app/projectsPage/v4/";
  static constexpr const char* kMoreList = "/api/project/projects/";
  static constexpr const char* kFixedList = "/api/app/projectsPage/v1/";
  static constexpr const char* kStaffCheck = "/api/user/validateInnerEmployee";
  static constexpr const char* kUserInfo = "/api/user/userInfo/";

  void SetUp() override {
    SessionFixture::SetUp();
    recordStatistics();
    session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    images = std::make_shared<uikit::RecordingImageLoader>();
    uikit::ImageLoader::setShared(images);
    platform::ClassRegistry::shared().registerType<TestTransferList, uikit::ViewController>("ZQRTransferListVC",
                                                                                           "ZQRBaseViewController");
    backend().setDefault([this](const RecordedRequest& request) { return dispatch(request); });
    answer(kWhiteList, ok({{"result", false}}));
    answer(kWealthList, ok({{"productClassList", json::array()}}));
    makeTabs();
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    uikit::ImageLoader::setShared(nullptr);
    network::setUiComponents(nullptr);
    session::setWebContainer(nullptr);
    SessionFixture::TearDown();
  }

  // --- the backend
  void answer(const std::string& prefix, std::function<Reply(const RecordedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    handlers_[prefix] = std::move(handler);
  }
  void answer(const std::string& prefix, Reply reply) {
    answer(prefix, [reply](const RecordedRequest&) { return reply; });
  }
  // Requests under the prefix wait for release(prefix, n) (n counts from 0
  // in arrival order).
  void hold(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    held_.insert(prefix);
  }
  void release(const std::string& prefix, size_t n) {
    {
      std::lock_guard lock(mutex_);
      released_.insert({prefix, n});
    }
    cv_.notify_all();
  }
  // The requests the backend received under the prefix, in arrival order.
  std::vector<RecordedRequest> received(const std::string& prefix) {
    std::vector<RecordedRequest> out;
    for (const auto& r : backend().requests())
      if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
  bool waitForRequests(const std::string& prefix, size_t n) {
    return qf::testing::pumpUntil([&] { return received(prefix).size() >= n; });
  }
  // Lets the replies in flight arrive and the main loop settle.
  void drain(double realSeconds = 0.3) {
    qf::testing::pumpUntil([] { return false; }, realSeconds);
    runUntilIdle();
  }
  // One path element counted from the end (0: the last).
  static std::string pathFromEnd(const RecordedRequest& request, size_t n) {
    std::vector<std::string> parts;
    size_t start = 0;
    const std::string& p = request.path;
    while (start <= p.size()) {
      const size_t end = p.find('/', start);
      const std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty()) parts.push_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return n < parts.size() ? parts[parts.size() - 1 - n] : "";
  }

  // --- statistics
  // The logged records of the widget name.
  std::vector<std::string> records(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& line : loggerLines)
      if (line.rfind("统计---[" + name + "]", 0) == 0) out.push_back(line);
    return out;
  }
  static std::string widgetId(const std::string& name) {
    return shell::ZQRStatistic::getWidgetIDByWidgetName(name).value_or("<none>");
  }
  void forgetRecords() { loggerLines.clear(); }

  // --- pages
  // The Wealth tab as the second tab's root, shown.
  std::shared_ptr<ZQRProductViewController> openTab() {
    auto tab = std::make_shared<ZQRProductViewController>();
    tabNav = shell::ZQRNav::initWithRootViewController(tab);
    auto pages = tabs->viewControllers();
    pages[1] = tabNav;
    tabs->setViewControllers(pages);
    tabs->setSelectedIndex(1);
    window->layoutIfNeeded();
    drain();
    return tab;
  }
  static std::shared_ptr<ZQRWealthListViewController> wealthList(const ZQRProductViewController& tab) {
    auto it = tab.storeCreadVC().find("0");
    return it == tab.storeCreadVC().end() ? nullptr
                                          : std::dynamic_pointer_cast<ZQRWealthListViewController>(it->second);
  }
  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }

  std::shared_ptr<uikit::RecordingImageLoader> images;
  std::shared_ptr<shell::ZQRNav> tabNav;

 private:
  Reply dispatch(const RecordedRequest& request) {
    std::unique_lock lock(mutex_);
    std::string best;
    for (const auto& [prefix, handler] : handlers_)
      if (request.path.rfind(prefix, 0) == 0 && prefix.size() > best.size()) best = prefix;
    for (const auto& prefix : held_) {
      if (request.path.rfind(prefix, 0) != 0) continue;
      const size_t n = arrivals_[prefix]++;
      cv_.wait(lock, [&] { return stopping_ || released_.count({prefix, n}) != 0; });
      break;
    }
    auto handler = best.empty() ? nullptr : handlers_[best];
    lock.unlock();
    return handler ? handler(request) : Reply::json({{"result", 0}, {"code", 404}, {"message", "no route"}}, 404);
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, std::function<Reply(const RecordedRequest&)>> handlers_;
  std::set<std::string> held_;
  std::map<std::string, size_t> arrivals_;
  std::set<std::pair<std::string, size_t>> released_;
  bool stopping_ = false;
};

}  // namespace qf::wealth::test
