#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/UiComponents.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/pages/ZQRNav.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/ui/RecordingImageLoader.h"
#include "ui/ZQRUiComponents.h"

namespace qf::mine::test {

using nlohmann::json;
using uikit::driver::ScreenDriver;

// An image loader whose disk operations report only when the test says so.
class HeldDiskLoader : public uikit::RecordingImageLoader {
 public:
  void clearDisk(std::function<void()> done) override { clears.push_back(std::move(done)); }
  void removeExpiredDisk(std::function<void()> done) override { removals.push_back(std::move(done)); }
  std::vector<std::function<void()>> clears;
  std::vector<std::function<void()>> removals;
};

// The Mine tab's stack on a key window, a user logged in ("tk123"),
// statistics recorded, a test image loader, and a backend whose answers the
// test scripts by path prefix.
class MinePageFixture : public session::test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    loader = std::make_shared<HeldDiskLoader>();
    uikit::ImageLoader::setShared(loader);
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    recordStatistics();
    makeTabs();
    backend().setDefault([this](const qf::testing::RecordedRequest& r) { return answer(r); });
    logIn("u1", "tk123");
    nav = navs[3];
    tabs->setSelectedIndex(3);
    settle();
  }
  void TearDown() override {
    nav.reset();
    SessionFixture::TearDown();
    network::setUiComponents(nullptr);
    uikit::ImageLoader::setShared(nullptr);
  }

  qf::testing::Reply answer(const qf::testing::RecordedRequest& r) {
    std::lock_guard lock(mutex);
    if (r.path.rfind("/api/user/userInfo/", 0) == 0)
      return qf::testing::Reply::json({{"result", 1}, {"data", json::object()}});
    for (const auto& [prefix, reply] : replies)
      if (r.path.rfind(prefix, 0) == 0) return reply;
    return qf::testing::Reply::json({{"result", 0}, {"code", 404}, {"message", "no such route"}}, 404);
  }
  void reply(const std::string& prefix, const json& data) {
    std::lock_guard lock(mutex);
    replies[prefix] = qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  void fail(const std::string& prefix, const std::string& message) {
    std::lock_guard lock(mutex);
    replies[prefix] = qf::testing::Reply::json({{"result", 0}, {"code", 500}, {"message", message}});
  }
  std::vector<qf::testing::RecordedRequest> requestsTo(const std::string& prefix) {
    std::vector<qf::testing::RecordedRequest> out;
    for (auto& r : backend().requests())
      if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
  void awaitRequests(const std::string& prefix, size_t count) {
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return requestsTo(prefix).size() >= count; })) << prefix;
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
  bool shows(const std::string& text) const { return !ScreenDriver::findByText(text).empty(); }
  // Taps and lets the transitions and slides that follow end.
  void tapText(const std::string& text) {
    ASSERT_TRUE(ScreenDriver::tap(text)) << text;
    settle();
    advance(0.5);
    settle();
  }

  std::shared_ptr<HeldDiskLoader> loader;
  std::mutex mutex;
  std::map<std::string, qf::testing::Reply> replies;
  std::shared_ptr<shell::ZQRNav> nav;
};

}  // namespace qf::mine::test
