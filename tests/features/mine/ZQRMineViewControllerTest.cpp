/*
 * Drives the real Mine page inside its tab and navigation controllers, against a scripted backend,
 * and checks the header, the sub-account rows, the entry grid, the pages opened and the statistics
 * recorded. A test sets its replies first and then calls openMine() or reappear(), because the
 * page sends its request when it appears. Those helpers count requests before switching tabs and
 * wait for one more. Two gates let a test hold back the user-info answer or certain pictures, to
 * force an order of arrival. Figures arrive as whole hundredths and are compared as formatted
 * text.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "features/cards/ZQRCardVc.h"
#include "features/holdings/ZQRMoreCurrentDepositProductVC.h"
#include "features/holdings/ZQRMyCurrentDepositVCViewController.h"
#include "features/mine/CardItem.h"
#include "features/mine/MineItem.h"
#include "features/mine/MineTopView.h"
#include "accountkit/service/RQUserModel.h"
#include "features/mine/ZQRFeedbackVC.h"
#include "features/mine/ZQRMineViewController.h"
#include "features/mine/ZQRRegularViewController.h"
#include "features/mine/ZQRSetViewController.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TouchInjector.h"
#include "session/SafeHandle.h"
#include "session/ZQRSafeVC.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQRConstant.h"
#include "shell/services/ZQRStatistic.h"
#include "tests/features/mine/MinePageFixture.h"
#include "tests/support/net/ServedPictures.h"
#include "ui/ZQRPlRefreshNormalHeader.h"
#include "web/ZQRWebViewController.h"
#include "web/chat/ZQRChatConsultingVC.h"

namespace qf::mine::test {
namespace {

// Used as a prefix: the path really sent goes on with v4/, and requestsTo() still finds it by this
// shorter text.
constexpr const char* kMinePage = "/apiadapter/my/myselfPage/";

// The figure is the name followed by 100.00, so "定期" shows "定期100.00" and a row carrying another
// account's number is noticed. Keys in extra replace the defaults of the same name.
json mineSub(const std::string& name, int type, json extra = json::object()) {
  json sub = {{"accountName", name}, {"accountType", type}, {"numberHint", "持有"}, {"number", name + "100.00"}};
  sub.update(extra);
  return sub;
}

// Amounts are in hundredths: 1234567 is shown as 12,345.67, 550 as 5.50 and 12000 as 120.00. The
// realUserName here is a decoy, because the page must take the name from the user's information
// instead.
json mineReply(json subs) {
  return {{"realUserName", "不显示"},
          {"cardNumbers", 3},
          {"couponNumbers", 3},
          {"accountInfoVo",
           {{"assets", 1234567}, {"proceeds", 550}, {"redemptionProceeds", 12000}, {"subAccount", subs}}}};
}

// Types 4, 1 and 2, in this order, give the icons my_current, my_reguar and my_bbin that the first
// test expects.
json threeSubs() { return json::array({mineSub("活期", 4), mineSub("定期", 1), mineSub("其他", 2)}); }

class ZQRMineViewControllerTest : public MinePageFixture {
 protected:
  // Sends every default answer past the gates first. A request whose path starts with a gated
  // prefix waits in pass() until the test releases it, while other paths are answered straight
  // away.
  void SetUp() override {
    MinePageFixture::SetUp();
    backend().setDefault([this](const qf::testing::RecordedRequest& r) {
      if (r.path.rfind("/api/user/userInfo/", 0) == 0) infoGate_.pass();
      if (r.path.rfind(kLatePictures, 0) == 0) pictureGate_.pass();
      return answer(r);
    });
  }
  // The gates are opened before anything else, because a test that stopped at a failed assertion
  // may have left a server thread waiting in pass(). The eye's state lives in a shared object, so
  // it is put back here or the next test would start with hidden figures.
  void TearDown() override {
    releaseUserInfo();
    pictureGate_.release();
    mine.reset();
    session::ZQRUserInfoCenter::share()->eyeClose = false;
    MinePageFixture::TearDown();
  }
  // The real Mine page as the tab's root, shown, its first reply in.
  void openMine() {
    mine = std::make_shared<ZQRMineViewController>();
    // The new root goes in while another tab is selected, so that choosing tab 3 below is a real
    // appearance and sends the request.
    tabs->setSelectedIndex(0);
    nav->setViewControllers({mine}, false);
    // Counted before the switch: requests left from earlier in the test must not satisfy the wait
    // for one more.
    const size_t before = requestsTo(kMinePage).size();
    tabs->setSelectedIndex(3);
    awaitRequests(kMinePage, before + 1);
    window->layoutIfNeeded();
  }
  // Leaves the tab and comes back, which asks again.
  void reappear() {
    // The same count-then-wait as in openMine(), but the controller is kept, so the test sees how
    // existing rows and cards are updated. It waits for the page's own request only; a test that
    // needs the user info as well has to settle afterwards.
    const size_t before = requestsTo(kMinePage).size();
    tabs->setSelectedIndex(0);
    settle();
    tabs->setSelectedIndex(3);
    awaitRequests(kMinePage, before + 1);
    window->layoutIfNeeded();
  }
  // Gives null when no view carries that position's tag or the view is not a CardItem, which
  // gridTitles() relies on to skip missing cells.
  std::shared_ptr<CardItem> card(int64_t position) {
    return std::dynamic_pointer_cast<CardItem>(mine->cardsBg->viewWithTag(ZQRMineViewController::kCardTagBase + position));
  }
  std::string caption(int64_t position) {
    auto item = card(position);
    auto label = item ? std::dynamic_pointer_cast<uikit::Label>(item->viewWithTag(CardItem::kCaptionTag)) : nullptr;
    return label ? label->text() : "<none>";
  }
  // Probes ten positions and skips the empty ones, so the size of the result is the number of
  // cells present among them. An index matches a position only while there is no gap before it.
  std::vector<std::string> gridTitles() {
    std::vector<std::string> out;
    for (int64_t p = 0; p < 10; ++p)
      if (auto item = card(p)) out.push_back(item->titleLab->text());
    return out;
  }
  // Reads the labels rather than the model, so it returns "****" while the eye is closed.
  std::vector<std::string> rowFigures() {
    std::vector<std::string> out;
    for (const auto& row : mine->rows()) out.push_back(row->labNum->text());
    return out;
  }
  std::shared_ptr<uikit::ViewController> topPage() { return nav->topViewController(); }
  // Pops what was pushed, then dismisses a page presented by either the navigation controller or
  // the Mine page, since an entry may open its page either way. Tests that loop over entries call
  // it so that the next tap lands on the Mine page.
  void backToMine() {
    nav->popToRoot(false);
    if (nav->presentedViewController()) nav->dismiss(false);
    if (mine->presentedViewController()) mine->dismiss(false);
    settle();
  }

  // The user-info answer waits until the test lets it go.
  void holdUserInfo() { infoGate_.hold(); }
  void releaseUserInfo() { infoGate_.release(); }
  // So do the pictures under kLatePictures.
  void holdLatePictures() { pictureGate_.hold(); }
  void releaseLatePictures() { pictureGate_.release(); }

  // Serves both as the path prefix the gate checks and as the key of the reply, so
  // "/pics/late.png" matches it in both places.
  static constexpr const char* kLatePictures = "/pics/late";
  std::shared_ptr<ZQRMineViewController> mine;

 private:
  // Answers wait here, on the server's threads, while it is held.
  struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false;
    void hold() {
      std::lock_guard lock(mutex);
      held = true;
    }
    void release() {
      {
        // The inner scope frees the mutex before the notification, so a woken thread can take it
        // at once instead of blocking again.
        std::lock_guard lock(mutex);
        held = false;
      }
      cv.notify_all();
    }
    void pass() {
      std::unique_lock lock(mutex);
      // The predicate lets an answer straight through when nothing is held, and sends a thread
      // that wakes without a release back to waiting.
      cv.wait(lock, [this] { return !held; });
    }
  };
  Gate infoGate_;
  Gate pictureGate_;
};

// Checks the whole page after one successful reply: geometry, figures, icons, separators, captions
// and the look of the navigation bar.
TEST_F(ZQRMineViewControllerTest, TheFirstReplyBuildsHeaderRowsAndGridCaptions) {
  auto user = session::ZQRUserInfoCenter::share()->userModel->user();
  ASSERT_TRUE(user);
  // Set before the page opens, since the header asks for the avatar while it is being built.
  user->avatar200 = "https://img.example/a_200.png";
  reply(kMinePage, mineReply(threeSubs()));
  openMine();
  bool avatarAsked = false;
  // Looks through all the loader's requests, because the avatar's need not be the first or the
  // last of them.
  for (const auto& r : loader->requests()) avatarAsked = avatarAsked || r.url == "https://img.example/a_200.png";
  EXPECT_TRUE(avatarAsked) << "the avatar is the user's 200-pixel one";
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  EXPECT_TRUE(requestsTo(kMinePage).back().path.starts_with("/apiadapter/my/myselfPage/v4/"));
  // The scroll view starts 2 points above the screen and is 2 points taller, so its bottom edge
  // still falls at h.
  EXPECT_EQ(mine->scroll->frame(), (uikit::Rect{0, -2, w, h + 2}));
  EXPECT_EQ(mine->top->frame(), (uikit::Rect{0, 0, w, 159}));
  EXPECT_EQ(mine->top->totleProperty->text(), "12,345.67");
  EXPECT_EQ(mine->top->yesLab->text(), "昨日收益 5.50(元)");
  EXPECT_EQ(mine->top->allLab->text(), "累计收益 120.00(元)");
  const auto rows = mine->rows();
  ASSERT_EQ(rows.size(), 3u);
  const char* icons[] = {"my_current", "my_reguar", "my_bbin"};
  for (size_t i = 0; i < 3; ++i) {
    // Rows stack below the 159-point header, 60 points each: 159, 219 and 279. The grid then
    // begins at 339, as checked further down.
    EXPECT_EQ(rows[i]->frame(), (uikit::Rect{0, 159 + 60.0 * i, w, 60}));
    EXPECT_EQ(rows[i]->tag, 100 + static_cast<int64_t>(i));
    ASSERT_TRUE(rows[i]->icon->image());
    EXPECT_EQ(rows[i]->icon->image()->name(), icons[i]);
    auto line = rows[i]->viewWithTag(MineItem::kLineTag);
    // A separator may be missing or merely hidden, and both count as none. With three rows, i < 2
    // expects one under the first two.
    EXPECT_EQ(line && !line->hidden, i < 2) << "every row but the last has its separator";
  }
  EXPECT_EQ(rows[1]->labTitle->text(), "定期");
  EXPECT_EQ(rows[1]->labhas->text(), "持有");
  EXPECT_EQ(rows[1]->labNum->text(), "定期100.00");
  EXPECT_EQ(mine->cardsBg->frame().y(), 339);
  EXPECT_EQ(caption(0), "3张");
  EXPECT_EQ(caption(1), "3张");
  // The side of 26 with a corner radius of 13 makes the avatar a circle.
  EXPECT_EQ(mine->avantor->frame(), (uikit::Rect{16, 8.5, 26, 26}));
  EXPECT_EQ(mine->avantor->layer()->cornerRadius, 13);
  EXPECT_EQ(mine->nameLabel->frame(), (uikit::Rect{47, 0, 200, 44}));
  EXPECT_NE(mine->nameLabel->text(), "不显示") << "the name comes from the user's information";
  EXPECT_EQ(static_cast<double>(mine->navVision->alpha), 0.0);
  EXPECT_TRUE(mine->privateMark());
  EXPECT_TRUE(mine->navHiden());
  EXPECT_TRUE(shows("我的银行卡"));
}

// Takes one page through three rows, two rows, a failure and an empty reply, to show what each
// answer replaces and what it leaves alone.
TEST_F(ZQRMineViewControllerTest, FewerRowsOrNoneMoveTheGridUpAndFailuresKeepRowsAndCaptions) {
  reply(kMinePage, mineReply(threeSubs()));
  openMine();
  reply(kMinePage, mineReply(json::array({mineSub("活期", 4), mineSub("定期", 1)})));
  reappear();
  ASSERT_EQ(mine->rows().size(), 2u);
  // Rows are tagged from 100, so 102 is the third row, which must have left the scroll view and
  // not just the list.
  EXPECT_FALSE(mine->scroll->viewWithTag(102));
  // 159 + 2 × 60 = 279: the grid moves up by the height of the removed row.
  EXPECT_EQ(mine->cardsBg->frame().y(), 279);
  // The content ends at the grid's bottom, 279 + 332 = 611, or at the screen height less 49 if
  // that is greater, plus one point. On a screen 812 high that is 763 + 1 = 764.
  EXPECT_EQ(mine->scroll->contentSize().height,
            std::max(279 + 332.0, uikit::Screen::height() - 49) + 1);
  EXPECT_FALSE(mine->rows().back()->viewWithTag(MineItem::kLineTag) &&
               !mine->rows().back()->viewWithTag(MineItem::kLineTag)->hidden)
      << "the new last row drops its separator";

  fail(kMinePage, "系统繁忙");
  reappear();
  EXPECT_TRUE(shows("系统繁忙"));
  // A failure empties the header's figures but leaves the rows and captions of the last good
  // reply, so the two parts of the page are updated by different rules.
  EXPECT_EQ(mine->top->totleProperty->text(), "");
  EXPECT_EQ(mine->top->yesLab->text(), "昨日收益 (元)");
  EXPECT_EQ(mine->rows().size(), 2u) << "rows stay after a failure";
  EXPECT_EQ(caption(0), "3张");
  advance(3);

  reply(kMinePage, mineReply(json::array()));
  reappear();
  EXPECT_TRUE(mine->rows().empty());
  // With no rows the grid sits directly under the header.
  EXPECT_EQ(mine->cardsBg->frame().y(), 159);
  EXPECT_EQ(mine->off, mine->scroll->contentSize().height);
}

TEST_F(ZQRMineViewControllerTest, ManySubAccountsBuildWithoutSearchingTheTabForEachRow) {
  // Each row was once found by a search of the whole tab, so a reply of
  // many sub-accounts cost the square of their number.
  struct Case {
    size_t first;
    size_t second;
  } cases[] = {{2000, 2000}, {2000, 3000}, {3000, 10}};
  // The three pairs cover a second reply of the same length, a longer one that must add rows to
  // those kept, and a much shorter one that must drop nearly all of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    auto many = [](size_t count) {
      json subs = json::array();
      for (size_t i = 0; i < count; ++i) subs.push_back(mineSub("账户" + std::to_string(i), 1));
      return subs;
    };
    reply(kMinePage, mineReply(many(c.first)));
    // The counter runs on across tests and cases, so only its growth from here is judged.
    const uint64_t before = uikit::View::viewsSearchedByTag();
    openMine();
    ASSERT_EQ(mine->rows().size(), c.first);
    // Holding the first row lets the check below compare identity: the second reply must refill
    // this same view, not build another.
    const auto firstRow = mine->rows().front();
    reply(kMinePage, mineReply(many(c.second)));
    reappear();
    const uint64_t searched = uikit::View::viewsSearchedByTag() - before;
    ASSERT_EQ(mine->rows().size(), c.second);
    EXPECT_EQ(mine->rows().front(), firstRow) << "the rows made are kept";
    EXPECT_EQ(mine->rows().back()->frame().y(), 159 + 60.0 * static_cast<double>(c.second - 1));
    EXPECT_EQ(mine->cardsBg->frame().y(), mine->rows().back()->frame().maxY());
    // The last row's tag is 100 + second - 1, so this tag is the first that must be free. After
    // 3000 then 10 it is 110, which would still be found if old rows had stayed.
    EXPECT_FALSE(mine->scroll->viewWithTag(100 + static_cast<int64_t>(c.second)));
    // Each row looks inside itself and the grid inside its own few views: a
    // number of views in proportion to the rows, not the square of it.
    EXPECT_LE(searched, 16 * (c.first + c.second) + 2000);
    // Drops this page and its rows before the next case opens a page of its own.
    mine.reset();
  }
}

// Covers the two ends of asking: a pull sends exactly one more request and counts as another
// exposure, while appearing logged out sends none.
TEST_F(ZQRMineViewControllerTest, APullDownAsksAgainAndNothingIsAskedLoggedOut) {
  reply(kMinePage, mineReply(threeSubs()));
  openMine();
  const size_t asked = requestsTo(kMinePage).size();
  const size_t exposures = statistics("ZQRMineViewController");
  const double x = uikit::Screen::width() / 2;
  ASSERT_TRUE(uikit::TouchInjector::drag(mine->view(), {x, 300}, {x, 500}));
  awaitRequests(kMinePage, asked + 1);
  EXPECT_EQ(statistics("ZQRMineViewController"), exposures + 1);
  // The header must be back at rest once the reply is in, otherwise it would stay open over the
  // page.
  EXPECT_EQ(mine->refreshHeader()->state(), uikit::RefreshState::Idle);

  logOutThroughKit();
  settle();
  // Counted after the logout has settled, so that anything the logout itself sets off is not
  // blamed on the reappearance.
  const size_t before = requestsTo(kMinePage).size();
  tabs->setSelectedIndex(0);
  settle();
  tabs->setSelectedIndex(3);
  settle();
  // Moves the clock on as well, so a request put off by a short delay would also be caught.
  advance(1);
  EXPECT_EQ(requestsTo(kMinePage).size(), before) << "logged out: nothing is sent";
}

TEST_F(ZQRMineViewControllerTest, TheRiskEntryRunsTheGateAndAPassShowsTheWealthTab) {
  // A tested user past the gesture: the gate goes straight to the questionnaire.
  std::string tested(16, '0');
  // Positions count from the right, starting at 1: p = 1 sets index 15 and p = 7 sets index 9. The
  // result is 0000000001100011.
  for (int p : {1, 2, 6, 7}) tested[16 - p] = '1';
  logInUnlocked("u1", "tk123", tested);
  // Answers directly, without the gates of SetUp(), since this test holds nothing back.
  backend().setDefault([this](const qf::testing::RecordedRequest& r) { return answer(r); });
  replyUserInfo({{"userProperties", tested}, {"riskLevel", 5}});
  reply(kMinePage, mineReply(json::array()));
  openMine();
  ASSERT_TRUE(ScreenDriver::tap("风险测评"));
  settle();
  advance(1);
  auto risk = presentedPage<session::test::TestRiskPage>();
  ASSERT_TRUE(risk) << presentedClassName();
  // Finishing with true is the pass that moves the user to tab 1; the clock and the queue must
  // both run before the change shows.
  risk->finish(true);
  advance(1);
  settle();
  EXPECT_EQ(tabs->selectedIndex(), 1u);
}

// One sub-account and the page its row should open. The name labels the trace and also selects the
// extra checks for "web" and "no product".
struct RowTapCase {
  std::string name;
  json sub;
  std::string page;  // class on top after the tap; empty: nothing opens
};

TEST_F(ZQRMineViewControllerTest, ARowOpensItsPageByAddressOrType) {
  // The first case has type 1 as well as an address and still opens the web page, so an address
  // outranks the type. For type 4, a multipleCurrentProduct of 1 leads to the list of products,
  // while 2 or no value leads to the single-product page.
  const std::vector<RowTapCase> cases{
      {"web", mineSub("网页", 1, {{"httpUrl", "https://w.example/a"}}), "ZQRWebViewController"},
      {"fixed-term", mineSub("定期", 1), "ZQRRegularViewController"},
      {"several current", mineSub("活期多", 4, {{"multipleCurrentProduct", 1}}), "ZQRMoreCurrentDepositProductVC"},
      {"one current", mineSub("活期一", 4, {{"displayCode", "C1"}, {"multipleCurrentProduct", 2}}),
       "ZQRMyCurrentDepositVCViewController"},
      {"no product", mineSub("活期空", 4), "ZQRMyCurrentDepositVCViewController"},
      {"unknown", mineSub("未知", 9), ""},
  };
  // All cases go into one reply and are tapped by title, so the account names have to differ from
  // one another.
  json subs = json::array();
  for (const auto& c : cases) subs.push_back(c.sub);
  reply(kMinePage, mineReply(subs));
  reply("/api/app/myProjectPage/", {{"page", {{"dataList", json::array()}}}});
  openMine();
  // The unknown type is the last case, so its row is the last one.
  EXPECT_FALSE(mine->rows().back()->icon->image()) << "an unknown type has no icon";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = c.sub["accountName"];
    ASSERT_TRUE(ScreenDriver::tap(title)) << title;
    settle();
    advance(1);
    settle();
    if (c.page.empty()) {
      // For the unknown type the Mine page itself must still be on top; there is then nothing to
      // go back from.
      EXPECT_EQ(topPage(), mine);
      continue;
    }
    ASSERT_EQ(topPage()->className(), c.page);
    EXPECT_TRUE(topPage()->hidesBottomBarWhenPushed);
    if (c.name == "web") {
      auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(topPage());
      EXPECT_EQ(web->webTitle(), "网页");
      EXPECT_EQ(web->url(), "https://w.example/a");
    }
    if (auto current = std::dynamic_pointer_cast<holdings::ZQRMyCurrentDepositVCViewController>(topPage())) {
      // Only the account sent without a displayCode sets the flag; the one with "C1" opens the
      // same page with it clear.
      EXPECT_EQ(current->disPlayCodeIsNull, c.name == "no product");
    }
    backToMine();
  }
  // The web row is also of type 1 but adds no click here, so the count stays at one. The three
  // type 4 rows count alike, whichever page they open.
  EXPECT_EQ(tracked("IdMineDinQiClick").size(), 1u);
  EXPECT_EQ(tracked("IdMineHuoQiClick").size(), 3u);
}

TEST_F(ZQRMineViewControllerTest, TheGridHasNineEntriesUntilTheUserBringsAServiceAddress) {
  reply(kMinePage, mineReply(json::array()));
  openMine();
  // Two columns share the width with a half-point gap between them: at 375 wide a cell is 187.25
  // and the right column starts at 187.75.
  const double cell = (uikit::Screen::width() - 0.5) / 2;
  // The empty title is the blank cell at position 3, which keeps its place so that the entries
  // after it stay in their columns.
  const std::vector<std::string> nine{"我的银行卡", "优惠券", "订单记录", "", "会员中心",
                                      "风险测评",   "帮助中心", "意见反馈", "设置"};
  EXPECT_EQ(gridTitles(), nine);
  // One height per position, in pairs: even positions are in the left column and odd ones in the
  // right. The steps between lines are not equal, so the values are listed instead of computed.
  const double ys[] = {10, 10, 80.5, 80.5, 150.5, 150.5, 211, 211, 271.5};
  for (int64_t p = 0; p < 9; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(card(p)->frame().y(), ys[p]);
    EXPECT_EQ(card(p)->frame().width(), cell);
    EXPECT_EQ(card(p)->frame().x(), p % 2 == 0 ? 0 : cell + 0.5);
  }
  EXPECT_EQ(mine->cardsBg->frame().height(), 332);
  const size_t pages = nav->viewControllers().size();
  // The blank cell is tapped as a view because it has no title to be found by.
  ASSERT_TRUE(ScreenDriver::tapView(card(3)));
  settle();
  EXPECT_EQ(nav->viewControllers().size(), pages) << "the blank cell does nothing";

  // With a service address the grid is built again: the service entry takes position 8 and the
  // settings entry moves to 9, in the right column.
  replyUserInfo({{"customUrl", "https://kf.example/chat"}, {"realUserName", "张三"}});
  reappear();
  // reappear() waits for the page's own request, and the user info is a separate answer that may
  // come in after it.
  settle();
  EXPECT_EQ(gridTitles().size(), 10u);
  EXPECT_EQ(card(8)->titleLab->text(), "客服中心");
  EXPECT_EQ(card(9)->titleLab->text(), "设置");
  EXPECT_EQ(card(9)->frame().x(), cell + 0.5);
  EXPECT_EQ(caption(0), "3张") << "the counts are filled in again";
  EXPECT_EQ(mine->nameLabel->text(), "张三");
}

// Forces the order in which the new counts arrive while the old nine-cell grid is up and the grid
// is then rebuilt. The rebuilt cards must get the latest counts, not blanks or the first reply's.
TEST_F(ZQRMineViewControllerTest, CountsAreFilledInAgainWhenTheUserInfoLandsAfterThePagesReply) {
  reply(kMinePage, mineReply(json::array()));
  openMine();
  ASSERT_EQ(gridTitles().size(), 9u);
  EXPECT_EQ(caption(0), "3张");

  // The page's new counts land first; the user info, bringing a service
  // address and so a new grid, is held until after them.
  json counts = mineReply(json::array());
  // 5 and 6 differ from the earlier 3 and from each other, so both stale captions and swapped ones
  // would show.
  counts["cardNumbers"] = 5;
  counts["couponNumbers"] = 6;
  reply(kMinePage, counts);
  replyUserInfo({{"customUrl", "https://kf.example/chat"}});
  // Held before the tab changes, so that no user-info answer can slip through ahead of the page's
  // reply.
  holdUserInfo();
  const size_t infos = requestsTo("/api/user/userInfo/").size();
  tabs->setSelectedIndex(0);
  runUntilIdle();
  tabs->setSelectedIndex(3);
  // Asks for the user info explicitly, so there is certainly a request for the gate to hold.
  session::ZQRUserInfoCenter::share()->requestData();
  // Both conditions matter. Without the second, the nine-cell check below could pass merely
  // because the user info had not been asked for yet.
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    runUntilIdle();
    return caption(0) == "5张" && requestsTo("/api/user/userInfo/").size() > infos;
  })) << caption(0);
  ASSERT_EQ(gridTitles().size(), 9u) << "the user info is held";
  // From here the late answer may land; the grid grows to ten, and the captions must survive the
  // rebuild.
  releaseUserInfo();
  settle();
  advance(0.5);
  settle();
  ASSERT_EQ(gridTitles().size(), 10u);
  EXPECT_EQ(card(8)->titleLab->text(), "客服中心");
  EXPECT_EQ(caption(0), "5张");
  EXPECT_EQ(caption(1), "6张");
}

TEST_F(ZQRMineViewControllerTest, AfterALoginThroughTheGateThePageHidesItsBar) {
  reply(kMinePage, mineReply(json::array()));
  openMine();
  logOutThroughKit();
  settle();
  // A page over it left the bar showing; coming back to the tab keeps it.
  nav->setNavigationBarHidden(false, false);
  tabs->setSelectedIndex(0);
  settle();
  tabs->setSelectedIndex(3);
  settle();
  // Makes sure the bar really shows beforehand, otherwise the final check would prove nothing.
  ASSERT_FALSE(nav->isNavigationBarHidden());

  // A login through the gate, elsewhere: the tab shown within the two
  // seconds that follow has no bar.
  tabs->setSelectedIndex(0);
  settle();
  // Starts the gate at its login step; the completion is empty because the test looks at the login
  // mark and not at the gate's result.
  session::SafeHandle::presentWithStep(1, [](int, const json&) {});
  settle();
  ASSERT_EQ(presentedClassName(), "TestLoginScreen");
  logIn("u1", "tk123");
  auto screen = login->last.lock();
  ASSERT_TRUE(screen);
  screen->close();
  // The mark is what the page looks at when it appears. No time is advanced between closing the
  // login screen and choosing the tab, so the switch stays within the two seconds.
  ASSERT_TRUE(session::SafeHandle::share()->loginSuccessMark());
  tabs->setSelectedIndex(3);
  EXPECT_TRUE(nav->isNavigationBarHidden());
}

// One grid entry and what tapping it must open and record. The title finds the cell, labels the
// trace and, for web pages, chooses the expected address.
struct ActionCase {
  std::string title;
  std::string page;  // pushed (or presented) page class
  bool presented;
  std::string click;  // statistics name, empty for none
};

TEST_F(ZQRMineViewControllerTest, EveryEntryOpensItsPageWithItsRecords) {
  // The service entry exists only when the user has a service address, so without this reply the
  // tap on 客服中心 would find nothing.
  replyUserInfo({{"customUrl", "https://kf.example/chat"}});
  reply(kMinePage, mineReply(json::array()));
  openMine();
  reappear();
  const std::string base = shell::ZQRConstant::share()->h5_server_base_URL();
  const std::vector<ActionCase> cases{
      {"我的银行卡", "ZQRCardVc", false, "IdMineBankCardClick"},
      {"优惠券", "ZQRCouponViewController", false, "IdMineYouhuiClick"},
      {"订单记录", "ZQRWebViewController", false, ""},
      {"帮助中心", "ZQRWebViewController", false, "IdMineHelpCenterClick"},
      {"会员中心", "ZQRMemberCenterVc", false, "IdMineHuiyuanClick"},
      {"设置", "ZQRSetViewController", false, ""},
      {"意见反馈", "ZQRFeedbackVC", true, "IdMineFeedBackClick"},
      {"客服中心", "ZQRChatConsultingVC", false, "IdMineKefuClick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The count before the tap is kept, so the check below asks for exactly one new record
    // whatever was there already.
    const size_t clicks = c.click.empty() ? 0 : tracked(c.click).size();
    ASSERT_TRUE(ScreenDriver::tap(c.title));
    settle();
    advance(1);
    settle();
    // A presented page is found on the tab controller, while a pushed one is on top of the
    // navigation stack.
    std::shared_ptr<uikit::ViewController> opened =
        c.presented ? tabs->presentedViewController() : nav->topViewController();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->className(), c.page);
    if (!c.presented) {
      EXPECT_TRUE(opened->hidesBottomBarWhenPushed);
    }
    if (!c.click.empty()) {
      EXPECT_EQ(tracked(c.click).size(), clicks + 1);
    }
    // Orders and help open the same web class, so the title decides which address and which
    // right-button setting are expected.
    if (auto web = std::dynamic_pointer_cast<web::ZQRWebViewController>(opened)) {
      if (c.title == "订单记录") {
        EXPECT_EQ(web->url(), base + "/mquplatform/myorder/orderlist.html");
        EXPECT_FALSE(web->isAddRightBtn());
      } else {
        EXPECT_EQ(web->url(), base + "/mquplatform/usercenter/help-center.html");
        EXPECT_TRUE(web->isAddRightBtn());
      }
      EXPECT_EQ(web->webTitle(), c.title);
    }
    if (auto chat = std::dynamic_pointer_cast<web::chat::ZQRChatConsultingVC>(opened)) {
      EXPECT_EQ(chat->baseUrl(), "https://kf.example/chat");
    }
    // Dismissed through the page itself, because backToMine() looks only at what the navigation
    // controller and the Mine page present.
    if (c.presented) {
      opened->dismiss(false);
    }
    backToMine();
  }
  EXPECT_EQ(statistics("HelpCenterPageDisplay"), 1u) << "the help page's exposure";
  // Stops the test here if there is no record, since the next line reads the first one.
  ASSERT_EQ(tracked("IdMineHelpCenterClick").size(), 1u);
  // The help page is a web page, so its record names the target by the exposure name
  // HelpCenterPageDisplay and not by a class. The coupon record below uses the class name.
  EXPECT_EQ(tracked("IdMineHelpCenterClick")[0].props.value("tar_page", ""),
            shell::ZQRStatistic::getWidgetIDByWidgetName("HelpCenterPageDisplay"));
  EXPECT_EQ(tracked("IdMineYouhuiClick")[0].props.value("tar_page", ""),
            shell::ZQRStatistic::getWidgetIDByWidgetName("ZQRCouponViewController"));
}

// Walks through the ways into the page's behaviour other than the grid and the rows: the avatar, a
// posted notification, scrolling and logging out.
TEST_F(ZQRMineViewControllerTest, AvatarLogoutNotificationAndScrollFading) {
  reply(kMinePage, mineReply(threeSubs()));
  openMine();
  ASSERT_TRUE(ScreenDriver::tapView(mine->avatarBar));
  settle();
  advance(1);
  EXPECT_EQ(topPage()->className(), "ZQRSafeVC");
  EXPECT_EQ(tracked("IdMineHeadClick").size(), 1u);
  backToMine();

  reply("/api/app/myProjectPage/", {{"page", {{"dataList", json::array()}}}});
  // The notification must open the same page as the fixed-term row, with no tap at all.
  platform::NotificationCenter::defaultCenter().post(ZQRMineViewController::kPushMyFinancialNotification);
  settle();
  advance(1);
  EXPECT_EQ(topPage()->className(), "ZQRRegularViewController");
  backToMine();

  // Offsets with the expected opacities. The header values fit 1 - y/79 kept between 0 and 1: at
  // 40 that is 39/79, at 85 it is 0, and at -10 it stays at 1. The bar is still fully clear at 85
  // and fully shown at 95.
  struct Fade {
    double y;
    double header;
    double bar;
  } fades[] = {{40, 39.0 / 79, 0}, {85, 0, 0}, {95, 0, 1}, {-10, 1, 0}};
  for (const auto& f : fades) {
    mine->scroll->setContentOffset({0, f.y});
    // Compared with a tolerance because 39/79 has no exact binary form; the bar's values are
    // exactly 0 or 1. The fading applies to bgView inside the header, so the header's own alpha
    // must not change.
    EXPECT_NEAR(static_cast<double>(mine->top->bgView->alpha), f.header, 0.001) << f.y;
    EXPECT_EQ(static_cast<double>(mine->navVision->alpha), f.bar) << f.y;
    EXPECT_EQ(static_cast<double>(mine->top->alpha), 1.0) << "the blue stays";
  }
  mine->scroll->setContentOffset({0, 0});

  // Given a value first, so that finding it empty after the logout proves that it was cleared.
  session::ZQRUserInfoCenter::share()->userModel->customUrl = "https://kf.example/chat";
  logOutThroughKit();
  settle();
  EXPECT_FALSE(session::ZQRUserInfoCenter::share()->userModel->customUrl) << "the facade's user is cleared";
  EXPECT_EQ(mine->top->totleProperty->text(), "");
  EXPECT_EQ(mine->rows().size(), 3u) << "rows stay until the next reply";
}

// Closing the eye masks the header and rows, a reply that comes while it is closed stays masked,
// and opening it brings the figures back from what the page already holds.
TEST_F(ZQRMineViewControllerTest, TheEyeHidesHeaderAndRowsAndRestoresWithoutARequest) {
  reply(kMinePage, mineReply(threeSubs()));
  openMine();
  const size_t requests = requestsTo(kMinePage).size();
  const auto closed = ScreenDriver::tapView(mine->top->eye);
  ASSERT_TRUE(closed) << closed.error;
  settle();
  EXPECT_TRUE(session::ZQRUserInfoCenter::share()->eyeClose);
  EXPECT_EQ(mine->top->totleProperty->text(), "****");
  EXPECT_EQ(mine->top->yesLab->text(), "昨日收益 ****(元)");
  EXPECT_EQ(mine->top->allLab->text(), "累计收益 ****(元)");
  EXPECT_EQ(rowFigures(), (std::vector<std::string>{"****", "****", "****"}));
  EXPECT_EQ(caption(0), "3张") << "counts are never hidden";
  EXPECT_TRUE(mine->top->eye->selected());

  // Held weakly, because a strong reference in the test would itself keep the removed row alive
  // and spoil the check after the next reply.
  std::weak_ptr<MineItem> third = mine->rows().back();
  reply(kMinePage, mineReply(json::array({mineSub("活期", 4)})));
  reappear();
  EXPECT_FALSE(third.lock()) << "a removed row goes away and hears no more of the eye";
  // The refilled row must read the eye's state as it is, since the eye does not change again when
  // a reply comes.
  EXPECT_EQ(rowFigures(), std::vector<std::string>{"****"});

  ASSERT_TRUE(ScreenDriver::tapView(mine->top->eye));
  settle();
  EXPECT_EQ(mine->top->totleProperty->text(), "12,345.67");
  EXPECT_EQ(mine->top->yesLab->text(), "昨日收益 5.50(元)");
  EXPECT_EQ(rowFigures(), std::vector<std::string>{"活期100.00"});
  // Neither tap on the eye may send a request, so the total is one above the starting count.
  EXPECT_EQ(requestsTo(kMinePage).size(), requests + 1) << "only the reappearance asked";
}

// Builds the header, a row and a card without the page, to pin down their starting state and the
// cases the page seldom shows.
TEST_F(ZQRMineViewControllerTest, HeaderAndRowViewsOnTheirOwn) {
  auto header = MineTopView::initWithFrame({0, 0, 375, 159});
  // The text before a model is set differs from the text after a null model, which has brackets
  // and a blank figure.
  EXPECT_EQ(header->yesLab->text(), "昨日收益00元");
  EXPECT_EQ(header->allLab->text(), "累计收益00元");
  header->setModel(nullptr);
  EXPECT_EQ(header->totleProperty->text(), "");
  EXPECT_EQ(header->yesLab->text(), "昨日收益 (元)");
  EXPECT_EQ(header->eye->frame(), (uikit::Rect{375.0 / 2 + 20, 17, 50, 50}));

  auto row = MineItem::initWithOriginOff(159, nullptr);
  SubAccount sub;
  sub.picFile = "my_current";
  sub.picUrl = "https://img.example/a.png";
  // The row places itself by this index: 159 + 2 × 60 = 279, checked below.
  sub.markIndex = 2;
  sub.hasLine = true;
  row->setSub(sub);
  EXPECT_EQ(row->frame().y(), 279);
  ASSERT_TRUE(row->icon->image());
  EXPECT_EQ(row->icon->image()->name(), "my_current") << "the named image until the address loads";
  ASSERT_FALSE(loader->requests().empty());
  EXPECT_EQ(loader->requests().back().url, "https://img.example/a.png");
  EXPECT_EQ(loader->requests().back().placeholderName, "my_current");
  auto line = row->viewWithTag(MineItem::kLineTag);
  ASSERT_TRUE(line);
  // 59.5 + 0.5 = 60, so the line lies along the row's bottom edge, inset 16 points on the left.
  EXPECT_EQ(line->frame(), (uikit::Rect{16, 59.5, uikit::Screen::width() - 16, 0.5}));
  row->configLineWithNum(false);
  // Turning the line off hides it and leaves it in the row, so turning it on again shows the same
  // view, as the identity check below confirms.
  EXPECT_TRUE(line->hidden);
  row->configLineWithNum(true);
  EXPECT_FALSE(line->hidden);
  EXPECT_EQ(row->viewWithTag(MineItem::kLineTag), line) << "made once";

  std::vector<int64_t> tapped;
  auto blank = CardItem::initWithFrame({0, 300, 187.25, 60});
  // The index is handed to the tap block unchanged, so -1 must come out again even though it
  // belongs to no entry.
  blank->index = -1;
  blank->tapBlock = [&](int64_t action) { tapped.push_back(action); };
  // The card has to be in a shown page, or the injected tap would not reach it. It is taken out
  // again afterwards because its block refers to the local list.
  nav->topViewController()->view()->addSubview(blank);
  ASSERT_TRUE(ScreenDriver::tapView(blank)) << ScreenDriver::dump();
  blank->removeFromSuperview();
  EXPECT_EQ(tapped, std::vector<int64_t>{-1});
}

// The rows' icons and the avatar are what the server sends, with the app's
// own loader, in place of the placeholders they start with.
TEST_F(ZQRMineViewControllerTest, TheRowsAndTheAvatarShowThePicturesTheServerSends) {
  qf::testing::RealImageLoader real;
  const std::string base = backend().baseUrl();
  {
    // The replies are read on the server's threads, so they are changed under the lock.
    std::lock_guard lock(mutex);
    // The key is a prefix and serves both row1.png and row2.png. Rows get 66 × 66 and the avatar
    // 200 × 200, so the dump tells them apart by size.
    replies["/pics/row"] = qf::testing::pictureReply(66, 66);
    replies["/pics/avatar"] = qf::testing::pictureReply(200, 200);
  }
  auto user = session::ZQRUserInfoCenter::share()->userModel->user();
  ASSERT_TRUE(user);
  user->avatar200 = base + "/pics/avatar.png";
  reply(kMinePage, mineReply(json::array({mineSub("活期", 4, {{"picUrl", base + "/pics/row1.png"}}),
                                          mineSub("定期", 1, {{"picUrl", base + "/pics/row2.png"}})})));
  openMine();
  const std::vector<std::string> shown = {
      qf::testing::shownPicture(66, 66, base + "/pics/row1.png"),
      qf::testing::shownPicture(66, 66, base + "/pics/row2.png"),
      qf::testing::shownPicture(200, 200, base + "/pics/avatar.png"),
  };
  // Pictures load in their own time, so the screen is polled until all three are there; on a
  // timeout the dump shows which is missing.
  EXPECT_TRUE(qf::testing::pumpUntil([&] {
    return qf::testing::showsAll(ScreenDriver::dump(), shown);
  })) << ScreenDriver::dump();
}

// A row reused for another account shows that account's own icon even when
// the picture its earlier account asked for arrives afterwards.
TEST_F(ZQRMineViewControllerTest, AReusedRowKeepsItsOwnIconWhenTheEarlierPictureArrivesLate) {
  qf::testing::RealImageLoader real;
  const std::string late = backend().baseUrl() + kLatePictures + ".png";
  {
    std::lock_guard lock(mutex);
    replies[kLatePictures] = qf::testing::pictureReply(66, 66);
  }
  // Must come before the page opens, or the picture could arrive while the row still belongs to
  // the first account.
  holdLatePictures();
  reply(kMinePage, mineReply(json::array({mineSub("活期", 4, {{"picUrl", late}})})));
  // While the picture is held the transport never falls idle, so each step
  // waits for what it shows instead of settling.
  mine = std::make_shared<ZQRMineViewController>();
  tabs->setSelectedIndex(0);
  nav->setViewControllers({mine}, false);
  tabs->setSelectedIndex(3);
  // Goes on only when the picture has really been asked for; otherwise there would be no late
  // arrival to test.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !requestsTo(kLatePictures).empty(); }));
  runUntilIdle();
  window->layoutIfNeeded();
  // While the picture is pending, the row shows the named icon of its type together with the
  // address it is waiting for.
  EXPECT_NE(ScreenDriver::dump().find("image=\"my_current\" url=" + uikit::dumpQuote(late)), std::string::npos)
      << ScreenDriver::dump();

  // The second account has another type and no picture address, so the reused row has only its
  // named icon and no new load that would replace the old one.
  reply(kMinePage, mineReply(json::array({mineSub("定期", 1)})));
  tabs->setSelectedIndex(0);
  runUntilIdle();
  tabs->setSelectedIndex(3);
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    window->layoutIfNeeded();
    return ScreenDriver::dump().find("image=\"my_reguar\"") != std::string::npos;
  })) << ScreenDriver::dump();
  releaseLatePictures();
  // The picture is in once the loader keeps it.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return real.loader->memoryBytes() > 0; }));
  settle();
  const std::string screen = ScreenDriver::dump();
  // The line break right after the name matters: it shows that neither a picture address nor a
  // loaded size follows the icon.
  EXPECT_NE(screen.find("image=\"my_reguar\"\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("66x66px"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(late), std::string::npos) << screen;
}

}  // namespace
}  // namespace qf::mine::test
