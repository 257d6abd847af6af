#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "features/mine/ZQRAboutVc.h"
#include "features/mine/ZQRSetViewController.h"
#include "features/mine/base/ItemView.h"
#include "network/Functions.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRWebViewSSOInjector.h"
#include "tests/features/mine/MinePageFixture.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::mine::test {
namespace {

using uikit::Rect;

class ZQRSetViewControllerTest : public MinePageFixture {
 protected:
  std::shared_ptr<ZQRSetViewController> open() {
    auto page = std::make_shared<ZQRSetViewController>();
    show(page);
    return page;
  }
  // Web data of the given size where web views keep theirs.
  static void webBytes(uint64_t bytes) {
    // Reopening data.bin truncates it, so a call sets the total size and does not add to what an
    // earlier one wrote.
    auto folder = platform::Sandbox::shared().library() / "WebKit";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "data.bin", std::ios::binary) << std::string(bytes, 'x');
  }
  static std::string rightText(const std::shared_ptr<ItemView>& row) {
    return row->rightLabel() ? row->rightLabel()->text() : "";
  }
};

TEST_F(ZQRSetViewControllerTest, RowsButtonAndVersionSitWhereTheyBelong) {
  auto page = open();
  EXPECT_TRUE(shows("设置"));
  // The rows stack without a gap: 10 + 50 = 60 and 60 + 50 = 110. The button follows 10 points
  // lower, at 120.
  EXPECT_EQ(page->item->frame(), (Rect{0, 10, 375, 50}));
  EXPECT_TRUE(page->item->hasArrow());
  EXPECT_TRUE(page->item->viewWithTag(ItemView::kLineTag));
  EXPECT_EQ(page->aboutItem->frame(), (Rect{0, 60, 375, 50}));
  EXPECT_FALSE(page->aboutItem->hasArrow());
  EXPECT_EQ(rightText(page->aboutItem), network::Functions::appVersion());
  EXPECT_EQ(page->aboutItem->rightLabel()->frame().maxX(), 355);
  EXPECT_EQ(page->outButton->frame(), (Rect{0, 120, 375, 50}));
  EXPECT_TRUE(shows("安全退出"));
}

// The size is read off the main queue, counted in units of 1,024,000 bytes.
TEST_F(ZQRSetViewControllerTest, CacheSizeAddsImageAndWebData) {
  struct Case {
    uint64_t image;
    uint64_t web;
    const char* shown;
  };
  // The sum is rounded down. 1000000 + 23999 is 1023999, one byte short of a unit, so 0M; 2048000
  // is exactly two units; 2000000 + 97152 is about 2.05 units, so 2M.
  for (const auto& c : {Case{1000000, 23999, "0M"}, Case{2048000, 0, "2M"}, Case{2000000, 97152, "2M"}}) {
    SCOPED_TRACE(c.shown);
    loader->setDiskCacheSize(c.image);
    webBytes(c.web);
    auto page = std::make_shared<ZQRSetViewController>();
    // Asking for the view loads it without showing the page. The label is still empty because the
    // size has not come back yet.
    page->view();
    EXPECT_EQ(rightText(page->item), "");
    settle();
    EXPECT_EQ(rightText(page->item), c.shown);
  }
}

TEST_F(ZQRSetViewControllerTest, CleaningWaitsForAllThreeParts) {
  loader->setDiskCacheSize(3072000);
  // 3072000 + 5000 bytes is just over three units, hence 3M.
  webBytes(5000);
  auto page = open();
  EXPECT_EQ(rightText(page->item), "3M");

  tapText("清理缓存");
  EXPECT_TRUE(shows("确认是否清理？"));
  tapText("取消");
  EXPECT_FALSE(shows("确认是否清理？"));
  EXPECT_TRUE(loader->clears.empty());

  tapText("清理缓存");
  // The web pages' login lived in the cookies the cleaning takes.
  auto sso = session::ZQRWebViewSSOInjector::share();
  // Set to true first, so that false after the cleaning proves a reset.
  sso->setReady(true);
  tapText("清理");
  EXPECT_FALSE(sso->isReady()) << "the web login is set up again";
  ASSERT_EQ(loader->clears.size(), 1u);
  ASSERT_EQ(loader->removals.size(), 1u);
  EXPECT_EQ(web::ZQRWebViewUtils::getWebViewCacheSize(), 0u);
  EXPECT_FALSE(ScreenDriver::findByClassName("ZQRLoadingView").empty());
  // One loader callback is still outstanding, so the loading view and the old 3M must survive this
  // one.
  loader->clears.front()();
  settle();
  advance(1);
  EXPECT_FALSE(ScreenDriver::findByClassName("ZQRLoadingView").empty());
  EXPECT_EQ(rightText(page->item), "3M");
  loader->removals.front()();
  settle();
  advance(1);
  EXPECT_TRUE(ScreenDriver::findByClassName("ZQRLoadingView").empty());
  EXPECT_EQ(rightText(page->item), "0M");
  // The three flags return to false, so a second cleaning waits for its own three parts.
  EXPECT_FALSE(page->clearOk || page->cleanOk || page->webCleanOk);
}

TEST_F(ZQRSetViewControllerTest, AboutUsOpensTheAboutPage) {
  auto page = open();
  tapText("关于我们");
  EXPECT_TRUE(std::dynamic_pointer_cast<ZQRAboutVc>(nav->topViewController())) << nav->topViewController()->className();
  const auto& pages = nav->viewControllers();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[pages.size() - 2], page);
}

TEST_F(ZQRSetViewControllerTest, LogoutOnlyOnConfirmation) {
  open();
  const size_t logins = statistics("IdLoginSuccess");
  tapText("安全退出");
  EXPECT_TRUE(shows("确认是否退出？"));
  tapText("取消");
  // Dismissing the question raises this statistic by one, whether by the cancel button or by the
  // tap outside it further down.
  EXPECT_EQ(statistics("IdLoginSuccess"), logins + 1);
  tapText("安全退出");
  // A window point away from the question, which must close it and keep the token.
  ASSERT_TRUE(uikit::TouchInjector::tap(window, uikit::Point{187, 100}));
  settle();
  advance(0.5);
  EXPECT_FALSE(shows("确认是否退出？"));
  EXPECT_EQ(statistics("IdLoginSuccess"), logins + 2);
  EXPECT_TRUE(session::ZQRUserInfoCenter::share()->token().has_value());

  tapText("安全退出");
  tapText("退出");
  EXPECT_FALSE(session::ZQRUserInfoCenter::share()->token().has_value());
  // Logging out clears the token without presenting the login screen.
  EXPECT_NE(presentedClassName(), "TestLoginScreen");
}

}  // namespace
}  // namespace qf::mine::test
