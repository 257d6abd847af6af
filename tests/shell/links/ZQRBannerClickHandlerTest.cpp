/*
 * Checks what a tap on a banner leads to, by running the click handler against the fixture's
 * session and tab shell. tap() gives the handler a banner model and the Home tab's navigation
 * stack; the tests then read the effects back from the stacks, the selected tab, the gate, the
 * posted notifications and the tracker's log lines. Part of the work goes on after the tap
 * returns, so settle() and advance() run before final outcomes are compared. The web container,
 * tracker and log appender are process-wide: SetUp installs them and TearDown takes them out
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "features/wealth/ZQRFixedFinancialViewController.h"
#include "features/wealth/ZQRMoreFinancialViewController.h"
#include "features/wealth/ZQRStaffViewController.h"
#include "network/ServerConfig.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRWebViewSSOInjector.h"
#include "shell/pages/UIViewControllerZQRParam.h"
#include "shell/routing/ZQRBannerClickHandler.h"
#include "shell/routing/ZQRNewbieGuideController.h"
#include "shell/services/NSObjectZQR_Statistic.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/session/SessionFixture.h"
#include "tests/shell/services/CapturingAppender.h"
#include "tests/shell/services/StatisticFixture.h"
#include "tests/support/net/TestCollector.h"
#include "tracker/ConUtil.h"
#include "tracker/Config.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgProc.h"
#include "tracker/Olvan.h"
#include "web/ZQRWebViewController.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::shell::testing {
namespace {

using nlohmann::json;
using session::test::TabRootPage;

// User flags with the given positions (counted from the end) set.
std::string flags(std::initializer_list<int> positions) {
  // Position p lands at index 16 - p, so flags({3}) sets index 13: thirteen zeros, a one, two
  // zeros. Positions have to lie between 1 and 16; an empty list leaves sixteen zeros.
  std::string s(16, '0');
  for (int p : positions) s[16 - p] = '1';
  return s;
}

// The model takes the title before the requirement, the reverse of the order here. The default
// title is the one the native link test looks for on the pages that show a title.
std::shared_ptr<home::ZQRBannerItemModel> item(std::string nativeUrl, std::string httpUrl = "",
                                               std::string require = "", std::string title = "活动") {
  return home::ZQRBannerItemModel::modelWithPic("", std::move(nativeUrl), std::move(httpUrl), std::move(title), "",
                                                std::move(require));
}

// The session as the launcher wires it, the tab shell with a page pushed on
// the Home tab, the pages the links open, the web container, and the
// statistics facade over a tracker of the test that logs every record.
class BannerLinkTest : public session::test::SessionFixture {
 protected:
  // The page classes are registered under their string names before any tap, and the Filler page
  // goes on the Home stack last. With Filler there, a link that returns to the root can be told
  // apart from one that leaves the stack alone.
  void SetUp() override {
    SessionFixture::SetUp();
    auto& registry = platform::ClassRegistry::shared();
    registry.registerType<wealth::ZQRMoreFinancialViewController, uikit::ViewController>(
        "ZQRMoreFinancialViewController", "ZQRBaseViewController");
    registry.registerType<wealth::ZQRStaffViewController, uikit::ViewController>("ZQRStaffViewController",
                                                                                 "ZQRBaseViewController");
    registry.registerType<wealth::ZQRFixedFinancialViewController, uikit::ViewController>(
        "ZQRFixedFinancialViewController", "ZQRBaseViewController");
    registry.registerType<ZQRNewbieGuideController, uikit::ViewController>("ZQRNewbieGuideController",
                                                                           "ZQRBaseViewController");
    session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
    startTracker();
    makeTabs();
    gate();
    settle();
    navs[0]->push(std::make_shared<TabRootPage>("Filler"), false);
    selectObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZQRBannerClickHandler::kSelectTabNotification, nullptr, [this](const platform::Notification& n) {
          // The pointer form of any_cast gives null for another payload type instead of throwing,
          // so an unexpected object turns up as "<other>" in the comparison rather than ending the
          // callback.
          auto* object = std::any_cast<json>(&n.object);
          posted.push_back(object ? object->dump() : "<other>");
        });
  }
  void TearDown() override {
    // The callback writes to this fixture's members, so its token goes first. After that the
    // statistics facade lets go of the tracker before the tracker itself and then its engine are
    // released.
    selectObserver_.reset();
    session::setWebContainer(nullptr);
    ZQRStatistic::setTracker(nullptr);
    olvan_.reset();
    engine_.reset();
    tracker::Olvan::resetShared();
    tracker::Config::reset();
    ZLogger::share().setAppender(nullptr);
    SessionFixture::TearDown();
  }

  void startTracker() {
    // This is a copy: it is changed for the test collector and then installed as a whole with
    // setShared(). The tracker is built last, after the settings, the network status and the log
    // appender are in place.
    platform::AppSettings settings = platform::AppSettings::shared();
    useTestCollector(settings, collector_, closedPort_);
    platform::AppSettings::setShared(settings);
    tracker::resetKitValues();
    tracker::Config::reset();
    tracker::ConUtil::sharedConUtil().setNwStatus(1);
    reachability_.setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    ZLogger::share().setAppender(log_);
    ZLogger::share().setLevel(0);
    olvan_ = makeTestTracker(engine_, trackerDefaults_, reachability_, trackerCenter_);
  }


  // Taps as the Home tab would, always with navs[0]. The widget name is attached to the handler
  // before the click, since the handler has to know it while handling. The tests drop the returned
  // handler at once, so a step that waits for a login must finish without the test holding on to
  // it.
  std::shared_ptr<ZQRBannerClickHandler> tap(const std::shared_ptr<home::ZQRBannerItemModel>& banner,
                                             const std::string& widgetName = "") {
    auto handler = std::make_shared<ZQRBannerClickHandler>();
    if (!widgetName.empty()) setZqr_widget_name(std::shared_ptr<const void>(handler), widgetName);
    handler->handleClick(banner, navs[0]);
    return handler;
  }

  // "name>target" of each click recorded since the last call.
  std::vector<std::string> clicks() {
    // Each call starts at seenLines_ and moves it to the end of the log, so calling it and
    // ignoring the result discards older clicks.
    std::vector<std::string> out;
    for (size_t i = seenLines_; i < log_->entries.size(); ++i) {
      const auto& line = log_->entries[i].message;
      // The logger receives other lines too; only those that start with the statistics prefix and
      // carry a click event are kept.
      if (line.rfind("统计---[", 0) != 0 || line.find("事件: click") == std::string::npos) continue;
      const auto name = line.substr(std::string("统计---[").size(), line.find(']') - std::string("统计---[").size());
      // The searched key is 12 characters long, so the value starts at at + 12 and runs to the
      // next quote. A record for IdX with target 2.1 becomes "IdX>2.1"; without a target it
      // becomes "IdX>".
      const auto at = line.find("\"tar_page\":\"");
      out.push_back(name + ">" +
                    (at == std::string::npos ? "" : line.substr(at + 12, line.find('"', at + 12) - at - 12)));
    }
    seenLines_ = log_->entries.size();
    return out;
  }

  // Class names from the root upwards, joined by commas, so one string comparison covers both the
  // pages and their order.
  std::string stackOf(size_t tab) const {
    std::string out;
    for (const auto& page : navs[tab]->viewControllers()) out += (out.empty() ? "" : ",") + page->className();
    return out;
  }

  // The JSON text of each tab selection notification in order of arrival. It grows until a test
  // clears it.
  std::vector<std::string> posted;

 private:
  tracker::testing::TestCollector collector_;
  tracker::testing::ClosedPort closedPort_;
  std::unique_ptr<tracker::MsgProc> engine_;
  platform::Reachability reachability_;
  platform::NotificationCenter trackerCenter_;
  std::unique_ptr<platform::UserDefaults> trackerDefaults_;
  std::shared_ptr<tracker::Olvan> olvan_;
  std::shared_ptr<testing::CapturingAppender> log_ = std::make_shared<testing::CapturingAppender>();
  // Index of the first log entry that clicks() has not looked at yet.
  size_t seenLines_ = 0;
  std::shared_ptr<platform::ObserverToken> selectObserver_;
};

// Each row is a link with the complete state expected after it, including what must stay
// untouched. A link that opened its page and also switched tabs, or recorded a click twice, would
// fail here.
TEST_F(BannerLinkTest, EachNativeLinkActsOnce) {
  struct Case {
    std::string link;
    std::string stack;  // the Home tab's stack afterwards
    size_t selected;    // the selected tab afterwards
    int gateStep;       // the step the gate last ran, -1: it did not run
    // Set to 0 before each tap, so the 1 in the transfer row can come only from that link.
    int64_t whichIndex;
    std::vector<std::string> posted;
    std::vector<std::string> clicks;
  };
  const std::string root = "ZQRHomePageViewController";
  // Ends in a comma so that a page name can be appended directly. The trailing comma also matters
  // to the length test that decides whether a row pushes a page.
  const std::string filler = root + ",Filler,";
  const Case cases[] = {
      {"native://projectsPage?projectType=1&projectProperties=2&from=banner",
       filler + "ZQRStaffViewController",
       0,
       1,
       0,
       {},
       {}},
      {"native://currentDeposit?from=banner",
       filler + "ZQRMoreFinancialViewController",
       0,
       -1,
       0,
       {},
       {"IdHomePageClickProductNavCurrent>2.1"}},
      {"native://fixedDeposit?from=banner",
       filler + "ZQRMoreFinancialViewController",
       0,
       -1,
       0,
       {},
       {"IdHomePageClickProductNavRegular>2.5"}},
      {"native://newbieGuide?from=banner", filler + "ZQRNewbieGuideController", 0, -1, 0, {}, {}},
      {"native://wealthPage?from=banner", root, 1, -1, 0, {}, {}},
      {"native://minePage?from=banner", root, 3, -1, 0, {}, {}},
      {"native://userAuth?from=banner", root + ",Filler", 0, 0, 0, {}, {}},
      {"native://riskTest?from=banner", filler + "ZQRRiskEvaluationViewController", 0, -1, 0, {}, {}},
      {"native://transferPage?from=banner", root + ",Filler", 0, -1, 1, {R"({"selectindex":"1"})"}, {}},
  };
  // Set up and tested: the full check passes without a box.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u1", "tk-banner", flags({1, 2, 6, 7})));
  // Every row starts from the same state: Home selected, Filler above the root, index 0, no
  // notifications and the old clicks drained. Without this, a row that switched tabs would decide
  // the outcome of the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    tabs->setSelectedIndex(0);
    navs[0]->popToRoot(false);
    navs[0]->push(std::make_shared<TabRootPage>("Filler"), false);
    gate()->whichIndex = 0;
    posted.clear();
    clicks();
    // Rows with gateStep -1 expect the step to be the same after the tap as before it, whatever an
    // earlier row left there.
    const int stepBefore = gate()->mStep();
    gate()->setBoxKind(0);
    // The item also carries a web address, which must lose to the native link: no web page is
    // expected in any row's stack.
    tap(item(c.link, "https://w.example/never"), "IdHomePageClickBanner");
    // Taken before settle() and advance(1), because the Appearing state checked below lasts only
    // while the push animation is under way.
    auto top = navs[0]->topViewController();
    // The filler string has 33 characters, while the stack without a new page has 32 and the root
    // alone 25. Only rows that add a page are longer than 33.
    const bool pushed = c.stack.size() > filler.size();
    // Pushed at once with animation (after the gate, for the staff channel).
    if (pushed && c.gateStep < 0) {
      // Pushed with animation: still coming on screen.
      EXPECT_EQ(top->appearance(), uikit::ViewController::Appearance::Appearing);
      EXPECT_TRUE(top->hidesBottomBarWhenPushed);
    }
    settle();
    advance(1);
    EXPECT_EQ(stackOf(0), c.stack);
    EXPECT_EQ(tabs->selectedIndex(), c.selected);
    EXPECT_EQ(gate()->mStep(), c.gateStep >= 0 ? c.gateStep : stepBefore);
    EXPECT_EQ(gate()->whichIndex, c.whichIndex);
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(clicks(), c.clicks);
    // The casts pick the extra checks by page class; for the other pages they give null and the
    // block is skipped.
    if (auto more = std::dynamic_pointer_cast<wealth::ZQRMoreFinancialViewController>(top)) {
      EXPECT_EQ(more->titleStr(), "活动");
      // The deposit links share one page class and differ in the type handed to it: 3 for
      // currentDeposit, 2 for fixedDeposit.
      EXPECT_EQ(more->wealthType(), c.link.find("current") != std::string::npos ? 3 : 2);
    }
    if (auto guide = std::dynamic_pointer_cast<ZQRNewbieGuideController>(top)) {
      ASSERT_TRUE(guide->titleLabel());
      EXPECT_EQ(guide->titleLabel()->text(), "活动");
    }
    if (c.stack.find("Staff") != std::string::npos) {
      EXPECT_TRUE(privateMark(*top));
    }
    // Whatever the gate showed goes away before the next row.
    if (tabs->presentedViewController()) tabs->dismiss(false);
    settle();
  }
}

// The same link leads to different pages depending on the user's flags: with position 3 set it
// opens the fixed financial list in style 1, without it the ZQRStaffViewController page. The style
// is compared only when the list is what opened.
TEST_F(BannerLinkTest, TheStaffChannelOpensTheStaffListForStaffOnly) {
  struct Case {
    std::string userProperties;
    std::string page;
    long long style;
  };
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u1", "tk-banner", flags({})));
  for (const auto& c :
       {Case{flags({3}), "ZQRFixedFinancialViewController", 1}, Case{flags({}), "ZQRStaffViewController", 0}}) {
    SCOPED_TRACE(c.page);
    userInfo({{"userProperties", c.userProperties}});
    // The login fetched the flags of an earlier state, so they are requested again, and settle()
    // lets the answer arrive before the tap reads them.
    session::ZQRUserInfoCenter::share()->requestData();
    settle();
    navs[0]->popToRoot(false);
    tap(item("native://projectsPage?projectType=1&projectProperties=2"));
    settle();
    advance(1);
    auto top = navs[0]->topViewController();
    ASSERT_EQ(top->className(), c.page);
    EXPECT_TRUE(privateMark(*top));
    if (auto list = std::dynamic_pointer_cast<wealth::ZQRFixedFinancialViewController>(top)) {
      EXPECT_EQ(list->financialStyle(), c.style);
    }
  }
}

// Covers both ways out of the login page. In both rounds the page is closed by the same close()
// call; what differs is that the second round logs in first, so the pending link must depend on
// the session and not on the closing itself.
TEST_F(BannerLinkTest, ALoginItemActsOnlyAfterALogin) {
  // Logged out: the login comes first; given up, nothing happens.
  tap(item("native://minePage", "", "login"));
  settle();
  // The count goes from 1 to 2 over the test, which shows that giving up once does not keep the
  // next tap from asking again.
  ASSERT_EQ(login->presented, 1);
  login->last.lock()->close();
  settle();
  advance(1);
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(stackOf(0), "ZQRHomePageViewController,Filler");

  // Logged in through it, and the gesture set: the Mine tab, the Home stack at its root.
  tap(item("native://minePage", "", "login"));
  settle();
  ASSERT_EQ(login->presented, 2);
  userInfo({{"userProperties", flags({})}});
  logIn("u1", "tk-banner");
  login->last.lock()->close();
  // After the login page closes, the gesture page still stands before the link. The path is cached
  // before pass(), and only then does the tab change.
  advance(0.6);
  auto gesture = presentedPage<session::test::TestGesturePage>();
  ASSERT_TRUE(gesture) << presentedClassName();
  session::ZQRGuestureCache::cachePath("1478");
  gesture->pass();
  advance(1);
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  EXPECT_EQ(stackOf(0), "ZQRHomePageViewController");
}

TEST_F(BannerLinkTest, ItemsThatOpenNothing) {
  // The user is logged in and unlocked, so nothing in these rows can be put down to a login that
  // is still missing.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u1", "tk-banner", flags({})));
  const std::string before = "ZQRHomePageViewController,Filler";
  struct Case {
    const char* name;
    std::shared_ptr<home::ZQRBannerItemModel> banner;
  };
  // An unlisted native link does not fall back to its web address, and a web address with a file,
  // script or app scheme opens no page.
  const Case cases[] = {
      {"no item", nullptr},
      {"empty item", item("")},
      {"unlisted native link", item("native://somewhereElse?x=1", "https://w.example/page")},
      {"file address", item("", "file:///etc/passwd")},
      {"script address", item("", "javascript:alert(1)")},
      {"app link", item("", "qorfinity://Promotion/Coupon")},
      {"native link without scheme", item("minePage")},
  };
  // The stack is not rebuilt between rows, since each row has to leave it as it was. After one
  // failure, later rows may therefore fail as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tap(c.banner);
    settle();
    advance(1);
    EXPECT_EQ(stackOf(0), before);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
  }
}

// Shows how the address is rewritten before the page gets it. On the configured web host {{token}}
// becomes the session token; on another host the whole parameter goes, so "?token={{token}}&a=1"
// turns into "?a=1".
TEST_F(BannerLinkTest, WebItemsOpenAWebPage) {
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u1", "tk-banner", flags({})));
  const std::string webHost = "https://" + network::serverConfig().h5ServerURL();
  struct Case {
    const char* name;
    std::string httpUrl;
    std::string require;
    std::string widgetName;
    std::string address;  // what the page keeps; a prefix for the test page
    // The name given to the tap passes on to the page; without one, the page's class name is
    // expected.
    std::string pageWidget;
  };
  // The word html5_test is no address; it stands for this file inside the main bundle.
  const std::string testPage = "file://" + (platform::Bundle::main().root() / "Attachments" / "index.html").string();
  const Case cases[] = {
      {"token on the web host", webHost + "/act?token={{token}}&a=1", "", "IdHomePageClickBanner",
       webHost + "/act?token=tk-banner&a=1", "IdHomePageClickBanner"},
      {"token elsewhere is dropped", "https://elsewhere.example/act?token={{token}}&a=1", "", "",
       "https://elsewhere.example/act?a=1", "ZQRWebViewController"},
      {"plain http", "http://elsewhere.example/p", "other", "", "http://elsewhere.example/p", "ZQRWebViewController"},
      {"bundled test page", "html5_test", "", "", testPage, "ZQRWebViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    navs[0]->popToRoot(false);
    tap(item("", c.httpUrl, c.require, "活动页"), c.widgetName);
    auto page = std::dynamic_pointer_cast<web::ZQRWebViewController>(navs[0]->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->appearance(), uikit::ViewController::Appearance::Appearing);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
    EXPECT_EQ(page->url(), c.address);
    EXPECT_EQ(page->webTitle(), "活动页");
    EXPECT_EQ(zqr_widget_name(std::static_pointer_cast<const uikit::ViewController>(page)), c.pageWidget);
    // Lets the push finish before the next row pops the stack.
    advance(1);
  }
  // Both set: the native link only.
  navs[0]->popToRoot(false);
  // The stack is already at its root here, so a web page opened in addition would show up in it.
  tap(item("native://wealthPage", "https://elsewhere.example/p"));
  advance(1);
  EXPECT_EQ(stackOf(0), "ZQRHomePageViewController");
  EXPECT_EQ(tabs->selectedIndex(), 1u);
}

}  // namespace
}  // namespace qf::shell::testing

namespace qf::shell::testing {
namespace {

TEST_F(BannerLinkTest, TheWebContainerMakesPagesAndFollowsTheWebSession) {
  // With no container set, webContainer() can still be called and answers with no page and not
  // ready.
  session::setWebContainer(nullptr);
  EXPECT_EQ(session::webContainer()->createWebViewWithUrl("https://w.example/", "标题"), nullptr);
  EXPECT_FALSE(session::webContainer()->isUserStatusReadyForWebView());

  session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
  auto container = session::webContainer();
  auto page = std::dynamic_pointer_cast<web::ZQRWebViewController>(
      container->createWebViewWithUrl("https://w.example/a", "标题"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), "https://w.example/a");
  navs[0]->push(page, false);
  ASSERT_TRUE(page->titleLabel());
  EXPECT_EQ(page->titleLabel()->text(), "标题");
  // Goes through both values so that an answer remembered from the first call would be noticed.
  for (bool ready : {true, false}) {
    session::ZQRWebViewSSOInjector::share()->setReady(ready);
    EXPECT_EQ(container->isUserStatusReadyForWebView(), ready);
  }
}

}  // namespace
}  // namespace qf::shell::testing
