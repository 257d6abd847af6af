#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "shell/routing/UIViewControllerTips.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusMediatorTipsViewController.h"
#include "shell/routing/ZQRNewbieGuideController.h"
#include "shell/routing/ZQRPromotionConnector.h"
#include "tests/shell/routing/RoutingFixture.h"

namespace qf::shell::testing {
namespace {

// Linked as the launcher is: every connector and page registered itself.
using ConnectorsTest = RoutingFixture;

TEST_F(ConnectorsTest, EveryRouteMakesItsRegisteredPage) {
  const std::map<std::string, std::string> routes = {
      {"qorfinity://Promotion/Coupon", "ZQRCouponViewController"},
      {"qorfinity://Promotion/Experience", "ZQRExperienceViewController"},
      {"qorfinity://Promotion/Experience/Detail", "ZQRExperienceDetailViewController"},
      {"qorfinity://MessageNews/Detail", "ZQRNewsDetailViewController"},
      {"qorfinity://Wealth/MoreList", "ZQRMoreFinancialViewController"},
      {"qorfinity://HelpView", "ZQRHelpViewController"},
      {"qorfinity://NewbieGuide", "ZQRNewbieGuideController"},
  };
  for (const auto& [url, page] : routes) {
    SCOPED_TRACE(url);
    auto made = ZQBusMediator::shared().controllerForURL(url);
    // ASSERT leaves the test here, because the next line dereferences the page.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), page);
    // Navigable pages are made only through the class registry.
    EXPECT_TRUE(platform::ClassRegistry::shared().isRegistered(page));
  }
  // A path that is just the start of longer routes has no page of its own, so it must not count as
  // routable.
  EXPECT_FALSE(ZQBusMediator::shared().canRouteURL("qorfinity://Promotion"));
}

TEST_F(ConnectorsTest, AnUnknownAcceleratorOrUnregisteredPageMakesNothing) {
  // 4 belongs to none of this connector's pages and gives null, while 2 shows that the same call
  // does work for a known number.
  EXPECT_EQ(ZQRPromotionConnector::shared()->createViewControllerWithAccelerator(4), nullptr);
  EXPECT_NE(ZQRPromotionConnector::shared()->createViewControllerWithAccelerator(2), nullptr);
  EXPECT_FALSE(platform::ClassRegistry::shared().create<uikit::ViewController>("ZQRRiskEvaluationViewController"));
}

TEST_F(ConnectorsTest, TheNewbieGuideTakesItsTitleFromTheRoute) {
  showTabs();
  struct Case {
    RouteParams extra;
    std::string title;  // "" for none
  };
  // The title counts when it is a string. The integer 7 must be ignored like a missing title, not
  // turned into "7".
  for (const auto& c :
       {Case{{{"title", std::string("新手指引")}}, "新手指引"}, Case{{}, ""}, Case{{{"title", 7}}, ""}}) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(ZQBusMediator::shared().routeURL("qorfinity://NewbieGuide", {{kZQRouteHiddenKey, 1}}, c.extra));
    // Gives the push time to finish before the top page is read.
    advance(1);
    auto guide = std::dynamic_pointer_cast<ZQRNewbieGuideController>(stack(0)->topViewController());
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->hidesBottomBarWhenPushed);
    // A guide with no label and one with an empty label both compare as "".
    EXPECT_EQ(guide->titleLabel() ? guide->titleLabel()->text() : "", c.title);
    // Back to the root, so that the next row's top page can't be the guide from this one.
    stack(0)->popToRoot(false);
  }
}

TEST_F(ConnectorsTest, TheNewbieGuidesPictureFillsItsPageOnEveryScreen) {
  struct Case {
    double width, height;
    const char* picture;  // its line in the dump: the page's whole size under the bar
  };
  const Case cases[] = {{320, 568, "<ImageView> (0,0,320,504) image=\"finder_noviceguide_bg\""},
                        {414, 736, "<ImageView> (0,0,414,672) image=\"finder_noviceguide_bg\""}};
  // Puts the device back from a destructor, so it also happens when an ASSERT leaves the test
  // early.
  struct PhoneBack {
    ~PhoneBack() { platform::Device::resetCurrent(); }
  } phoneBack;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Set before showTabs(), so that the window and the page are built for this row's screen.
    platform::Device::current().screen = {c.width, c.height, 2};
    showTabs();
    ASSERT_TRUE(ZQBusMediator::shared().routeURL("qorfinity://NewbieGuide", {{kZQRouteHiddenKey, 1}}, {}));
    advance(1);
    auto guide = std::dynamic_pointer_cast<ZQRNewbieGuideController>(stack(0)->topViewController());
    ASSERT_TRUE(guide);
    // The page shrinks under an opaque bar, as a stack with one lays it out.
    guide->view()->setFrame({0, 64, c.width, c.height - 64});
    // With 64 points taken off the top, 568 leaves 504 and 736 leaves 672, the heights expected in
    // the dump.
    const std::string screen = uikit::driver::ScreenDriver::dump();
    EXPECT_NE(screen.find(c.picture), std::string::npos) << screen;
  }
}

TEST_F(ConnectorsTest, TipPagesSayWhyARouteShowedNothing) {
  struct Case {
    std::shared_ptr<uikit::ViewController> page;
    long long type;
    std::string text;
  };
  // 5 is a type that none of the three helpers produces, and its text must stay empty.
  auto five = std::make_shared<ZQBusMediatorTipsViewController>();
  five->tipsType = 5;
  const Case cases[] = {
      {notFoundController(), 0, "未找到对应的Controller    "},
      {notSupportController(), 1, "不支持的URL"},
      {errorParamsController(), 2, "参数不符合要求"},
      {five, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto tip = std::dynamic_pointer_cast<ZQBusMediatorTipsViewController>(c.page);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->tipsType, c.type);
    // Asking for the view makes the page load it. The label is held weakly, so it must be locked
    // and checked before use.
    tip->view();
    ASSERT_TRUE(tip->tipsLabel.lock());
    EXPECT_EQ(tip->tipsLabel.lock()->text(), c.text);
  }
}

}  // namespace
}  // namespace qf::shell::testing
