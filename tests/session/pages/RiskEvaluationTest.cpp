/*
 * Exercises the risk questionnaire page from opening to result, and then the result and statement
 * views on their own. The fixture serves a made-up questionnaire and a save reply, pushes the page
 * on the first tab and records its two callbacks. Tests sign in before they open the page, because
 * the user's flags and level decide between fetching questions and showing a stored result.
 * Choosing options marks them in the page's model; their scores add up to a type from 1 to 5,
 * which is posted, and a saved type brings in the result view.
 */
#include <gtest/gtest.h>

#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "session/ZQRRiskCustomerStatementView.h"
#include "session/ZQRRiskEvaluationViewController.h"
#include "session/ZQRRiskResultView.h"
#include "tests/session/pages/PagesFixture.h"
#include "ui/ZQRButton.h"
#include "ui/ZQRRadioboxView.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
constexpr const char* kQuestions = "/api/app/riskRate/";
constexpr const char* kSave = "/api/user/saveRiskRateApp/";

// A questionnaire: one question per entry, its type and its options' scores.
json questionnaire(const std::vector<std::pair<int, std::vector<json>>>& questions) {
  // The list is built from type and scores alone. Ids and names count from 1, so the second option
  // of the first question is o2, "answer 1.2".
  json list = json::array();
  int q = 0;
  for (const auto& [type, scores] : questions) {
    json options = json::array();
    int o = 0;
    for (const auto& score : scores) {
      // o is raised in the first pair and read in the second. That is sound because a braced list
      // is evaluated from left to right.
      options.push_back({{"optionId", "o" + std::to_string(++o)},
                         {"name", "answer " + std::to_string(q + 1) + "." + std::to_string(o)},
                         {"score", score},
                         {"selected", "false"}});
    }
    // q goes up here, after the options are built, which is why their names use q + 1.
    list.push_back({{"questionId", "q" + std::to_string(++q)},
                    {"name", "question " + std::to_string(q)},
                    {"questionType", type},
                    {"options", options}});
  }
  return {{"instanceId", "i1"}, {"title", "risk"}, {"questions", list}};
}

class RiskEvaluationTest : public PagesFixture {
 protected:
  void SetUp() override {
    PagesFixture::SetUp();
    recordStatistics();
    // Four type-2 questions with two options each. The first options add up to 5 + 5 + 1 + 4 = 15,
    // the second ones to 10 + 20 + 30 + 40 = 100.
    serveQuestions(questionnaire({{2, {5, 10}}, {2, {5, 20}}, {2, {1, 30}}, {2, {4, 40}}}));
    // saveResult is read when the request arrives, so a test can still set it to 0 after SetUp to
    // have the save turned down.
    route(kSave, [this](const qf::testing::RecordedRequest&) { return ok({{"result", saveResult}}); });
  }
  void serveQuestions(const json& data) {
    // The data is captured by value because replies are built after the caller's json may be gone.
    // A later call replaces the questions for the fetches that follow.
    route(kQuestions, [data](const qf::testing::RecordedRequest&) { return ok(data); });
  }

  // The page as the gate opens it, pushed on the first tab.
  std::shared_ptr<ZQRRiskEvaluationViewController> open(int from, std::optional<int64_t> level,
                                                        std::optional<int64_t> flag = std::nullopt) {
    auto page = makePage<ZQRRiskEvaluationViewController>(RiskEvaluationPage::kClassName);
    // Tells the page how it was opened. In the cases below 1 goes with a purchase, 2 with a visit
    // outside one, and 0 is what a page opened by link keeps.
    page->from = from;
    page->productRiskLevel = level;
    page->riskFlag = flag;
    page->riskBlock = [this](bool passed) { riskCalls.push_back(passed); };
    page->infoChangeBlock = [this](bool saved) { infoCalls.push_back(saved); };
    navs[0]->push(page, false);
    settle();
    return page;
  }
  // Null as long as the page shows no result, so it also serves to check that the questionnaire is
  // still there.
  std::shared_ptr<ZQRRiskResultView> resultView(ZQRRiskEvaluationViewController& page) {
    return std::dynamic_pointer_cast<ZQRRiskResultView>(
        page.view()->viewWithTag(ZQRRiskEvaluationViewController::kResultViewTag));
  }
  // Taps option `row` of question `section` on screen.
  void choose(ZQRRiskEvaluationViewController& page, int section, int row) {
    auto table = page.mainTableView.lock();
    // The box is looked up on screen, so its row is scrolled into view and laid out first;
    // otherwise the row might have no cell yet.
    table->scrollToRow({section, row}, uikit::TableView::ScrollPosition::Top, false);
    table->layoutIfNeeded();
    auto boxes = ScreenDriver::findByTag(ZQRRiskEvaluationViewController::answerTag(section, row));
    // The tag encodes question and option, so one option must match exactly one box.
    ASSERT_EQ(boxes.size(), 1u) << section << "." << row;
    ASSERT_TRUE(ScreenDriver::tapView(boxes.front()).ok) << section << "." << row;
  }
  // Scrolls down to the submit button with a finger and taps it.
  void submit(ZQRRiskEvaluationViewController& page) {
    ASSERT_TRUE(dragToAndTap(page.mainTableView.lock(), page.commitButton));
  }
  // Reads the page's model and not the screen. The marks run question by question, so with the
  // default set the third and fourth belong to the second question.
  std::vector<std::string> chosen(ZQRRiskEvaluationViewController& page) {
    std::vector<std::string> out;
    for (const auto& q : *page.riskQuestion->questions)
      for (const auto& o : *q.options) out.push_back(o.isSelected() ? "x" : "-");
    return out;
  }
  std::shared_ptr<ZQRRiskEvaluationViewController> loaded(int from = 2, std::optional<int64_t> level = std::nullopt,
                                                          std::optional<int64_t> flag = std::nullopt) {
    // Flag 7 is left out, so the user counts as untested and the page fetches the questions
    // instead of showing a stored result.
    signIn({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
    auto page = open(from, level, flag);
    awaitRequests(kQuestions, 1);
    return page;
  }

  std::vector<bool> riskCalls;
  std::vector<bool> infoCalls;
  // Sent as the result of the save reply: 1 means saved, 0 not saved.
  int saveResult = 1;
};

// The scores lie on the edges of the bands, and the upper edge belongs to the lower type: 60 still
// gives 3, while 61 gives 4. There is no upper limit to type 5 in these cases, as 400 shows.
TEST_F(RiskEvaluationTest, ScoreBoundariesGiveTheFiveTypes) {
  const std::vector<std::pair<int64_t, int64_t>> cases{{0, 1},  {15, 1}, {16, 2}, {35, 2}, {36, 3},
                                                       {60, 3}, {61, 4}, {80, 4}, {81, 5}, {400, 5}};
  for (const auto& [score, type] : cases)
    EXPECT_EQ(ZQRRiskEvaluationViewController::riskTypeForScore(score), type) << score;
}

TEST_F(RiskEvaluationTest, AnswerTagsDecodeToQuestionAndOption) {
  EXPECT_EQ(ZQRRiskEvaluationViewController::answerTag(0, 0), 2001010000);
  // The tag is 2000000000 + (question + 1) * 1000000 + (option + 1) * 10000, so (2, 3) gives
  // 3000000 + 40000 on top of the base.
  EXPECT_EQ(ZQRRiskEvaluationViewController::answerTag(2, 3), 2003040000);
  auto indexes = ZQRRiskEvaluationViewController::getQuestionAllIndexs(2003040000);
  ASSERT_TRUE(indexes);
  // The decoded numbers count from 1, whereas answerTag takes indexes from 0.
  EXPECT_EQ(*indexes, (json{{"questionIndex", 3},
                            {"questionAnswerIndex", 4},
                            {"subQuestionIndex", 0},
                            {"subQuestionAnswerIndex", 0}}));
  // A tag below the base and a tag whose option part is 0 both give no value, so a foreign tag
  // cannot be taken for an answer.
  EXPECT_FALSE(ZQRRiskEvaluationViewController::getQuestionAllIndexs(10001));
  EXPECT_FALSE(ZQRRiskEvaluationViewController::getQuestionAllIndexs(2003000000));
}

// A stored result is shown when flag 7 is set without 16 and, in a purchase, the user's level
// reaches the product's. With product level 3, level 2 fetches the questions again, while 3 and 4
// show the result.
TEST_F(RiskEvaluationTest, OpeningFetchesOrShowsTheStoredResult) {
  struct Case {
    const char* name;
    std::string flags;
    int64_t riskLevel;
    int from;
    std::optional<int64_t> level;
    bool fetches;
  };
  const std::vector<Case> cases{
      {"untested", userFlags({1, 2, 6}), 3, 2, std::nullopt, true},
      {"test expired", userFlags({1, 2, 6, 7, 16}), 3, 2, std::nullopt, true},
      {"tested, outside a purchase", userFlags({1, 2, 6, 7}), 3, 2, std::nullopt, false},
      {"tested, below the product", userFlags({1, 2, 6, 7}), 2, 1, 3, true},
      {"tested, at the product", userFlags({1, 2, 6, 7}), 3, 1, 3, false},
      {"tested, above the product", userFlags({1, 2, 6, 7}), 4, 1, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn({{"userProperties", c.flags}, {"riskLevel", c.riskLevel}});
    // Requests add up over the loop, so each case compares with the count taken just before it
    // opens the page.
    const size_t before = requestsTo(kQuestions);
    auto page = open(c.from, c.level);
    if (c.fetches) {
      awaitRequests(kQuestions, before + 1);
      EXPECT_FALSE(resultView(*page));
      EXPECT_EQ(page->mainTableView.lock()->numberOfSections(), 4);
    } else {
      settle();
      EXPECT_EQ(requestsTo(kQuestions), before);
      auto view = resultView(*page);
      ASSERT_TRUE(view);
      EXPECT_EQ(view->result(), c.riskLevel);
      // A stored result is in its final place as soon as the page has settled. After a submit it
      // has to slide there first.
      EXPECT_EQ(view->frame().origin.y, 0);
    }
    navs[0]->popToRoot(false);
    settle();
  }
}

TEST_F(RiskEvaluationTest, TableShowsBadgesHeightsBoxesAndDottedLines) {
  // One question for each of the three types the page tells apart: 2 takes a single choice, 1 has
  // no control and 3 takes several choices.
  serveQuestions(questionnaire({{2, {1, 2, 3}}, {1, {0}}, {3, {1, 2}}}));
  auto page = loaded();
  auto table = page->mainTableView.lock();
  ASSERT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->numberOfRows(0), 3);
  EXPECT_TRUE(shows("1/3"));
  EXPECT_TRUE(shows("question 1"));
  // The row of the type-1 question has a fixed height of 60. For an option row the test sets just
  // a lower bound.
  EXPECT_EQ(page->heightForRow(*table, {1, 0}), 60);
  EXPECT_GT(page->heightForRow(*table, {0, 0}), 30);
  EXPECT_EQ(ScreenDriver::findByTag(ZQRRiskEvaluationViewController::answerTag(0, 2)).size(), 1u);
  // The type-1 question has no control; the type-3 one check boxes.
  table->scrollToRow({2, 0}, uikit::TableView::ScrollPosition::Top, false);
  table->layoutIfNeeded();
  EXPECT_TRUE(ScreenDriver::findByTag(ZQRRiskEvaluationViewController::answerTag(1, 0)).empty());
  auto box = ScreenDriver::findByTag(ZQRRiskEvaluationViewController::answerTag(2, 0));
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box.front()->className(), "ZQRCheckboxView");
  // Dotted lines under every option but the last of its question.
  auto dotted = [&](uikit::IndexPath ip) {
    // A row out of view may have no cell. The -1 keeps that apart from a cell that has no dotted
    // line.
    auto cell = table->cellForRow(ip);
    if (!cell) return -1;
    int n = 0;
    for (const auto& v : cell->contentView()->subviews()) n += v->className() == "ZQRDottedLine";
    return n;
  };
  // The table was last scrolled to the third question, so it goes back to the top to get cells for
  // the first.
  table->setContentOffset({0, 0});
  table->layoutIfNeeded();
  EXPECT_EQ(dotted({0, 0}), 1);
  EXPECT_EQ(dotted({0, 1}), 1);
  EXPECT_EQ(dotted({0, 2}), 0);
}

// Follows one questionnaire to the end: submit stays disabled until the fourth question is
// answered, and each choice in the earlier questions moves the table on after a short delay.
TEST_F(RiskEvaluationTest, ChoosingEnablesSubmitAndScrollsToTheNextQuestion) {
  auto page = loaded();
  auto table = page->mainTableView.lock();
  EXPECT_FALSE(page->commitButton->enabled());
  choose(*page, 0, 1);
  choose(*page, 0, 1);  // a second tap keeps the choice
  EXPECT_EQ(chosen(*page), (std::vector<std::string>{"-", "x", "-", "-", "-", "-", "-", "-"}));
  // choose() scrolls the table itself, so the offset is put back to 0 to make the page's own move
  // visible. That move comes between 0.2 and 0.3 s after the choice.
  table->setContentOffset({0, 0});
  advance(0.2);
  EXPECT_EQ(table->contentOffset().y, 0);
  advance(0.1);
  // The move ends with the header of the second question, section 1, at the top.
  EXPECT_EQ(table->contentOffset().y, table->headerView(1)->frame().origin.y);
  choose(*page, 1, 0);
  choose(*page, 2, 1);
  // Three of the four questions are answered, which is not enough.
  EXPECT_FALSE(page->commitButton->enabled());
  // From the last two questions the table stays.
  const double offset = table->contentOffset().y;
  advance(0.3);
  EXPECT_EQ(table->contentOffset().y, offset);
  choose(*page, 3, 0);
  // Changes an answer given earlier: the first question goes from its second option to its first,
  // and submit stays enabled.
  choose(*page, 0, 0);
  EXPECT_TRUE(page->commitButton->enabled());
  EXPECT_EQ(chosen(*page), (std::vector<std::string>{"x", "-", "x", "-", "-", "x", "x", "-"}));
}

TEST_F(RiskEvaluationTest, CheckBoxesToggleAndQuestionsWithoutControlsCount) {
  serveQuestions(questionnaire({{3, {10, 20}}, {1, {0}}}));
  auto page = loaded();
  choose(*page, 0, 0);
  choose(*page, 0, 1);
  // A second tap on a check box takes the choice back, so only the option worth 20 is left in the
  // score.
  choose(*page, 0, 0);
  EXPECT_EQ(chosen(*page), (std::vector<std::string>{"-", "x", "-"}));
  // The type-1 question offers nothing to choose and must not count as unanswered, or submit could
  // not be reached.
  EXPECT_TRUE(page->commitButton->enabled());
  EXPECT_EQ(page->score(), 20);
}

// Submits the same answers three times: outside a purchase, for a product, and with the save
// turned down. The result view, the callback and alreadyRiskTested must agree in each case.
TEST_F(RiskEvaluationTest, SubmittingSavesTheTypeAndSlidesTheResultIn) {
  struct Case {
    const char* name;
    std::optional<int64_t> level;
    int saveResult;
    const char* flag;
    bool shown;
  };
  for (const Case& c : {Case{"outside a purchase", std::nullopt, 1, "0", true},
                        Case{"for a product", int64_t{3}, 1, "1", true},
                        Case{"not saved", std::nullopt, 0, "0", false}}) {
    SCOPED_TRACE(c.name);
    saveResult = c.saveResult;
    infoCalls.clear();
    // Events and posts add up over the loop, so each round checks for one more than before.
    const size_t events = statistics("IdRiskEvaluationFinishCount");
    const size_t posts = requestsTo(kSave);
    // A product level goes with from 1 here. Without one the page opens with from 2, and the
    // posted flag is then 0 although riskFlag is 1.
    auto page = loaded(c.level ? 1 : 2, c.level, 1);
    // 10 + 20 + 30 + 4 = 64: type 4.
    for (auto [s, r] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 0}}) choose(*page, s, r);
    submit(*page);
    advance(0.3);
    awaitRequests(kSave, posts + 1);
    auto post = lastTo(kSave);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->paramMap()["riskResult"], "4");
    EXPECT_EQ(post->paramMap()["flag"], c.flag);
    EXPECT_EQ(post->paramMap()["token"], "tk-pages");
    // The finish event is counted even when the server does not save the result.
    EXPECT_EQ(statistics("IdRiskEvaluationFinishCount"), events + 1);
    auto view = resultView(*page);
    EXPECT_EQ(static_cast<bool>(view), c.shown);
    // The callback reports a saved result with true. When the save is turned down it is not called
    // at all, not even with false.
    EXPECT_EQ(infoCalls, c.shown ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(page->alreadyRiskTested, c.shown);
    if (view) {
      EXPECT_EQ(view->result(), 4);
      // The result view slides in, so its frame is read after another 0.3 s.
      advance(0.3);
      EXPECT_EQ(view->frame().origin.y, 0);
    }
    navs[0]->popToRoot(false);
    settle();
  }
}

// After a failed post the page keeps what is needed to submit again: the chosen options and an
// enabled button. Neither a result view nor a callback may follow.
TEST_F(RiskEvaluationTest, FailedPostKeepsTheAnswers) {
  auto page = loaded();
  // Replaces the save route after the questions have loaded, so that only the post fails.
  route(kSave, [](const qf::testing::RecordedRequest&) { return refused("busy"); });
  for (auto [s, r] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}) choose(*page, s, r);
  submit(*page);
  advance(0.3);
  awaitRequests(kSave, 1);
  EXPECT_FALSE(resultView(*page));
  EXPECT_TRUE(infoCalls.empty());
  EXPECT_EQ(chosen(*page), (std::vector<std::string>{"x", "-", "x", "-", "x", "-", "x", "-"}));
  EXPECT_TRUE(page->commitButton->enabled());
}

TEST_F(RiskEvaluationTest, FailedFetchShowsTheErrorViewWhoseTapRetries) {
  route(kQuestions, [](const qf::testing::RecordedRequest&) { return refused("down"); });
  auto page = loaded();
  EXPECT_EQ(page->mainTableView.lock()->numberOfSections(), 0);
  auto error = page->view()->viewWithTag(network::ZQRNetworkStatePresenter::kErrorViewTag);
  ASSERT_TRUE(error);
  // The route has to be good again before the retry below, or the second fetch would fail like the
  // first.
  serveQuestions(questionnaire({{2, {1, 2}}}));
  page->afreshNetWorkRequest(error);
  page->afreshNetWorkRequest(error);  // one fetch at a time
  awaitRequests(kQuestions, 2);
  settle();
  // One failed fetch plus one retry make 2. A count of 3 would mean that the second tap had
  // started a fetch of its own.
  EXPECT_EQ(requestsTo(kQuestions), 2u);
  EXPECT_EQ(page->mainTableView.lock()->numberOfSections(), 1);
}

TEST_F(RiskEvaluationTest, BackAndRetestReportToTheOpener) {
  auto page = loaded();
  // Back only calls riskBlock with false. Closing the page is left to the opener, and since the
  // block here just records the call, the test can go on with the same page.
  ASSERT_TRUE(ScreenDriver::back().ok);
  for (auto [s, r] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}) choose(*page, s, r);
  submit(*page);
  advance(0.3);
  awaitRequests(kSave, 1);
  ASSERT_TRUE(resultView(*page));
  // While the result shows, the bar's left item is an empty button: back
  // after a saved result has no button to report through.
  EXPECT_TRUE(ScreenDriver::findByAccessibilityId("navigation-back").empty());
  EXPECT_EQ(riskCalls, (std::vector<bool>{false}));
  // The result view's re-test button asks again.
  auto view = resultView(*page);
  auto tapped = ScreenDriver::tapView(view->reRiskButton.lock());
  ASSERT_TRUE(tapped.ok) << tapped.error;
  // The re-test asks the server again instead of reusing the loaded questions, and it takes the
  // result view away.
  awaitRequests(kQuestions, 2);
  EXPECT_FALSE(resultView(*page));
  ASSERT_TRUE(ScreenDriver::back().ok);
  // The second false comes from going back after the re-test. Submitting in between added nothing
  // to this list.
  EXPECT_EQ(riskCalls, (std::vector<bool>{false, false}));
}

TEST_F(RiskEvaluationTest, OpenedByLinkLeavesByPopping) {
  signIn({{"userProperties", userFlags({1, 2, 6, 7})}, {"riskLevel", 3}});
  // Neither from, level nor callbacks are set here, as with a link. Without an opener to report
  // to, the continue button has to pop the page itself.
  auto page = makePage<ZQRRiskEvaluationViewController>(RiskEvaluationPage::kClassName);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->from, 0);
  navs[0]->push(page, false);
  settle();
  auto view = resultView(*page);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->nextButton.lock()->titleForState(0), "继续购买");
  view->nextButton.lock()->sendActions(uikit::TouchUpInside);
  advance(1);
  EXPECT_EQ(navs[0]->viewControllers().size(), 1u);
}

// Covers replies that parse as JSON but lack usable content: the page must show no sections, or
// leave out values it cannot use.
TEST_F(RiskEvaluationTest, BadRepliesGiveNoSectionsOrNoChoice) {
  struct Case {
    const char* name;
    json data;
    int sections;
    int64_t score;
  };
  json odd = json::object();
  odd["questionType"] = 2;
  // The first option is selected, but "many" is no number and adds 0. The second has a score of 7,
  // but "yes" does not count as selected. The third adds 9 from a string, so the total is 9 and
  // not 16.
  odd["options"] = json::array({json{{"score", "many"}, {"selected", "true"}}, json{{"score", 7}, {"selected", "yes"}},
                                json{{"score", "9"}, {"selected", "true"}}});
  json oddData = json::object();
  oddData["questions"] = json::array({odd});
  const std::vector<Case> cases{
      {"no list", json{{"instanceId", "i"}}, 0, 0},
      {"null list", json{{"questions", nullptr}}, 0, 0},
      {"odd selected and score", oddData, 1, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serveQuestions(c.data);
    const size_t before = requestsTo(kQuestions);
    signIn({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
    auto page = open(2, std::nullopt);
    awaitRequests(kQuestions, before + 1);
    EXPECT_EQ(page->mainTableView.lock()->numberOfSections(), c.sections);
    EXPECT_EQ(page->score(), c.score);
    navs[0]->popToRoot(false);
    settle();
  }
}

// --- result and statement views

TEST_F(RiskEvaluationTest, ResultViewDecisions) {
  // Writes each call down as text, so that one comparison covers which methods ran, in which order
  // and with which type.
  struct Delegate : ZQRRiskResultViewDelegate {
    std::vector<std::string> calls;
    void confirmInvest(ZQRRiskResultView&, int64_t type) override { calls.push_back("invest " + std::to_string(type)); }
    void reAskRiskBtnClick() override { calls.push_back("retest"); }
    void giveUpRisk() override { calls.push_back("give up"); }
    void ignoreRisk() override { calls.push_back("continue"); }
  };
  struct Case {
    const char* name;
    int from;
    std::optional<int64_t> flag;
    std::optional<int64_t> level;
    int64_t type;
    std::string title;
    int64_t tag;
    bool retest;
    bool warning;
    std::string call;
  };
  // In a purchase below the product's level, flag 1 offers giving up and a re-test, while flag 2
  // lets the user continue; both show the warning. Type 3 at level 3 continues without one.
  // Outside a purchase flag and level have no effect: type 2 under level 5 still gets the invest
  // button and no warning.
  const std::vector<Case> cases{
      {"outside a purchase", 2, 1, 5, 2, "立即投资", ZQRRiskResultView::kInvestTag, true, false, "invest 2"},
      {"flag 1 below", 1, 1, 3, 2, "放弃购买", ZQRRiskResultView::kGiveUpTag, true, true, "give up"},
      {"flag 2 below", 1, 2, 3, 2, "继续购买", ZQRRiskResultView::kContinueTag, false, true, "continue"},
      {"equal", 1, 1, 3, 3, "继续购买", ZQRRiskResultView::kContinueTag, false, false, "continue"},
      {"link, nothing set", 0, std::nullopt, std::nullopt, 1, "继续购买", ZQRRiskResultView::kContinueTag, false,
       false, "continue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = ZQRRiskResultView::loadFromLayout();
    ASSERT_TRUE(view);
    auto delegate = std::make_shared<Delegate>();
    view->delegate = delegate;
    view->from = c.from;
    view->riskFlag = c.flag;
    view->productRiskLevel = c.level;
    // Picks the button's title and tag and what is hidden from the fields above, so these have to
    // be set first.
    view->showRiskresultWithRiskResult(c.type);
    auto next = view->nextButton.lock();
    EXPECT_EQ(next->titleForState(0), c.title);
    EXPECT_EQ(next->tag, c.tag);
    EXPECT_EQ(!view->reRiskButton.lock()->hidden, c.retest);
    EXPECT_EQ(!view->showWaringLable.lock()->hidden, c.warning);
    next->sendActions(uikit::TouchUpInside);
    // Sent straight to the button, so "retest" is recorded even in the cases where the button is
    // hidden.
    view->reRiskButton.lock()->sendActions(uikit::TouchUpInside);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{c.call, "retest"}));
  }
}

TEST_F(RiskEvaluationTest, ResultViewTypeTextsAndPictures) {
  // Types outside 1 to 5, here 0, 9 and -2, fall back to the picture and text of type 1.
  const std::vector<std::tuple<int64_t, std::string, std::string>> cases{
      {0, "risk_result_1", "risk_complete_type_conservative"},
      {1, "risk_result_1", "risk_complete_type_conservative"},
      {3, "risk_result_3", "risk_complete_type_steady"},
      {5, "risk_result_5", "risk_complete_type_active"},
      {9, "risk_result_1", "risk_complete_type_conservative"},
      {-2, "risk_result_1", "risk_complete_type_conservative"},
  };
  for (const auto& [type, image, key] : cases) {
    EXPECT_EQ(ZQRRiskResultView::imageNameForType(type), image) << type;
    EXPECT_EQ(ZQRRiskResultView::textKeyForType(type), key) << type;
  }
  auto view = ZQRRiskResultView::loadFromLayout();
  view->showRiskresultWithRiskResult(7);
  EXPECT_EQ(view->stateLable.lock()->text(), platform::Bundle::main().localizedString("risk_complete_type_conservative"));
  // Guards against the raw key being shown in place of a translated text.
  EXPECT_NE(view->stateLable.lock()->text(), "risk_complete_type_conservative");
  EXPECT_TRUE(view->iconImageView.lock()->image());
}

// Shows the same statement view twice: the first time it is closed without confirming, the second
// time with its button. That also proves that it can be shown again after it was closed.
TEST_F(RiskEvaluationTest, StatementClosesBesideAndConfirmsOnItsButton) {
  int confirmed = 0;
  // object is used for the view hierarchy and the taps, statement for the call that shows it.
  auto [object, statement] = makeGatePage<RiskStatementView, uikit::View>(RiskStatementView::kClassName);
  ASSERT_TRUE(statement);
  statement->showUp([&] { ++confirmed; });
  EXPECT_EQ(statistics("IdRiskDeclareShow"), 1u);
  ASSERT_EQ(object->superview(), window);
  // A tap beside the panel closes it without going on.
  ASSERT_TRUE(ScreenDriver::tapView(object).ok);
  EXPECT_FALSE(object->superview());
  EXPECT_EQ(confirmed, 0);

  auto view = std::dynamic_pointer_cast<ZQRRiskCustomerStatementView>(object);
  // Adds 100 if the view is still in the window when the callback runs and 1 if it is gone. The
  // final 1 therefore proves that the view is removed first and that the callback runs once.
  view->showUp([&] { confirmed += object->superview() ? 100 : 1; });
  ASSERT_TRUE(ScreenDriver::tapView(view->confirmButton.lock()).ok);
  EXPECT_FALSE(object->superview());
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(statistics("IdRiskDeclareClick"), 1u);
}

}  // namespace
}  // namespace qf::session::test

namespace qf::session::test {
namespace {

TEST_F(RiskEvaluationTest, AReplyForAPageThatWentDoesNothing) {
  signIn({{"userProperties", userFlags({1, 2, 6})}, {"riskLevel", 0}});
  // Has to come before open(), so that the request for the questions is caught and left without an
  // answer.
  backend().hold();
  std::weak_ptr<ZQRRiskEvaluationViewController> weak;
  {
    // The block ends the test's own reference and the pop ends that of the navigation stack. If
    // the weak pointer still gave a page afterwards, something else, such as the pending request,
    // would be keeping it alive.
    auto page = open(2, std::nullopt);
    weak = page;
    ASSERT_TRUE(backend().waitForHeldRequest());
    navs[0]->popToRoot(false);
  }
  settle();
  EXPECT_FALSE(weak.lock());
  // The reply now arrives for a page that no longer exists. The extra second gives a stray
  // callback time to run before the list is checked.
  backend().release();
  awaitRequests(kQuestions, 1);
  advance(1);
  EXPECT_TRUE(riskCalls.empty());
}

}  // namespace
}  // namespace qf::session::test
