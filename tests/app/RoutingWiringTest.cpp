#include <gtest/gtest.h>

#include "app/LaunchHooks.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "session/WebContainer.h"
#include "shell/routing/ZQBusMediator.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "web/ZQRWebView.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::app::test {
namespace {

class RoutingWiringTest : public qf::testing::RuntimeFixture {
 protected:
  // The web container and the data store's availability are shared by the whole process, so they
  // are put back here, before the base fixture tears down, and do not reach the next test.
  void TearDown() override {
    session::setWebContainer(nullptr);
    uikit::WKWebsiteDataStore::setAvailable(false);
    RuntimeFixture::TearDown();
  }
};

TEST_F(RoutingWiringTest, StartUpInstallsTheWebContainerOnTheModernKind) {
  EXPECT_TRUE(web::ZQRWebView::initWithFrame({})->isUIWebView()) << "before the start";
  // Stays false when no step is named "web container"; without it the loop would pass over a
  // renamed step without checking anything.
  bool ran = false;
  for (const auto& step : LaunchHooks::startupSteps()) {
    if (step.name != "web container") continue;
    EXPECT_EQ(step.fn(LaunchContext{}), std::nullopt);
    ran = true;
  }
  ASSERT_TRUE(ran);
  EXPECT_TRUE(std::dynamic_pointer_cast<web::ZQRWebViewUtils>(session::webContainer()));
  EXPECT_TRUE(std::dynamic_pointer_cast<web::ZQRWebViewController>(
      session::webContainer()->createWebViewWithUrl("https://w.example/", "")));
  EXPECT_FALSE(web::ZQRWebView::initWithFrame({})->isUIWebView());
}

TEST_F(RoutingWiringTest, TheLauncherKnowsEveryRoute) {
  for (const char* url : {"qorfinity://Promotion/Coupon", "qorfinity://Promotion/Experience",
                          "qorfinity://Promotion/Experience/Detail", "qorfinity://MessageNews/Detail",
                          "qorfinity://Wealth/MoreList", "qorfinity://HelpView", "qorfinity://NewbieGuide"}) {
    SCOPED_TRACE(url);
    // Knowing the address is not enough: a controller must also come out of it.
    EXPECT_TRUE(shell::ZQBusMediator::shared().canRouteURL(url));
    EXPECT_TRUE(shell::ZQBusMediator::shared().controllerForURL(url));
  }
}

}  // namespace
}  // namespace qf::app::test
