/*
 * Drives the growth record list through real drags and taps against a scripted server and checks
 * paging, row layout and placeholders. A test scripts the next reply, triggers a load, then calls
 * await() with the total number of requests expected so far, because the record of requests grows
 * through the whole test. Only after that are rows, footer state and placeholder stable enough to
 * read. The page keeps its records in muArr, which has no value until a first load succeeds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/mine/ZQRGrowCell.h"
#include "features/mine/ZQRGrowCountVc.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInjector.h"
#include "tests/features/mine/MinePageFixture.h"
#include "ui/ZQRDefaultView.h"

namespace qf::mine::test {
namespace {

using uikit::Color;
using uikit::Rect;

const std::string kGrowPages = "/foundation/member/queryMemberDetailByAccountType";

// Builds one reply whose records are numbered on from first: growPage(15, 3, true, 3) holds 事件15
// to 事件17. The names let a test tell appended records from replaced ones.
json growPage(int first, int count, bool last, int next) {
  json list = json::array();
  for (int i = 0; i < count; ++i)
    list.push_back({{"name", "事件" + std::to_string(first + i)}, {"date", "2016-03-28"}, {"growValue", 20}});
  return {{"nextPage", next}, {"lastPage", last}, {"dataList", list}};
}

class ZQRGrowCountVcTest : public MinePageFixture {
 protected:
  std::shared_ptr<ZQRGrowCountVc> open(const json& first) {
    reply(kGrowPages, first);
    return openAsIs();
  }
  // Opens the page on whatever answer is already scripted, which lets a test make the first load
  // fail. The count is taken before the page is shown, as showing it sends the first request.
  std::shared_ptr<ZQRGrowCountVc> openAsIs() {
    const size_t before = requestsTo(kGrowPages).size();
    auto page = std::make_shared<ZQRGrowCountVc>();
    show(page);
    await(before + 1);
    return page;
  }
  // The count says merely that a request was sent, not that its reply was handled. Hence the
  // second wait, until the page no longer refreshes.
  void await(size_t count) {
    awaitRequests(kGrowPages, count);
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return requestsTo(kGrowPages).size() >= count && !refreshing();
    }));
    settle();
  }
  bool refreshing() const {
    auto page = std::dynamic_pointer_cast<ZQRGrowCountVc>(nav->topViewController());
    // The first load is known by its lack of any result: no records and no placeholder yet. An
    // empty list counts as loaded, since muArr then has a value. If another page is on top, this
    // is false.
    return page && (page->refreshHeader->isRefreshing() || page->loadMoreFooter->isRefreshing() ||
                    (page->muArr == std::nullopt && !page->defaultView()));
  }
  std::map<std::string, std::string> sent(size_t index) { return requestsTo(kGrowPages).at(index).paramMap(); }
  // A finger dragging the list: down from its top, or up past its end.
  void drag(const std::shared_ptr<ZQRGrowCountVc>& page, double by) {
    const double x = uikit::Screen::width() / 2;
    // Starts at y 300, so by = 200 ends at 500 and by = -150 ends at 150, both well inside the
    // screen.
    ASSERT_TRUE(uikit::TouchInjector::drag(page->view(), {x, 300}, {x, 300 + by}));
    settle();
  }
  void pullUp(const std::shared_ptr<ZQRGrowCountVc>& page) {
    auto& table = *page->table;
    // Scrolled to the end as a person flicks there, then pulled further.
    const double end = table.contentSize().height - table.frame().height() + table.contentInset.bottom;
    table.setContentOffset({0, std::max(0.0, end)});
    settle();
    drag(page, -150);
  }
  // Asks the page as data source instead of counting cells, so rows scrolled off the screen count
  // too.
  static size_t rows(ZQRGrowCountVc& page) { return static_cast<size_t>(page.numberOfRows(*page.table, 0)); }
  // Needs a page whose load has succeeded, since muArr is dereferenced without a check.
  static std::vector<std::string> titles(ZQRGrowCountVc& page) {
    std::vector<std::string> out;
    for (const auto& r : *page.muArr) out.push_back(r.name);
    return out;
  }
};

TEST_F(ZQRGrowCountVcTest, PagesOfFifteenAppendUntilTheLastPage) {
  auto page = open(growPage(0, 15, false, 2));
  EXPECT_TRUE(shows("成长值记录"));
  EXPECT_EQ(sent(0).at("currentPageNo"), "1");
  EXPECT_EQ(page->table->frame(), (Rect{0, 0, 375, 667 - 64}));
  EXPECT_FALSE(page->table->hidden);
  EXPECT_EQ(rows(*page), 15u);
  EXPECT_FALSE(page->loadMoreFooter->hidden);
  EXPECT_TRUE(shows("事件0"));
  EXPECT_FALSE(page->defaultView());

  // Scripted before the pull, which sends the request at once. The reply names a next page 3 but
  // also says it is the last, and the last-page flag decides.
  reply(kGrowPages, growPage(15, 3, true, 3));
  pullUp(page);
  await(2);
  EXPECT_EQ(sent(1).at("currentPageNo"), "2");
  EXPECT_EQ(sent(1).at("pageSize"), "15");
  // 15 + 3 = 18: page 2 is added behind page 1 instead of replacing it.
  EXPECT_EQ(rows(*page), 18u);
  EXPECT_EQ(titles(*page).back(), "事件17");
  EXPECT_EQ(page->loadMoreFooter->state(), uikit::RefreshState::NoMoreData);

  // Nothing more is asked for; a pull-down starts again from page 1.
  pullUp(page);
  // Still two requests, so a pull at the end of a finished list sends nothing.
  EXPECT_EQ(requestsTo(kGrowPages).size(), 2u);
  reply(kGrowPages, growPage(100, 2, false, 2));
  // Back to the top first; otherwise the finger would just scroll the list down and never pull the
  // header out.
  page->table->setContentOffset({0, 0});
  drag(page, 200);
  await(3);
  EXPECT_EQ(sent(2).at("currentPageNo"), "1");
  // The two new records replace the 18 old ones, and since this page is not the last, the footer
  // becomes usable again.
  EXPECT_EQ(titles(*page), (std::vector<std::string>{"事件100", "事件101"}));
  EXPECT_EQ(page->loadMoreFooter->state(), uikit::RefreshState::Idle);
}

TEST_F(ZQRGrowCountVcTest, RowsShowTheRecordAndOnlyTheLastLineRunsFull) {
  json first = growPage(0, 3, true, 2);
  // One record gets a different value, so the check of row 1 below cannot pass on a neighbour's
  // text.
  first["dataList"][1]["growValue"] = 5;
  auto page = open(first);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<ZQRGrowCell>(page->table->cellForRow({0, row}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().height(), 72);
    EXPECT_EQ(cell->reuseIdentifier(), "str");
    EXPECT_EQ(cell->titLab->frame(), (Rect{23, 15, 232, 16.5}));
    EXPECT_EQ(cell->dateLab->frame(), (Rect{23, 41.5, 232, 12.5}));
    EXPECT_EQ(cell->valueLab->frame(), (Rect{255, 21.5, 100, 12.5}));
    EXPECT_EQ(cell->dateLab->text(), "2016-03-28");
    // The line is the bottom half point of the 72-high cell: 71.5 + 0.5. Rows 0 and 1 start it
    // under the text at 23, leaving 375 - 23 = 352, while the last row's runs from edge to edge.
    EXPECT_EQ(cell->line->frame(), row == 2 ? (Rect{0, 71.5, 375, 0.5}) : (Rect{23, 71.5, 352, 0.5}));
  }
  auto cell = std::dynamic_pointer_cast<ZQRGrowCell>(page->table->cellForRow({0, 1}));
  EXPECT_EQ(cell->titLab->text(), "事件1");
  EXPECT_EQ(cell->valueLab->text(), "+ 5");
  EXPECT_EQ(cell->valueLab->textAlignment, uikit::TextAlignment::Right);
  // The text is "+ 5": the sign and the blank at indexes 0 and 1 are grey, and the number from
  // index 2 on is red.
  const auto& value = *cell->valueLab->attributedText();
  EXPECT_EQ(value.attributesAt(0).color, Color::rgb(189, 189, 189));
  EXPECT_EQ(value.attributesAt(1).color, Color::rgb(189, 189, 189));
  EXPECT_EQ(value.attributesAt(2).color, Color::rgb(254, 78, 78));
  EXPECT_TRUE(shows("+ 20"));
}

TEST_F(ZQRGrowCountVcTest, EmptyAndFailedLoadsShowTheirPlaceholders) {
  const Rect placeholder{0, 64, 375, 667 - 64};
  // An empty list is a success, so its placeholder must not have the no-network look.
  auto page = open(growPage(0, 0, true, 2));
  EXPECT_TRUE(page->table->hidden);
  EXPECT_TRUE(page->loadMoreFooter->hidden);
  ASSERT_TRUE(page->defaultView());
  EXPECT_FALSE(page->defaultView()->isNetWotk());
  EXPECT_EQ(page->defaultView()->frame(), placeholder);
  EXPECT_TRUE(shows("还没有相关记录"));

  // A failed first load: the no-network look, whose tap asks for page 1 again.
  nav->popToRoot(false);
  settle();
  fail(kGrowPages, "成长服务忙");
  page = openAsIs();
  ASSERT_TRUE(page->defaultView());
  EXPECT_TRUE(page->defaultView()->isNetWotk());
  EXPECT_EQ(page->defaultView()->frame(), placeholder);
  // The placeholder stands in for the server's message, which is not shown as well.
  EXPECT_FALSE(shows("成长服务忙"));
  EXPECT_TRUE(page->table->hidden);

  reply(kGrowPages, growPage(0, 15, false, 2));
  tapText("网络不给力，点击屏幕重试");
  // The third request: the empty load, the failed load and now the retry. A page with no records
  // and a failed load recovers in place, without being opened again.
  await(3);
  EXPECT_EQ(sent(2).at("currentPageNo"), "1");
  EXPECT_FALSE(page->defaultView());
  EXPECT_FALSE(page->table->hidden);
  EXPECT_EQ(rows(*page), 15u);

  // A failed next page keeps the records behind the placeholder.
  fail(kGrowPages, "成长服务忙");
  // The failure arrives while 15 records are held. They stay, the table stays visible, and the
  // footer returns to Idle so that page 2 can be pulled for again.
  pullUp(page);
  await(4);
  EXPECT_EQ(sent(3).at("currentPageNo"), "2");
  ASSERT_TRUE(page->defaultView());
  EXPECT_TRUE(page->defaultView()->isNetWotk());
  EXPECT_EQ(rows(*page), 15u);
  EXPECT_FALSE(page->table->hidden);
  EXPECT_EQ(page->loadMoreFooter->state(), uikit::RefreshState::Idle);

  // A page 1 of the wrong shape fails too and leaves the list as it was.
  reply(kGrowPages, {{"dataList", "x"}});
  // The retry starts over at page 1 even though it was page 2 that failed.
  tapText("网络不给力，点击屏幕重试");
  await(5);
  EXPECT_EQ(sent(4).at("currentPageNo"), "1");
  ASSERT_TRUE(page->defaultView());
  EXPECT_TRUE(page->defaultView()->isNetWotk());
  // The old records survive because they are replaced only once a page 1 has been read
  // successfully; clearing them when the request starts would leave none here.
  EXPECT_EQ(rows(*page), 15u);
  EXPECT_FALSE(shows("服务异常，请一会再试"));
}

}  // namespace
}  // namespace qf::mine::test
