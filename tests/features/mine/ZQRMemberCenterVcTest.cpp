/*
 * Checks the member centre page: a header built from the signed-in user, and below it a grid of
 * tiles built from the level reply. SetUp() stores the user in the shared info centre, so this has
 * to happen before a page is made. Tests then script a reply, open or pull the page, wait with
 * awaitLevels() and measure the views. Request counts are totals for the whole test. The last test
 * gives the page up before its reply comes and checks that nothing keeps it alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/mine/MemberLogo.h"
#include "features/mine/ZQRGrowCountVc.h"
#include "features/mine/ZQRMemberCenterVc.h"
#include "features/mine/ZQRMemberLevel.h"
#include "features/mine/ZQRMemberNet.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/RichLabel.h"

namespace qf::mine::test {
namespace {

using uikit::Color;
using uikit::Rect;

const std::string kCentreLevels = "/foundation/member/queryAllLevel2";

// Gives the bare list; a test that wants the other accepted shape wraps it under "list" itself.
json levelList(const std::vector<std::pair<int, double>>& rows) {
  json list = json::array();
  for (const auto& [level, limit] : rows) list.push_back({{"memberLevel", level}, {"memberLevelUplimit", limit}});
  return list;
}

class ZQRMemberCenterVcTest : public MinePageFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, so that this user is the one left in the info centre when the
    // page reads it.
    MinePageFixture::SetUp();
    auto user = std::make_shared<session::ZQRUserInfoModel>();
    user->setRealUserName("张三");
    user->memberLevel = 3;
    user->growValue = 120;
    session::ZQRUserInfoCenter::share()->userModel = user;
  }
  // Opens the page on the given first reply and waits for it.
  std::shared_ptr<ZQRMemberCenterVc> open(const json& data) {
    reply(kCentreLevels, data);
    auto page = std::make_shared<ZQRMemberCenterVc>();
    // Taken before show(), because loading the page sends its first request.
    const size_t before = requestsTo(kCentreLevels).size();
    show(page);
    awaitLevels(page, before + 1);
    return page;
  }
  // The request count alone would be too early: the tiles change when the reply is handled, which
  // is over once the header stops refreshing.
  void awaitLevels(const std::shared_ptr<ZQRMemberCenterVc>& page, size_t count) {
    awaitRequests(kCentreLevels, count);
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return !page->refreshHeader->isRefreshing();
    }));
    settle();
  }
  // A finger pulling the page down past its header.
  void pullDown(const std::shared_ptr<ZQRMemberCenterVc>& page) {
    const double x = uikit::Screen::width() / 2;
    // A pull of 200 points from y 250 to 450, enough to trigger a refresh.
    ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {x, 250}, {x, 450}));
    settle();
  }
  // Tiles are told from the other children of the scroll view by their tags. The header's badge is
  // a tagged child of the same view, so its tag has to stay below the first tile's. The order is
  // that of the subviews.
  static std::vector<std::shared_ptr<uikit::View>> tiles(const ZQRMemberCenterVc& page) {
    std::vector<std::shared_ptr<uikit::View>> out;
    for (const auto& v : page.scroll->subviews())
      if (v->tag >= ZQRMemberCenterVc::kFirstTileTag) out.push_back(v);
    return out;
  }
  // The page's thin grey lines under the header.
  static std::vector<Rect> closingLines(const ZQRMemberCenterVc& page) {
    std::vector<Rect> out;
    for (const auto& v : page.scroll->subviews())
      if (v->backgroundColor == Color::rgb(235, 235, 235) && v->frame().height() == 0.5) out.push_back(v->frame());
    return out;
  }
  // Looks at direct children and returns the first of the type or null; it does not search deeper.
  template <class T>
  static std::shared_ptr<T> childOf(const uikit::View& parent) {
    for (const auto& v : parent.subviews())
      if (auto found = std::dynamic_pointer_cast<T>(v)) return found;
    return nullptr;
  }
};

TEST_F(ZQRMemberCenterVcTest, HeaderShowsTheUserAndOpensTheGrowthRecords) {
  // With an empty ladder there are no tiles, whose texts also begin with 成长值, so the header's text
  // is the one the tap below finds.
  auto page = open(levelList({}));
  EXPECT_TRUE(shows("会员中心"));
  EXPECT_EQ(page->headImage->frame(), (Rect{0, 0, 375, 216}));
  auto badges = ScreenDriver::findByTag(ZQRMemberCenterVc::kLogoTag);
  ASSERT_EQ(badges.size(), 1u);
  EXPECT_EQ(badges[0], page->logo);
  EXPECT_EQ(page->logo->superview(), page->scroll);
  // The badge is 76 wide and centred: 187.5 - 38 puts its left edge at 149.5.
  EXPECT_EQ(page->logo->frame(), (Rect{375.0 / 2 - 38, 31, 76, 76}));
  ASSERT_TRUE(page->logo->image());
  EXPECT_EQ(page->logo->image()->name(), "高级会员");

  const auto& name = page->titleLab;
  EXPECT_EQ(name->frame(), (Rect{15, 127, 345, 20}));
  EXPECT_EQ(name->text(), "张三   成长值：120");
  const auto& text = *name->attributedText();
  const auto nameRun = text.attributesAt(0);
  EXPECT_EQ(nameRun.color, Color::rgb(51, 51, 51));
  EXPECT_EQ(nameRun.font, uikit::Font::system(12));
  EXPECT_FALSE(nameRun.underline);
  // The string is 张三 at 0 and 1, three blanks at 2 to 4, and the growth text from 5. Index 3 is
  // checked further down because an underline reaching into the blanks would look like part of the
  // link.
  const auto growRun = text.attributesAt(5);  // after the name and three blanks
  EXPECT_EQ(growRun.color, Color::rgb(37, 145, 255));
  EXPECT_EQ(growRun.font, uikit::Font::system(12));
  EXPECT_TRUE(growRun.underline);
  EXPECT_FALSE(text.attributesAt(3).underline);

  auto heading = ScreenDriver::findByText("会员成长体系");
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0]->frame(), (Rect{0, 170, 375, 16}));

  // Only the growth text answers a tap.
  ASSERT_TRUE(ScreenDriver::tap("成长值：120").ok) << ScreenDriver::dump();
  settle();
  // Gives the push time to finish before the top page is read.
  advance(0.5);
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<ZQRGrowCountVc>(nav->topViewController()));
}

TEST_F(ZQRMemberCenterVcTest, TilesFollowEachSuccessfulReply) {
  // The levels are picked for their edges: 10000 is still written out, 10001 is not, 25000 is a
  // rounding tie, and level 9 has no badge.
  auto page = open({{"list", levelList({{0, 10000}, {1, 10001}, {2, 50000}, {9, 25000}})}});
  // Three columns share the width less two gaps of 1: 373 / 3 is about 124.33. Column starts are
  // therefore 0, about 125.33 and about 250.67, and the third ends at 375. Rows are 160 high with
  // a gap of 1, so the fourth tile wraps to y 216 + 161 = 377.
  const double a = (375.0 - 2) / 3;
  auto shown = tiles(*page);
  ASSERT_EQ(shown.size(), 4u);
  struct Tile {
    double x, y;
    const char* badge;
    const char* value;
  } expected[] = {{0, 216, "普通用户", "成长值：10000"},
                  {a + 1, 216, "入门会员", "成长值：1万"},
                  {2 * (a + 1), 216, "普通会员", "成长值：5万"},
                  {0, 216 + 161, nullptr, "成长值：2万"}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Tags count positions, not levels: the tile of level 9 is the fourth and has the first tag
    // plus 3.
    auto tile = page->scroll->viewWithTag(ZQRMemberCenterVc::kFirstTileTag + static_cast<int64_t>(i));
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->frame().x(), expected[i].x, 1e-9);
    EXPECT_EQ(tile->frame().y(), expected[i].y);
    EXPECT_NEAR(tile->frame().width(), a, 1e-9);
    EXPECT_EQ(tile->frame().height(), 160);
    EXPECT_EQ(tile->backgroundColor, Color::white());
    auto badge = childOf<MemberLogo>(*tile);
    ASSERT_TRUE(badge);
    // Compared with a tolerance, since a third of 373 has no exact floating-point value.
    EXPECT_NEAR(badge->frame().midX(), a / 2, 1e-9);
    EXPECT_EQ(badge->frame().y(), 31);
    if (expected[i].badge) {
      ASSERT_TRUE(badge->image());
      EXPECT_EQ(badge->image()->name(), expected[i].badge);
    } else {
      // A level without a badge still gets its tile and its text; just the image stays empty.
      EXPECT_FALSE(badge->image());
    }
    auto value = childOf<uikit::Label>(*tile);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), expected[i].value);
    EXPECT_EQ(value->frame().y(), 117);
  }
  // One line closes the grid under its second row: 216 + 161 + 160 = 537.
  EXPECT_EQ(closingLines(*page), (std::vector<Rect>{{0, 216 + 161 + 160, 375, 0.5}}));

  // A pull reports the page's exposure, then asks again; two levels now.
  reply(kCentreLevels, levelList({{4, 100000}, {5, 200000}}));
  const size_t exposures = statistics("ZQRMemberCenterVc");
  pullDown(page);
  // Checked before the reply is awaited: the exposure is counted on the pull itself, whatever the
  // server answers.
  EXPECT_EQ(statistics("ZQRMemberCenterVc"), exposures + 1);
  awaitLevels(page, 2);
  ASSERT_EQ(tiles(*page).size(), 2u);
  // The third of the old tiles must be gone. Tiles of an earlier reply are removed, not merely
  // covered by the new ones.
  EXPECT_FALSE(page->scroll->viewWithTag(ZQRMemberCenterVc::kFirstTileTag + 2));
  EXPECT_TRUE(shows("成长值：20万"));
  EXPECT_FALSE(shows("成长值：10000"));
  EXPECT_EQ(closingLines(*page), (std::vector<Rect>{{0, 216 + 160, 375, 0.5}}));

  // Failures, refused or of the wrong shape, keep the tiles and say nothing.
  struct Failure {
    const char* name;
    std::function<void()> script;
  } failures[] = {
      {"refused", [&] { fail(kCentreLevels, "等级服务忙"); }},
      {"wrong shape", [&] { reply(kCentreLevels, {{"list", "x"}}); }},
  };
  // The opening and the first pull make two requests. Each pull below adds one, so the waits are
  // for 3, 4 and finally 5.
  size_t sent = 2;
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    f.script();
    pullDown(page);
    awaitLevels(page, ++sent);
    // Leaves time for an alert to fade in; without it, the checks that no message shows could pass
    // too early.
    advance(0.5);
    EXPECT_EQ(tiles(*page).size(), 2u);
    EXPECT_FALSE(shows("等级服务忙"));
    EXPECT_FALSE(shows("服务异常，请一会再试"));
  }

  // An empty ladder: no tile, the line right under the header.
  reply(kCentreLevels, levelList({}));
  pullDown(page);
  awaitLevels(page, ++sent);
  // Unlike a failure, a successful empty reply does clear the tiles, and the closing line moves up
  // to 216.
  EXPECT_TRUE(tiles(*page).empty());
  EXPECT_EQ(closingLines(*page), (std::vector<Rect>{{0, 216, 375, 0.5}}));
}

// The level reply of a page the user already left changes nothing.
TEST_F(ZQRMemberCenterVcTest, AReplyAfterThePageIsGoneRunsNothing) {
  reply(kCentreLevels, levelList({{0, 100}}));
  std::weak_ptr<ZQRMemberCenterVc> weak;
  {
    auto page = std::make_shared<ZQRMemberCenterVc>();
    weak = page;
    page->hidesBottomBarWhenPushed = true;
    // In and out before the main loop runs again, so the reply comes later.
    nav->push(page, false);
    // Confirms that the push has already loaded the view, which is where the page starts its
    // request.
    ASSERT_TRUE(page->isViewLoaded());
    nav->popToRoot(false);
  }
  settle();
  advance(0.5);
  settle();
  // The block has released the test's own pointer and the pop the navigation's, so a live page
  // here would mean that something else, such as the pending completion, still holds it.
  EXPECT_FALSE(weak.lock());
  bool done = false;
  // A second fetch keeps the main loop running while the page's own reply can still arrive. The
  // total of 2 below is this request and the page's, which proves that the page really had asked
  // before it left.
  ZQRMemberNet::fetchMemberLevels([&](bool, std::shared_ptr<model::ZQRNetworkModel>) { done = true; });
  EXPECT_TRUE(qf::testing::pumpUntil([&] {
    settle();
    return done;
  }));
  EXPECT_EQ(requestsTo(kCentreLevels).size(), 2u);
}

}  // namespace
}  // namespace qf::mine::test
