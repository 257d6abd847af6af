#include <gtest/gtest.h>

#ifdef QORFINITY_DEVELOPER_TOOLS

#include <memory>
#include <string>

#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/pages/ZQRNav.h"
#include "shell/services/ZQRConstant.h"
#include "shell/startup/ZQRAppAssistNetworkClient.h"
#include "shell/startup/ZQRAdsChoseVc.h"
#include "network/UiComponents.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "ui/ZQRUiComponents.h"
#include "web/ZQRTestHTMLVC.h"

namespace qf::shell {
namespace {

using network::testing::NetworkCoreFixture;
using nlohmann::json;
using qf::testing::Reply;

// The page over a root page, with the built-in environment on two loopback
// backends: production and pre-production.
class ZQRAdsChoseVcTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    production = &restServer();
    preProduction = &addServer(qf::testing::LoopbackServer::tls(cert_));
    for (auto* server : {production, preProduction}) {
      server->setDefault([](const qf::testing::RecordedRequest&) {
        return Reply::json({{"result", 1}, {"data", {{"serverURL", "https://pay"}, {"partnerId", "p"}, {"appId", "a"}}}});
      });
    }
    setSettings([&](platform::AppSettings& s) {
      s.hosts.production = production->hostAndPort();
      s.hosts.preProduction = preProduction->hostAndPort();
      s.hosts.test = "test.invalid";
    });
    constant = ZQRConstant::share();
    constant->clear();
    constant->load();
    network::setServerConfig(constant);
    network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
    buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(std::make_shared<buy::ZQRBasicParamsModel>());
    root = std::make_shared<uikit::ViewController>();
    nav = ZQRNav::initWithRootViewController(root);
    window = std::make_shared<uikit::Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Other fixtures of this binary empty the class registry.
    web::ZQRTestHTMLVC::registerPage();
    page = std::make_shared<ZQRAdsChoseVc>();
    nav->push(page, false);
    runUntilIdle();
  }
  void TearDown() override {
    network::setUiComponents(nullptr);
    constant->clear();
    constant->load();
    page.reset();
    nav.reset();
    window.reset();
    NetworkCoreFixture::TearDown();
  }
  void choose(size_t control, int index) {
    page->segments()[control]->setSelectedSegmentIndex(index);
    page->segClick(*page->segments()[control]);
  }
  std::string field(int i) const { return page->fields()[static_cast<size_t>(i)]->text(); }

  qf::testing::LoopbackServer* production = nullptr;
  qf::testing::LoopbackServer* preProduction = nullptr;
  std::shared_ptr<ZQRConstant> constant;
  std::shared_ptr<uikit::ViewController> root;
  std::shared_ptr<ZQRNav> nav;
  std::shared_ptr<uikit::Window> window;
  std::shared_ptr<ZQRAdsChoseVc> page;
};

TEST_F(ZQRAdsChoseVcTest, OpensWithTheEnvironmentControlsHiddenUntilRevealed) {
  EXPECT_LT(page->markTop, 0);
  EXPECT_EQ(page->scroll->contentInset.top, page->markTop);
  auto reveal = page->bigButton(ZQRAdsChoseVc::kReveal);
  ASSERT_TRUE(reveal);
  EXPECT_GT(reveal->frame().origin.y, -page->markTop) << "the first visible control";
  EXPECT_LT(page->segments()[0]->frame().origin.y, -page->markTop);
  EXPECT_EQ(field(0), production->hostAndPort());
  EXPECT_EQ(field(2), "1");
  ASSERT_TRUE(uikit::TouchInjector::tap(reveal));
  EXPECT_EQ(page->scroll->contentInset.top, 0);
  EXPECT_EQ(page->scroll->contentOffset().y, 0);
}

TEST_F(ZQRAdsChoseVcTest, PreProductionSendsLaterRequestsThereUntilARestart) {
  choose(0, 2);
  EXPECT_EQ(field(0), preProduction->hostAndPort());
  network::testing::Result result;
  ZQRAppAssistNetworkClient::fetchPayBasicParams(result.completion());
  ASSERT_TRUE(waitFor(result));
  EXPECT_EQ(preProduction->requestCount(), 1u);
  EXPECT_EQ(production->requestCount(), 0u);
  restart();
  EXPECT_EQ(ZQRConstant::share()->config(), 3);
}

TEST_F(ZQRAdsChoseVcTest, SavingAFieldStoresItForTheChosenEnvironment) {
  choose(0, 1);
  const std::string rest = field(0);
  page->fields()[1]->setText("h5.example:8443");
  page->cacheClick(ZQRAdsChoseVc::kFirstSave + 1);
  EXPECT_EQ(field(1), "h5.example:8443");
  EXPECT_EQ(field(0), rest);
  EXPECT_EQ(constant->h5(1), "h5.example:8443");
  EXPECT_FALSE(constant->h5(3));

  page->fields()[4]->setText("partner-9");
  page->cacheClick(ZQRAdsChoseVc::kFirstSave + 4);
  EXPECT_EQ(buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel()->partnerId(), "partner-9");

  choose(1, 1);
  EXPECT_EQ(field(2), "0");
  EXPECT_FALSE(constant->bool_auth_ssl_certificate());
}

TEST_F(ZQRAdsChoseVcTest, ResetCallsPopBlockAtOnceAndPopsAfterTheReply) {
  choose(0, 2);
  choose(1, 1);
  choose(3, 1);
  int popBlocks = 0;
  page->popBlock = [&] { ++popBlocks; };
  // The reply goes to production again: the reset restored it first.
  production->hold();
  page->btnClick(ZQRAdsChoseVc::kReset);
  EXPECT_EQ(popBlocks, 1);
  ASSERT_TRUE(production->waitForHeldRequest());
  runUntilIdle();
  EXPECT_EQ(nav->topViewController(), page) << "still there until the reply";
  EXPECT_EQ(constant->config(), 3);
  EXPECT_TRUE(constant->bool_auth_ssl_certificate());
  EXPECT_TRUE(constant->bool_wkwebview());
  EXPECT_FALSE(constant->bool_safe());
  production->release();
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return nav->topViewController() == root; }));
  EXPECT_EQ(buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel()->partnerId(), "p");
}

TEST_F(ZQRAdsChoseVcTest, DebugButtonOpensTheWebDebugPage) {
  page->btnClick(ZQRAdsChoseVc::kDebugPage);
  runUntilIdle();
  auto test = std::dynamic_pointer_cast<web::ZQRTestHTMLVC>(nav->topViewController());
  ASSERT_TRUE(test);
  ASSERT_TRUE(test->titleLabel());
  EXPECT_EQ(test->titleLabel()->text(), web::ZQRTestHTMLVC::kTitle);
  EXPECT_FALSE(uikit::driver::ScreenDriver::findByText(web::ZQRTestHTMLVC::kInitialAddress).empty());
}

TEST_F(ZQRAdsChoseVcTest, StartIdButtonCopiesTheIdAfterItsPrefix) {
  auto button = page->bigButton(ZQRAdsChoseVc::kStartId);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle().rfind("StartId:", 0), 0u);
  uikit::Pasteboard::general().setString("old");
  page->btnClick(ZQRAdsChoseVc::kStartId);
  runUntilIdle();
  EXPECT_EQ(uikit::Pasteboard::general().string(), button->currentTitle().substr(8)) << "\"\" without a start id";
  EXPECT_FALSE(uikit::driver::ScreenDriver::findByText(ZQRAdsChoseVc::kCopiedText).empty());
}

}  // namespace
}  // namespace qf::shell

#endif
