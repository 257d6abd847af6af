#pragma once

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "network/ZQRCacheDataManager.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "session/SafeHandle.h"
#include "session/ZQRGuestureCache.h"
#include "tests/features/wealth/WealthPagesFixture.h"

namespace qf::home::test {

// The tab shell of the pages fixture with the response cache switched on,
// and what the Home and Discover tests share: a user past the gesture lock,
// a finger on a point, and the statistics read back.
class HomeTabsFixture : public wealth::test::WealthPagesFixture {
 protected:
  void SetUp() override {
    WealthPagesFixture::SetUp();
    saved_ = platform::AppSettings::shared();
    auto settings = saved_;
    settings.secrets.responseCacheKeyParts = {"11111111", "22222222", "33333333"};
    platform::AppSettings::setShared(settings);
    network::ZQRCacheDataManager::clearAll();
  }
  void TearDown() override {
    network::ZQRCacheDataManager::clearAll();
    platform::AppSettings::setShared(saved_);
    WealthPagesFixture::TearDown();
  }

  // Logged in with the gesture passed once, so that gate runs go on to the
  // account checks; `flags` are the user's set-up flags.
  void unlock(const std::string& flags) {
    answer(kUserInfo, wealth::test::ok({{"userProperties", flags}, {"riskLevel", 5}}));
    logIn("U1", "tk1");
    session::ZQRGuestureCache::cachePath("1478");
    int kind = -1;
    session::SafeHandle::presentWithStep(1, [&kind](int k, const nlohmann::json&) { kind = k; });
    advance(0.1);
    if (auto page = gesturePage()) page->pass();
    drain();
    advance(1);
    ASSERT_EQ(kind, 1);
  }
  // A finger on a point of the view (in its coordinates) that nothing
  // covers there.
  static ::testing::AssertionResult tapAt(const std::shared_ptr<uikit::View>& view, uikit::Point at) {
    auto hit = uikit::TouchInjector::hitView(view, at);
    if (!hit || (hit != view && !hit->isDescendantOf(view.get())))
      return ::testing::AssertionFailure() << "covered by " << (hit ? hit->className() : "nothing");
    if (!uikit::TouchInjector::tap(view, at)) return ::testing::AssertionFailure() << "the touch went nowhere";
    return ::testing::AssertionSuccess();
  }
  // A finger that pulls the list down from its top and lets go, as a person
  // refreshes it (in the list's superview, whose coordinates stay put).
  static ::testing::AssertionResult pullDown(const std::shared_ptr<uikit::ScrollView>& list) {
    list->setContentOffset(list->minimumOffset());
    const auto frame = list->frame();
    const auto holder = list->superview();
    if (!holder) return ::testing::AssertionFailure() << "the list is on no view";
    // Below any bar laid over the list's top.
    if (!uikit::TouchInjector::drag(holder, {frame.midX(), frame.y() + 120}, {frame.midX(), frame.y() + 480}, 10))
      return ::testing::AssertionFailure() << "the drag went nowhere";
    return ::testing::AssertionSuccess();
  }
  // A finger that pushes the list up from near its end and lets go, as a
  // person asks for more.
  static ::testing::AssertionResult pullUp(const std::shared_ptr<uikit::ScrollView>& list) {
    list->setContentOffset({0, std::max(list->minimumOffset().y, list->maximumOffset().y - 150)});
    const auto frame = list->frame();
    const auto holder = list->superview();
    if (!holder) return ::testing::AssertionFailure() << "the list is on no view";
    if (!uikit::TouchInjector::drag(holder, {frame.midX(), frame.maxY() - 40}, {frame.midX(), frame.maxY() - 290}, 5))
      return ::testing::AssertionFailure() << "the drag went nowhere";
    return ::testing::AssertionSuccess();
  }
  // Each tab switch asked for by notification, as its index in JSON text,
  // while the returned token is held.
  [[nodiscard]] static std::shared_ptr<platform::ObserverToken> recordTabSwitches(std::vector<std::string>& posted) {
    return platform::NotificationCenter::defaultCenter().addObserver(
        "NoticeFication_selectIndex", nullptr, [&posted](const platform::Notification& n) {
          const auto* number = std::any_cast<nlohmann::json>(&n.object);
          posted.push_back(number ? number->dump() : "?");
        });
  }
  // The names of the recorded statistics that begin with the prefix, in order.
  std::vector<std::string> namesInOrder(const std::string& prefix) const {
    const std::string head = "统计---[";
    std::vector<std::string> out;
    for (const auto& line : loggerLines)
      if (line.rfind(head + prefix, 0) == 0) out.push_back(line.substr(head.size(), line.find(']') - head.size()));
    return out;
  }
  // The event parameters of a recorded statistics line.
  static nlohmann::json paramsOf(const std::string& line) {
    const std::string mark = "Event参数: ";
    const size_t at = line.find(mark);
    return at == std::string::npos ? nlohmann::json()
                                   : nlohmann::json::parse(line.substr(at + mark.size()), nullptr, false);
  }

 private:
  platform::AppSettings saved_;
};

}  // namespace qf::home::test
