/*
 * Runs the coupon page against a scripted backend and checks its two tabs, paging, refresh, row
 * layout and error handling. A test scripts replies with list(), opens the page, drives it by taps
 * and drags, and then compares the page's models and views with the request log from pages().
 * Replies arrive asynchronously, so drain() and until() let them land before anything is checked.
 * While the backend holds replies, tests use runUntilIdle() instead, because the settling helpers
 * wait for the transport. Replies are keyed by tab and page number, such as "avail/2".
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "features/buy/models/ZQRCouponModel.h"
#include "features/mine/ZQRCouponViewController.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/crypto/Crypto.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRNoRecordView.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::mine::test {
namespace {

using platform::crypto::sha512Hex;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using uikit::Color;
using uikit::RefreshState;

// Path prefixes that tell the two lists apart. Requests matching neither are left to the answers
// of the base fixture.
constexpr const char* kAvailable = "/promotion/coupon/availablelist/";
constexpr const char* kHistory = "/promotion/coupon/historylist/";

// Ids and name suffixes count from 1, so coupons("券", 2) gives 券1 and 券2. The status is the same
// for the whole list; tests that need a mixture overwrite it afterwards.
json coupons(const std::string& prefix, int count, int64_t status = 1) {
  json list = json::array();
  for (int i = 1; i <= count; ++i) {
    list.push_back({{"id", i},
                    {"name", prefix + std::to_string(i)},
                    {"status", status},
                    {"endTime", "2026-12-31"},
                    {"prefValue", "50"},
                    {"unit", "元"},
                    {"remark", "满1000元可用"}});
  }
  return list;
}

// The current page and the total decide whether the footer offers more: 2 of 3 leaves it idle, 1
// of 1 ends it.
json couponPage(const json& list, int64_t current, int64_t total) {
  return {{"dataList", list}, {"currentPageNo", current}, {"totalPageCount", total}, {"pageSize", 10}};
}

// The Mine tab's stack and a backend answering each coupon list ("avail",
// "hist") by page number; unscripted pages are empty.
class ZQRCouponViewControllerTest : public MinePageFixture {
 protected:
  void SetUp() override {
    MinePageFixture::SetUp();
    // The session fixture empties the class registry after every test.
    ZQRCouponViewController::registerPage();
    // Set after the base SetUp, so this routing is the default in force when a test opens the
    // page.
    backend().setDefault([this](const RecordedRequest& r) { return route(r); });
  }
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the page alive while the
    // base class takes the stack down. The device is reset because the layout test changes its
    // screen size.
    screen.reset();
    MinePageFixture::TearDown();
    platform::Device::resetCurrent();
  }

  Reply route(const RecordedRequest& r) {
    // A prefix match at position 0 is required; the same text later in a path does not count.
    const bool available = r.path.rfind(kAvailable, 0) == 0;
    if (!available && r.path.rfind(kHistory, 0) != 0) return answer(r);
    // v1 / digest / token / page / size
    const std::string tail = r.path.substr(0, r.path.rfind('/'));
    // Cutting the last segment leaves the page number at the end: ".../tk123/1/10" becomes
    // ".../tk123/1", which gives "1" and the key "avail/1".
    const std::string pageNo = tail.substr(tail.rfind('/') + 1);
    // The lock keeps this lookup from overlapping with a test that changes the script.
    std::lock_guard lock(mutex);
    if (auto it = lists.find((available ? "avail/" : "hist/") + pageNo); it != lists.end()) return it->second;
    // An unscripted page is a successful reply with no items, numbered 1 of 1, and not an error.
    return Reply::json({{"result", 1}, {"code", 0}, {"data", couponPage(json::array(), 1, 1)}});
  }
  // Setting a key again replaces its reply, so a test can change the server's answer between two
  // requests. Failures have to be written into the map directly, since this helper wraps data in a
  // success reply.
  void list(const std::string& key, const json& data) {
    std::lock_guard lock(mutex);
    lists[key] = Reply::json({{"result", 1}, {"code", 0}, {"data", data}});
  }
  // Gives the coupon requests in the order the backend recorded them, in the same key form as the
  // script. Other requests are left out, so tests can compare the complete sequence.
  std::vector<std::string> pages() {
    std::vector<std::string> out;
    for (const auto& r : backend().requests()) {
      const bool available = r.path.rfind(kAvailable, 0) == 0;
      if (!available && r.path.rfind(kHistory, 0) != 0) continue;
      const std::string tail = r.path.substr(0, r.path.rfind('/'));
      out.push_back((available ? "avail/" : "hist/") + tail.substr(tail.rfind('/') + 1));
    }
    return out;
  }
  void drain() {
    // The condition never becomes true, so pumping uses its full 0.3 limit and late work gets time
    // to arrive. The half second after it lets animations finish.
    qf::testing::pumpUntil([] { return false; }, 0.3);
    settle();
    advance(0.5);
    settle();
  }
  void open() {
    // The page is created by its registered class name, not with its constructor, so the
    // registration is exercised as well.
    screen = std::dynamic_pointer_cast<ZQRCouponViewController>(
        platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRCouponViewController::kClassName));
    ASSERT_TRUE(screen);
    show(screen);
    drain();
  }
  // Not for use while the backend holds replies, because drain() settles.
  void tapView(const std::shared_ptr<uikit::View>& view) {
    const auto tapped = ScreenDriver::tapView(view);
    ASSERT_TRUE(tapped) << tapped.error;
    drain();
  }
  // Drags along the vertical middle of the screen. A falling y pushes the content up, a rising one
  // pulls it down.
  void drag(double fromY, double toY) {
    const double x = uikit::Screen::width() / 2;
    ASSERT_TRUE(uikit::TouchInjector::drag(screen->view(), {x, fromY}, {x, toY}));
  }
  int rows() { return screen->mainTableView->numberOfRows(0); }
  // Pumps until the replies the test waits for have landed.
  void until(const std::function<bool()>& landed) {
    // A timeout is recorded as a failure but does not leave the helper, so the page is still
    // drained before the test continues.
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return landed();
    }));
    drain();
  }
  // Pushes the list up with a finger, a screen at a time, until its end
  // comes into view and a next page is asked for.
  void pullUp() {
    // Progress is measured against the number of requests made before, which lets the helper work
    // after earlier loads. Six drags are the limit, so a list that never asks for more fails here
    // instead of looping forever.
    const size_t before = pages().size();
    for (int i = 0; i < 6 && pages().size() == before; ++i) {
      drag(500, 100);
      // A request the drag started has reached the server once nothing is
      // in flight, however slow the machine.
      settle();
    }
    ASSERT_GT(pages().size(), before) << "no next page asked for";
  }
  std::shared_ptr<uikit::TableViewCell> row(int index) {
    // The layout pass comes first, so that a cell exists for the index after a reload.
    screen->mainTableView->layoutIfNeeded();
    return screen->mainTableView->cellForRow({0, index});
  }
  template <class V>
  std::shared_ptr<V> part(int index, int64_t tag) {
    // Gives null if the row is not there, the tag is not found or the tagged view has another
    // type; one assertion on the result covers the three.
    auto cell = row(index);
    return cell ? std::dynamic_pointer_cast<V>(cell->viewWithTag(tag)) : nullptr;
  }
  bool loadingShown() {
    auto loading = screen->view()->viewWithTag(network::ZQRNetworkStatePresenter::kLoadingViewTag);
    // A view that is still in the tree but hidden or fully faded out does not count as shown.
    return loading && !loading->hidden && loading->alpha > 0;
  }
  std::string hint() {
    // The empty text stands for both a missing empty view and a missing label, so tests that need
    // the view assert on it separately.
    if (!screen->noRecordView) return "";
    auto label = std::dynamic_pointer_cast<uikit::Label>(screen->noRecordView->viewWithTag(ui::ZQRNoRecordView::kHintTag));
    return label ? label->text() : "";
  }

  std::shared_ptr<ZQRCouponViewController> screen;
  // Scripted replies by tab and page; access them with the mutex held.
  std::map<std::string, Reply> lists;
  // The bundle's stamp, put back after a test registered its own.
};

TEST_F(ZQRCouponViewControllerTest, EmptyTabsShowTheirOwnHintAndAHistorySwitchLoadsOnce) {
  // Only the history list is scripted, so the available tab gets the default empty page.
  list("hist/1", couponPage(coupons("旧券", 2, 2), 1, 1));
  open();
  EXPECT_TRUE(shows("我的优惠券"));
  ASSERT_EQ(requestsTo(kAvailable).size(), 1u);
  // The digest covers page, size, token and version joined without separators: "1" + "10" +
  // "tk123" + "v1" is "110tk123v1". The same values appear in the path around it.
  EXPECT_EQ(requestsTo(kAvailable)[0].path,
            std::string(kAvailable) + "v1/" + sha512Hex("110tk123v1") + "/tk123/1/10");
  ASSERT_TRUE(screen->noRecordView);
  EXPECT_EQ(hint(), "暂无可用优惠券");
  const double statusBottom = screen->statusView->frame().maxY();
  // The empty view takes the space from the lower edge of the tab bar to the bottom of the page.
  EXPECT_EQ(screen->noRecordView->frame(),
            (uikit::Rect{0, statusBottom, screen->statusView->frame().width(),
                         screen->view()->bounds().height() - statusBottom}));
  EXPECT_EQ(screen->avaiableButton->currentTitleColor(), Color::rgb(31, 146, 249));
  EXPECT_EQ(screen->historyButton->currentTitleColor(), Color::rgb(74, 74, 74));

  // The first switch loads without the full-page loading view.
  // Nothing may wait for the transport to go idle while the server holds.
  backend().hold();
  // The driver is called directly because the fixture's tapView() would settle and wait for the
  // held reply.
  ASSERT_TRUE(ScreenDriver::tapView(screen->historyButton));
  runUntilIdle();
  ASSERT_TRUE(backend().waitForHeldRequest());
  // Once the request is known to be held, the loop runs again, so a loading view would have had
  // its chance to appear before the check.
  runUntilIdle();
  EXPECT_FALSE(loadingShown());
  backend().release();
  // The history model stays null until its reply has been decoded, which makes it a reliable sign
  // that the load is over.
  until([&] { return screen->historyModel != nullptr; });
  EXPECT_EQ(pages(), (std::vector<std::string>{"avail/1", "hist/1"}));
  EXPECT_FALSE(screen->noRecordView) << "items remove the empty view";
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(screen->historyButton->currentTitleColor(), Color::rgb(31, 146, 249));
  // The line under the tabs slides, so its position is read after the animation.
  advance(0.5);
  EXPECT_EQ(screen->hintLine->frame().x(), screen->historyButton->frame().x());

  // Later switches redraw at once.
  tapView(screen->avaiableButton);
  EXPECT_EQ(hint(), "暂无可用优惠券");
  EXPECT_EQ(rows(), 0);
  // The second tap hits the tab that is already selected and must change nothing.
  tapView(screen->historyButton);
  tapView(screen->historyButton);
  EXPECT_EQ(rows(), 2);
  // Two requests in total: the available list counts as loaded although it came back empty.
  EXPECT_EQ(pages().size(), 2u);
}

TEST_F(ZQRCouponViewControllerTest, AnEmptyHistoryShowsTheHistoryHint) {
  // The available tab has an item here, so the empty view can only come from the switch to the
  // history tab.
  list("avail/1", couponPage(coupons("券", 1), 1, 1));
  open();
  EXPECT_FALSE(screen->noRecordView);
  tapView(screen->historyButton);
  ASSERT_TRUE(screen->noRecordView);
  EXPECT_EQ(hint(), "暂无历史优惠券");
  EXPECT_TRUE(shows("暂无历史优惠券"));
}

TEST_F(ZQRCouponViewControllerTest, TheFooterFollowsThePagesOfTheShownList) {
  // Page one fills ten rows and page two adds four, which gives the 14 rows awaited below. Page
  // three is promised by the total but never requested.
  list("avail/1", couponPage(coupons("券", 10), 1, 3));
  list("avail/2", couponPage(coupons("二页", 4), 2, 3));
  list("hist/1", couponPage(coupons("旧券", 1, 3), 1, 1));
  open();
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(screen->loadMoreFooter->state(), RefreshState::Idle);

  pullUp();
  until([&] { return rows() == 14; });
  EXPECT_EQ(pages(), (std::vector<std::string>{"avail/1", "avail/2"}));
  EXPECT_EQ(rows(), 14);
  EXPECT_EQ(screen->avaiableModel->currentPageNo, 2);
  // After page 2 of 3 the footer must go back to idle, or the third page could not be pulled in.
  EXPECT_EQ(screen->loadMoreFooter->state(), RefreshState::Idle);

  // Both tabs share one footer, so its state has to be worked out again from the shown list on a
  // switch. Going back must restore idle, not keep the history tab's end state.
  tapView(screen->historyButton);
  EXPECT_EQ(screen->loadMoreFooter->state(), RefreshState::NoMoreData) << "1 of 1";
  tapView(screen->avaiableButton);
  EXPECT_EQ(screen->loadMoreFooter->state(), RefreshState::Idle) << "2 of 3";
}

TEST_F(ZQRCouponViewControllerTest, APullDownCancelsTheNextPageAndKeepsPageOneOnly) {
  list("avail/1", couponPage(coupons("券", 10), 1, 3));
  list("avail/2", couponPage(coupons("二页", 10), 2, 3));
  open();
  // Holding replies keeps page two in flight while the refresh starts.
  backend().hold();
  pullUp();
  ASSERT_TRUE(backend().waitForHeldRequest());
  // The list was scrolled to its end; it has to be at the top again for the downward drag to count
  // as a refresh.
  screen->mainTableView->setContentOffset({0, 0});
  drag(120, 480);
  runUntilIdle();
  backend().release();
  // The refresh may reach the server some time after the release, so its request is awaited before
  // the end of refreshing. Otherwise the second wait could succeed too early.
  EXPECT_TRUE(qf::testing::pumpUntil([&] { return pages().size() >= 3; }));
  until([&] { return !screen->refreshHeader->isRefreshing(); });
  // Page two did reach the server, yet its ten items must not be added: there are ten rows, not
  // twenty, and the page number is back at 1.
  EXPECT_EQ(pages(), (std::vector<std::string>{"avail/1", "avail/2", "avail/1"}));
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(screen->avaiableModel->dataList->size(), 10u);
  EXPECT_EQ(screen->avaiableModel->currentPageNo, 1);
  EXPECT_FALSE(screen->refreshHeader->isRefreshing());
}

TEST_F(ZQRCouponViewControllerTest, OnlyTheLatestRequestsPathMatches) {
  // The key has to be found in the path of the URL, with or without a host in front. The same text
  // inside a query does not match, and neither does an empty URL.
  struct Case {
    const char* url;
    const char* key;
    bool match;
  } cases[] = {
      {"https://h/promotion/coupon/availablelist/v1/d/tk/1/10", ZQRCouponViewController::kAvailablePath, true},
      {"https://h/promotion/coupon/historylist/v1/d/tk/1/10", ZQRCouponViewController::kAvailablePath, false},
      {"promotion/coupon/historylist/", ZQRCouponViewController::kHistoryPath, true},
      {"https://h/x?next=promotion/coupon/historylist/", ZQRCouponViewController::kHistoryPath, false},
      {"", ZQRCouponViewController::kHistoryPath, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZQRCouponViewController::isMatchRequest(c.url, c.key), c.match) << c.url;
  }
}

TEST_F(ZQRCouponViewControllerTest, RowsAreLaidOutForTheTableWidth) {
  // The widths lie on both sides of the layout's limit: above 320 points the gap is 39, otherwise
  // 29.
  for (const double width : {375.0, 320.0}) {
    SCOPED_TRACE(width);
    // The screen size is set and the window resized before the page opens, so the table takes its
    // width from the new screen.
    platform::Device::current().screen = {width, 568, 2};
    window->setFrame(uikit::Screen::bounds());
    settle();
    list("avail/1", couponPage(coupons("券", 1), 1, 1));
    open();
    const double t = screen->mainTableView->bounds().width();
    ASSERT_EQ(t, width);
    auto background = part<uikit::ImageView>(0, ZQRCouponViewController::kBackgroundTag);
    auto value = part<uikit::Label>(0, ZQRCouponViewController::kValueTag);
    auto name = part<uikit::Label>(0, ZQRCouponViewController::kNameTag);
    auto remark = part<uikit::Label>(0, ZQRCouponViewController::kRemarkTag);
    auto expiry = part<uikit::Label>(0, ZQRCouponViewController::kExpiryTag);
    auto stamp = part<uikit::ImageView>(0, ZQRCouponViewController::kStampTag);
    ASSERT_TRUE(background && value && name && remark && expiry && stamp);
    EXPECT_EQ(background->frame(), (uikit::Rect{15, 15, t - 30, 110}));
    // Value and name share a column from x = 20 to 115; remark and expiry begin one gap to the
    // right of it.
    EXPECT_EQ(value->frame(), (uikit::Rect{20, 29, 95, 35}));
    EXPECT_EQ(name->frame(), (uikit::Rect{20, 63, 95, 21}));
    const double gap = width > 320 ? 39 : 29;
    // With a 375 point table the remark starts at 115 + 39 = 154 and is 345 - 115 - 39 - 15 = 176
    // wide. With 320 it starts at 144 and is 290 - 115 - 29 - 15 = 131 wide.
    EXPECT_EQ(remark->frame(), (uikit::Rect{115 + gap, 21.5, t - 30 - 115 - gap - 15, 50}));
    EXPECT_EQ(expiry->frame(), (uikit::Rect{115 + gap, 65, remark->frame().width(), 17}));
    // The app's stamp is 60 points square.
    EXPECT_EQ(stamp->frame(), (uikit::Rect{t - 30 - 60, 110 - 60, 60, 60}));
    ASSERT_TRUE(background->image());
    EXPECT_EQ(background->image()->name(), "image_coupon_bg");
    EXPECT_EQ(background->image()->resizingMode, uikit::Image::ResizingMode::Stretch);
    // Caps of 10 points keep the upper and lower edges of the picture unstretched.
    EXPECT_EQ(background->image()->capInsets.top, 10);
    EXPECT_EQ(background->image()->capInsets.bottom, 10);
    // The page is popped and released so that the next width starts with a newly built one.
    nav->popToRoot(false);
    drain();
    screen.reset();
  }
}

TEST_F(ZQRCouponViewControllerTest, RowsTakeTheirTabsColoursAndHistoryStamps) {
  const Color grey = Color::rgb(194, 194, 194);
  json history = coupons("旧", 3);
  // In the history, status 2 gives the used stamp, 3 the expired stamp, and 5 none.
  history[0]["status"] = 2;
  history[1]["status"] = 3;
  history[2]["status"] = 5;
  // Status 3 would bring a stamp in the history but must not on this tab. The second coupon has
  // just an id, to test missing fields.
  json available = coupons("新", 1, 3);
  available.push_back({{"id", 9}});
  list("avail/1", couponPage(available, 1, 1));
  list("hist/1", couponPage(history, 1, 1));
  open();

  auto value = part<uikit::Label>(0, ZQRCouponViewController::kValueTag);
  ASSERT_TRUE(value && value->attributedText());
  EXPECT_EQ(value->attributedText()->string(), "50元");
  // In "50元" index 0 is the first digit and index 2 the unit, so the amount is set at twice the
  // size of its unit.
  EXPECT_EQ(value->attributedText()->attributesAt(0).font->size, 24);
  EXPECT_EQ(value->attributedText()->attributesAt(2).font->size, 12);
  EXPECT_EQ(value->attributedText()->attributesAt(0).color, Color::rgb(254, 78, 78));
  EXPECT_EQ(part<uikit::Label>(0, ZQRCouponViewController::kNameTag)->text(), "新1");
  EXPECT_EQ(part<uikit::Label>(0, ZQRCouponViewController::kNameTag)->textColor, Color::rgb(51, 51, 51));
  EXPECT_EQ(part<uikit::Label>(0, ZQRCouponViewController::kRemarkTag)->text(), "满1000元可用");
  EXPECT_EQ(part<uikit::Label>(0, ZQRCouponViewController::kExpiryTag)->text(), "有效期至2026-12-31");
  EXPECT_EQ(part<uikit::Label>(0, ZQRCouponViewController::kExpiryTag)->textColor, Color::rgb(37, 145, 255));
  EXPECT_TRUE(part<uikit::ImageView>(0, ZQRCouponViewController::kStampTag)->hidden) << "status 3 but available";
  // A coupon without fields shows empty texts.
  EXPECT_EQ(part<uikit::Label>(1, ZQRCouponViewController::kNameTag)->text(), "");
  EXPECT_EQ(part<uikit::Label>(1, ZQRCouponViewController::kRemarkTag)->text(), "");
  // The fixed lead-in of the expiry text remains when there is no date.
  EXPECT_EQ(part<uikit::Label>(1, ZQRCouponViewController::kExpiryTag)->text(), "有效期至");

  tapView(screen->historyButton);
  struct Case {
    int row;
    const char* stamp;  // "" for none
  } cases[] = {{0, "image_coupon_used"}, {1, "image_coupon_expired"}, {2, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    auto stamp = part<uikit::ImageView>(c.row, ZQRCouponViewController::kStampTag);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->hidden, !*c.stamp);
    if (*c.stamp) {
      ASSERT_TRUE(stamp->image());
      EXPECT_EQ(stamp->image()->name(), c.stamp);
    }
    // Grey texts and the disabled background come from the tab, so the row without a stamp has
    // them too.
    EXPECT_EQ(part<uikit::Label>(c.row, ZQRCouponViewController::kNameTag)->textColor, grey);
    EXPECT_EQ(part<uikit::Label>(c.row, ZQRCouponViewController::kRemarkTag)->textColor, grey);
    EXPECT_EQ(part<uikit::Label>(c.row, ZQRCouponViewController::kExpiryTag)->textColor, grey);
    EXPECT_EQ(part<uikit::Label>(c.row, ZQRCouponViewController::kValueTag)->attributedText()->attributesAt(0).color,
              grey);
    EXPECT_EQ(part<uikit::ImageView>(c.row, ZQRCouponViewController::kBackgroundTag)->image()->name(),
              "image_coupon_disable_bg");
  }
}

// A page left before its list arrived is released; the late reply runs nothing.
TEST_F(ZQRCouponViewControllerTest, AReplyForAPageThatIsGoneRunsNothing) {
  list("avail/1", couponPage(coupons("券", 2), 1, 1));
  std::weak_ptr<ZQRCouponViewController> gone;
  backend().hold();
  {
    // The page is built by hand because open() would store it in the fixture and drain. Here the
    // local pointer has to be the test's sole strong reference.
    auto leaving = std::dynamic_pointer_cast<ZQRCouponViewController>(
        platform::ClassRegistry::shared().create<uikit::ViewController>(ZQRCouponViewController::kClassName));
    ASSERT_TRUE(leaving);
    nav->push(leaving, false);
    runUntilIdle();
    ASSERT_TRUE(backend().waitForHeldRequest());
    nav->popToRoot(false);
    runUntilIdle();
    gone = leaving;
  }
  // The request is still held at this point, so a pending load must not keep its page alive.
  EXPECT_TRUE(gone.expired());
  backend().release();
  // Waits until nothing is in flight, so the late reply has been dealt with before the last check.
  until([&] { return platform::HttpTransport::shared().inFlight() == 0; });
  EXPECT_TRUE(gone.expired());
}

TEST_F(ZQRCouponViewControllerTest, AFailedFirstLoadOffersARetry) {
  {
    std::lock_guard lock(mutex);
    // The body itself reports the failure, through result and code. The map is written directly
    // because list() produces success replies.
    lists["avail/1"] = Reply::json({{"result", 0}, {"code", 500}, {"message", "服务忙"}});
  }
  open();
  auto error = screen->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_TRUE(error);
  EXPECT_FALSE(screen->avaiableModel);
  // The answer is changed before the retry, so the second request succeeds. Tapping the error view
  // itself starts that request.
  list("avail/1", couponPage(coupons("券", 2), 1, 1));
  tapView(error);
  // One failed load and one retry: nothing may have been repeated automatically in between.
  EXPECT_EQ(pages().size(), 2u);
  EXPECT_EQ(rows(), 2);
}

}  // namespace
}  // namespace qf::mine::test
