/*
 * Opens the About page on the Mine navigation stack and checks its layout and where its rows lead.
 * Tests find rows by tag or by their visible text, tap them, let the transitions end and then look
 * at the top of the stack. The rows cover three kinds of target: a URL handed to the application,
 * a web page pushed on the stack, and a replay of the welcome guide that finally returns to the
 * root. With the developer tools built in, reopening the environment page after a delay is tested
 * too.
 */
#include <gtest/gtest.h>

#include "features/mine/ZQRAboutVc.h"
#include "features/mine/base/ItemView.h"
#include "network/Functions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "shell/services/ZQRConstant.h"
#include "shell/startup/ZQRStartUpGuideView.h"
#include "tests/features/mine/MinePageFixture.h"
#include "web/ZQRWebViewController.h"
#ifdef QORFINITY_DEVELOPER_TOOLS
#include "shell/startup/ZQRAdsChoseVc.h"
#endif

namespace qf::mine::test {
namespace {

using uikit::Rect;

class ZQRAboutVcTest : public MinePageFixture {
 protected:
  std::shared_ptr<ZQRAboutVc> open() {
    auto page = std::make_shared<ZQRAboutVc>();
    show(page);
    return page;
  }
  // Searches the direct children of the scroll view and skips views of other types, even if they
  // carry the same tag. Returns null when no row matches.
  static std::shared_ptr<ItemView> row(const ZQRAboutVc& page, int64_t tag) {
    for (const auto& v : page.scroll->subviews())
      if (auto r = std::dynamic_pointer_cast<ItemView>(v); r && r->tag == tag) return r;
    return nullptr;
  }
};

TEST_F(ZQRAboutVcTest, IconNameVersionAndRows) {
  auto page = open();
  EXPECT_TRUE(shows("关于APP"));
  EXPECT_TRUE(shows("珂垣金融"));
  auto version = ScreenDriver::findByText(network::Functions::appVersion());
  ASSERT_FALSE(version.empty());
  // The version label is centred on a page 375 points wide: 127.5 + 120 / 2 = 187.5.
  EXPECT_EQ(version.front()->frame(), (Rect{127.5, 140, 120, 20}));
  EXPECT_EQ(ScreenDriver::findByText("珂垣金融").front()->frame().y(), 110);
  // The flag keeps the test from passing when the loop meets no image at all. An image that is
  // found must be the centred icon: 157.5 + 60 / 2 = 187.5.
  bool icon = false;
  for (const auto& v : page->scroll->subviews())
    if (auto image = std::dynamic_pointer_cast<uikit::ImageView>(v)) {
      icon = true;
      EXPECT_EQ(image->frame(), (Rect{157.5, 40, 60, 60}));
    }
  EXPECT_TRUE(icon);
  struct Expected {
    int64_t tag;
    double y;
    const char* title;
    bool line;
  };
  // Rows are 50 points high and stacked without gaps from y = 170. Their tags do not follow the
  // order on screen, and the last row has no separator line.
  for (const auto& e : {Expected{2, 170, "欢迎页", true}, Expected{1, 220, "评价我们", true},
                        Expected{3, 270, "关于我们", false}}) {
    SCOPED_TRACE(e.title);
    auto r = row(*page, e.tag);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frame(), (Rect{0, e.y, 375, 50}));
    EXPECT_EQ(r->titleLabel()->text(), e.title);
    EXPECT_TRUE(r->hasArrow());
    EXPECT_EQ(r->viewWithTag(ItemView::kLineTag) != nullptr, e.line);
  }
}

TEST_F(ZQRAboutVcTest, StoreAndAboutUsRowsOpenTheirPages) {
  auto page = open();
  tapText("评价我们");
  // The store row hands its URL to the application and pushes nothing, so the About page is still
  // in front for the next tap.
  ASSERT_EQ(uikit::Application::shared().openedURLs().size(), 1u);
  tapText("关于我们");
  auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), shell::ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/usercenter/aboutus.html");
  EXPECT_TRUE(shows("关于我们"));
}

// Leaving the replayed welcome pages lands on the Mine tab's root page.
TEST_F(ZQRAboutVcTest, TheWelcomeReplayEndsOnTheMineRoot) {
  // The root is remembered before two pages are pushed. With an extra page in between, going back
  // a single level would not end on the root, so the last check tells the two apart.
  auto root = nav->topViewController();
  show(std::make_shared<shell::ZQRBaseViewController>());
  auto page = open();
  tapText("欢迎页");
  ASSERT_TRUE(page->startUpManager);
  auto guide = page->startUpManager->guideView();
  ASSERT_TRUE(guide);
  // Three leftward drags of 240 points bring up the page of the guide that carries the button.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(uikit::TouchInjector::drag(guide, {300, 300}, {60, 300}));
    settle();
  }
  auto button = ScreenDriver::findByAccessibilityId("welcome_button");
  ASSERT_EQ(button.size(), 1u);
  ASSERT_TRUE(ScreenDriver::tapView(button.front()).ok);
  settle();
  advance(1);
  settle();
  // Leaving must release the manager as well as remove the guide's views from the screen.
  EXPECT_FALSE(page->startUpManager);
  EXPECT_TRUE(ScreenDriver::findByClassName("ZQRStartUpGuideView").empty());
  EXPECT_EQ(nav->topViewController(), root);
}

#ifdef QORFINITY_DEVELOPER_TOOLS
// The environment page's own flows end in its pop callback.
TEST_F(ZQRAboutVcTest, TheEnvironmentPageOpensAgainAQuarterSecondAfterItsPopCallback) {
  auto page = open();
  // The handler is called directly, without going through a tap.
  page->tapAdrs();
  settle();
  advance(0.5);
  auto first = std::dynamic_pointer_cast<shell::ZQRAdsChoseVc>(nav->topViewController());
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->popBlock);
  // The page is popped by hand before its callback runs, so the About page is on top while the
  // delay is counted.
  nav->pop(false);
  first->popBlock();
  // The two steps enclose the quarter second: after 0.24 nothing has been pushed, and after 0.24 +
  // 0.02 = 0.26 the page is there.
  advance(0.24);
  EXPECT_EQ(nav->topViewController(), page);
  advance(0.02);
  settle();
  auto again = std::dynamic_pointer_cast<shell::ZQRAdsChoseVc>(nav->topViewController());
  ASSERT_TRUE(again);
  // A new page object is expected, not the popped one pushed again.
  EXPECT_NE(again, first);
}
#endif

}  // namespace
}  // namespace qf::mine::test
