#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/holdings/net/ZQRNetworkClientCurrent.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "session/HoldingsMessageCode.h"
#include "session/MesCodeBtn.h"
#include "tracker/KitUtil.h"
#include "tests/session/pages/PagesFixture.h"

namespace qf::holdings::test {

using nlohmann::json;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using session::test::ScreenDriver;

// The Mine tab with the current-deposit account page pushed on its root, a
// logged-in user, the device in UTC+8, statistics recorded and the backend
// answering as the test routes it.
class RedemptionFixture : public session::test::PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    platform::Device::current().timeZoneId = "Asia/Shanghai";
    recordStatistics();
    tracker::setLogSink([this](const std::string& line) {
      if (line.rfind("reportEvt:", 0) == 0) ++trackerEvents;
    });
    session::setHoldingsMessageCode(std::make_shared<CurrentMessageCode>());
    platform::UserDefaults::standard().removeObjectForKey(session::MesCodeBtn::kDateMark);
    signIn({{"userProperties", "0000000000000000"}});
    nav = navs[3];
    tabs->setSelectedIndex(3);
    account = std::make_shared<session::test::TabRootPage>("ZQRMyCurrentDepositVCViewController");
    nav->push(account, false);
    settle();
  }
  void TearDown() override {
    tracker::setLogSink(nullptr);
    session::setHoldingsMessageCode(nullptr);
    account.reset();
    nav.reset();
    PagesFixture::TearDown();
    platform::Device::resetCurrent();
  }

  static std::shared_ptr<ZQRcurrentDepositDetailModel> model(const json& fields) {
    auto m = std::make_shared<ZQRcurrentDepositDetailModel>();
    EXPECT_TRUE(m->initWithDictionary(fields));
    return m;
  }
  // Pushes the page and lets it appear.
  template <class Page>
  std::shared_ptr<Page> open(std::shared_ptr<Page> page) {
    nav->push(page, false);
    settle();
    advance(0.5);
    return page;
  }
  // The statistics lines recorded under the widget name.
  std::vector<std::string> events(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& line : loggerLines)
      if (line.rfind("统计---[" + name + "]", 0) == 0) out.push_back(line);
    return out;
  }
  bool logged(const std::string& text) const {
    for (const auto& line : loggerLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Events handed to the tracker, every kind (some write no log line).
  std::atomic<size_t> trackerEvents{0};
  std::shared_ptr<uikit::NavigationController> nav;
  std::shared_ptr<uikit::ViewController> account;
};

}  // namespace qf::holdings::test
