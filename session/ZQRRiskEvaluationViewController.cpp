/*
 * Runs the questionnaire from loading the questions to reporting the outcome. viewDidLoad shows
 * either the stored result or, through reloadAsk, the questions. The chosen options live in
 * riskQuestion, not in the cells: each answer box carries a tag that leads back to its option, the
 * handlers change that option, and the table is rebuilt from it. Submitting turns the score into a
 * risk type, posts it and, once saved, lays the result view over the table; that view's callbacks
 * end in finish or start again with reloadAsk.
 */
#include "session/ZQRRiskEvaluationViewController.h"

#include <algorithm>
#include <cmath>

#include "features/home/client/ZQRFinderNetworkClient.h"
#include "model/ZQRModelMap.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewAnimation.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRDottedLine.h"

namespace qf::session {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

const Color kCommitIdle = Color::rgb(163, 176, 186);
const Color kCommitReady = Color::rgb(37, 145, 255);
constexpr double kLineSpacing = 5;
constexpr const char* kCellId = "cell";

// The page's layout: one table over the whole page.
uikit::LayoutLoad buildEvaluationLayout(const std::shared_ptr<uikit::Responder>& owner) {
  auto table = std::make_shared<uikit::TableView>(uikit::Screen::bounds(), uikit::TableView::Style::Plain);
  table->separatorNone = true;
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(table);
  load.connect("mainTableView", table);
  if (auto page = std::dynamic_pointer_cast<ZQRRiskEvaluationViewController>(owner)) page->mainTableView = table;
  return load;
}


std::string localized(const char* key) { return platform::Bundle::main().localizedString(key); }

// Gives a reference into the shared user center, which must already hold a user model. Callers
// read it at once rather than keep it.
const ZQRUserInfoModel& evaluatedUser() { return *ZQRUserInfoCenter::share()->userModel; }

}  // namespace

void ZQRRiskEvaluationViewController::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, buildEvaluationLayout);
}

// Only the first bound is exclusive: 15 gives 1 and 16 gives 2, while 35 still gives 2 and 36
// gives 3. A score of 0, with nothing chosen, gives 1.
int64_t ZQRRiskEvaluationViewController::riskTypeForScore(int64_t score) {
  if (score < 16) return 1;
  if (score <= 35) return 2;
  if (score <= 60) return 3;
  if (score <= 80) return 4;
  return 5;
}

// Reverses answerTag. Section 2, row 3 has the tag 2001010000 + 2000000 + 30000 = 2003040000; here
// the rest is 3040000, so the question is 3 and the answer 4, both counted from 1. The answer has
// two decimal digits, so the scheme holds for rows 0 to 98; row 99 would carry into the question
// digits.
std::optional<nlohmann::json> ZQRRiskEvaluationViewController::getQuestionAllIndexs(int64_t tag) {
  const int64_t rest = tag - 2000000000;
  if (rest < 1000000 || rest % 10000 != 0) return std::nullopt;
  const int64_t question = rest / 1000000;
  const int64_t answer = (rest % 1000000) / 10000;
  // An answer of 0 can pass the checks above, as with the tag 2001000000, but answerTag starts
  // rows at 1.
  if (answer < 1) return std::nullopt;
  return nlohmann::json{{"questionIndex", question},
                        {"questionAnswerIndex", answer},
                        {"subQuestionIndex", 0},
                        {"subQuestionAnswerIndex", 0}};
}

void ZQRRiskEvaluationViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The page holds the table only weakly, so `load` must stay in scope as its owner until
  // addSubview takes over.
  auto load = uikit::LayoutResources::load(kLayoutName, sharedController());
  if (auto table = mainTableView.lock()) {
    table->setFrame(view()->bounds());
    view()->addSubview(table);
  }
  configNavTitle(localized("risk_evaluation_title"));
  const auto& model = evaluatedUser();
  // A missing or invalid test leads to the questions. So does a stored level below the product's,
  // but only when `from` is 1: with level 2 and product level 3 the questions come up, while any
  // other `from` shows the stored result.
  if (model.isRiskTestInvalid() || !model.isRiskTested()) return reloadAsk();
  if (from == 1 && productRiskLevel && model.riskLevel < *productRiskLevel) return reloadAsk();
  addRiskresultView(false, model.riskLevel);
}

// The view is sized below the navigation bar only once it is in the stack;
// a table kept at the first size would reach past the screen's bottom and
// put the submit button in its footer out of a finger's reach.
void ZQRRiskEvaluationViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  auto table = mainTableView.lock();
  // Layout can run many times; comparing first avoids setting an unchanged frame again.
  if (table && table->frame() != view()->bounds()) table->setFrame(view()->bounds());
}

void ZQRRiskEvaluationViewController::installBack() {
  configBackButtonWithBlock([](uikit::ViewController& page) {
    auto& self = static_cast<ZQRRiskEvaluationViewController&>(page);
    // The flag is read at the tap, not when the block is installed, so a result saved in between
    // is reported as true.
    self.finish(self.alreadyRiskTested);
  });
}

void ZQRRiskEvaluationViewController::finish(bool passed) {
  // With a riskBlock set, leaving the page is entirely the opener's job, and nothing below runs.
  // Without one, `passed` has no effect.
  if (riskBlock) return riskBlock(passed);
  // Popping or dismissing can drop the last outside reference to this page while its own method is
  // still running.
  auto keep = sharedController();
  auto nav = navigationController();
  if (!nav) return;
  // A page above another is popped; one that is the root of a presented stack has nothing to pop
  // to, so the stack is dismissed instead. A root that was not presented stays where it is.
  if (nav->viewControllers().size() > 1) {
    nav->pop(true);
  } else if (nav->presentingViewController()) {
    nav->dismiss(true, nullptr);
  }
}

// Sets up the questionnaire both on first load and after a result. In the second case it also has
// to undo addRiskresultView: it restores the title and the back button and clears
// alreadyRiskTested, so that going back midway reports false.
void ZQRRiskEvaluationViewController::reloadAsk() {
  configNavTitle(localized("risk_evaluation_title"));
  alreadyRiskTested = false;
  installBack();
  auto table = mainTableView.lock();
  if (!table) return;
  configFooter();
  table->backgroundColor = Color::rgb(243, 244, 248);
  table->registerCell(kCellId, [] {
    auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, kCellId);
    cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
    cell->backgroundColor = Color::white();
    return cell;
  });
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  // On a first load riskQuestion is still null and the table has no sections. After a result, the
  // earlier questions and choices stay until the new reply replaces them.
  table->reloadData();
  queryRiskQuestions();
}

// Makes a new submit button each time, disabled and grey, so a repeated test starts without the
// earlier ready state. The table must exist; reloadAsk checks that before calling.
void ZQRRiskEvaluationViewController::configFooter() {
  auto table = mainTableView.lock();
  const double width = table->bounds().size.width;
  auto footer = std::make_shared<uikit::View>(Rect{0, 0, width, 92});
  footer->backgroundColor = Color::clear();
  commitButton = std::make_shared<uikit::Button>(Rect{36, 30, width - 72, 42});
  commitButton->layer()->cornerRadius = 4;
  commitButton->backgroundColor = kCommitIdle;
  commitButton->setEnabled(false);
  commitButton->setTitle(localized("commit_text"));
  commitButton->setTitleColor(Color::white());
  // The page owns the button, so a strong capture in its action would keep both alive.
  std::weak_ptr<ZQRRiskEvaluationViewController> weak = self();
  commitButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->commitButtonClick();
      },
      uikit::TouchUpInside);
  footer->addSubview(commitButton);
  table->setTableFooterView(footer);
}

void ZQRRiskEvaluationViewController::queryRiskQuestions() {
  // requestTask is shared with postRiskResult, so loading is skipped while either request is still
  // running.
  if (requestTask && !requestTask->finished()) return;
  removeRecordOrNetWorkView();
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  std::weak_ptr<ZQRRiskEvaluationViewController> weak = self();
  requestTask = home::ZQRFinderNetworkClient::fetchRiskQuestions(
      presenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        // A failed load leaves riskQuestion as it was; telling the user is left to the presenter.
        // The page may also be gone by the time the reply comes.
        if (!page || !success) return;
        auto model = std::dynamic_pointer_cast<home::ZQRRiskQuestionsModel>(object);
        if (!model) return;
        page->riskQuestion = model;
        if (auto table = page->mainTableView.lock()) table->reloadData();
      });
}

void ZQRRiskEvaluationViewController::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) {
  queryRiskQuestions();
}

// The range check that the table and answer methods rely on: null means no questions yet or a
// section out of range. The pointer reaches into riskQuestion, so it must not be kept past a new
// reply. Changes made through it are how choices are stored.
home::ZQRRiskQuestionModel* ZQRRiskEvaluationViewController::question(int section) const {
  if (!riskQuestion || !riskQuestion->questions || section < 0) return nullptr;
  auto& questions = *riskQuestion->questions;
  return static_cast<size_t>(section) < questions.size() ? &questions[section] : nullptr;
}

int ZQRRiskEvaluationViewController::numberOfSections(uikit::TableView&) {
  return riskQuestion ? static_cast<int>(riskQuestion->questionCount()) : 0;
}

int ZQRRiskEvaluationViewController::numberOfRows(uikit::TableView&, int section) {
  auto* q = question(section);
  return q ? static_cast<int>(q->optionCount()) : 0;
}

// Returns a blank reusable cell; willDisplayCell fills it. The identifier must have been
// registered, which reloadAsk does before setting the data source.
std::shared_ptr<uikit::TableViewCell> ZQRRiskEvaluationViewController::cellForRow(uikit::TableView& table,
                                                                                  uikit::IndexPath) {
  return table.dequeueReusableCell(kCellId);
}

double ZQRRiskEvaluationViewController::heightForRow(uikit::TableView& table, uikit::IndexPath indexPath) {
  auto* q = question(indexPath.section);
  if (!q) return 30;
  if (q->type() == home::ZQRRiskQuestionModel::kTypeNoControls) return 60;
  const auto& text = (*q->options)[indexPath.row].name;
  if (text.empty()) return 30;
  const Font font = Font::system(12);
  const double width = table.bounds().size.width - 47;
  // The line count is estimated by dividing the wrapped height by the height of one line, and each
  // line after the first adds kLineSpacing. If a line is 14 high and the text measures 42, that is
  // 3 lines and a row of 30 + 42 + 2 * 5 = 82. The guards avoid dividing by zero and a count below
  // 1.
  const double height = uikit::TextMetrics::measure(text, font, width).height;
  const double line = uikit::TextMetrics::measure("A", font).height;
  const double lines = line > 0 ? std::max(1.0, std::round(height / line)) : 1;
  return 30 + height + (lines - 1) * kLineSpacing;
}

// The view is 60 high to match heightForHeader, with the rule on its last half point. riskQuestion
// is read directly for the badge, which holds because there are no sections without it; section 0
// of 10 shows "1/10".
std::shared_ptr<uikit::View> ZQRRiskEvaluationViewController::viewForHeader(uikit::TableView& table, int section) {
  auto* q = question(section);
  const double width = table.bounds().size.width;
  auto header = std::make_shared<uikit::View>(Rect{0, 0, width, 60});
  header->backgroundColor = Color::white();
  auto badge = std::make_shared<uikit::Label>(Rect{16, 15, 30, 30});
  badge->backgroundColor = Color::rgb(17, 205, 110);
  badge->layer()->cornerRadius = 15;
  badge->setClipsToBounds(true);
  badge->textColor = Color::white();
  badge->font = Font::system(10);
  badge->textAlignment = uikit::TextAlignment::Center;
  badge->setText(std::to_string(section + 1) + "/" + std::to_string(riskQuestion->questionCount()));
  auto name = std::make_shared<uikit::Label>(Rect{61, 0, width - 61 - 16, 60});
  name->textColor = Color::rgb(74, 74, 74);
  name->font = Font::system(14);
  name->numberOfLines = 0;
  name->setText(q ? q->name : "");
  auto line = std::make_shared<uikit::View>(Rect{16, 59.5, width - 32, 0.5});
  line->backgroundColor = Color::rgb(200, 199, 204);
  header->addSubview(badge);
  header->addSubview(name);
  header->addSubview(line);
  return header;
}

std::shared_ptr<uikit::View> ZQRRiskEvaluationViewController::viewForFooter(uikit::TableView& table, int) {
  auto footer = std::make_shared<uikit::View>(Rect{0, 0, table.bounds().size.width, 10});
  footer->backgroundColor = Color::clear();
  return footer;
}

void ZQRRiskEvaluationViewController::willDisplayCell(uikit::TableView& table, uikit::TableViewCell& cell,
                                                      uikit::IndexPath indexPath) {
  const auto& content = cell.contentView();
  // Cells are reused, so boxes of another row may still be inside. The loop walks a copy because
  // each removal changes the cell's own list.
  auto old = content->subviews();
  for (const auto& sub : old) sub->removeFromSuperview();
  auto* q = question(indexPath.section);
  if (!q || !q->options || indexPath.row >= static_cast<int>(q->options->size())) return;
  const auto& option = (*q->options)[indexPath.row];
  const double width = table.bounds().size.width;
  // Taken from heightForRow so that the box and the dotted line fit the row the table has laid
  // out.
  const double height = heightForRow(table, indexPath);
  const Rect frame{16, 0, width - 16, height};
  if (q->type() != home::ZQRRiskQuestionModel::kTypeNoControls) {
    std::shared_ptr<uikit::View> box;
    if (q->type() == home::ZQRRiskQuestionModel::kTypeMultiple) {
      auto check = ui::ZQRCheckboxView::init(frame, option.name, uikit::Image::named("unchecked"),
                                             uikit::Image::named("checked"), Color::rgb(51, 51, 51),
                                             Font::system(12), option.isSelected());
      check->delegate = std::static_pointer_cast<ui::ZQRCheckboxDelegate>(self());
      box = check;
    } else {
      auto radio = ui::ZQRRadioboxView::init(frame, option.name, uikit::Image::named("unchecked"),
                                             uikit::Image::named("checked"), Color::rgb(51, 51, 51),
                                             Font::system(12), option.isSelected());
      radio->delegate = std::static_pointer_cast<ui::ZQRRadioboxDelegate>(self());
      box = radio;
    }
    // The tag is the only link from a box back to its option; answerAt decodes it when the box
    // reports a tap.
    box->tag = answerTag(indexPath.section, indexPath.row);
    content->addSubview(box);
  }
  // Lines separate options only: with 4 options, rows 0 to 2 get one and row 3 does not.
  if (indexPath.row + 1 < static_cast<int>(q->options->size())) {
    content->addSubview(
        std::make_shared<ui::ZQRDottedLine>(Rect{16, height - 0.5, width - 32, 0.5}, Color::rgb(204, 204, 204)));
  }
}

// Turns the tag's counts from 1 into indexes from 0 and checks them against the questions now
// loaded, so a tag from an earlier, longer list gives none instead of an index out of range.
std::optional<std::pair<int, int>> ZQRRiskEvaluationViewController::answerAt(int64_t tag) const {
  auto indexes = getQuestionAllIndexs(tag);
  if (!indexes) return std::nullopt;
  const int section = (*indexes)["questionIndex"].get<int>() - 1;
  const int chosen = (*indexes)["questionAnswerIndex"].get<int>() - 1;
  auto* q = question(section);
  if (!q || !q->options || chosen >= static_cast<int>(q->options->size())) return std::nullopt;
  return std::pair{section, chosen};
}

// Marks the tapped option and clears the others of its question, so exactly one stays chosen;
// tapping the chosen one again keeps it. The reported bool is not used.
void ZQRRiskEvaluationViewController::selectedChanged(ui::ZQRRadioboxView& box, bool) {
  auto answer = answerAt(box.tag);
  if (!answer) return;
  const auto [section, chosen] = *answer;
  auto* q = question(section);
  for (size_t i = 0; i < q->options->size(); ++i) (*q->options)[i].setSelected(static_cast<int>(i) == chosen);
  currentSectionIndex = static_cast<size_t>(section);
  // Rebuilding the cells removes the old boxes, possibly freeing `box`, so its tag is read before
  // this and `box` is not touched afterwards.
  if (auto table = mainTableView.lock()) table->reloadData();
  std::weak_ptr<ZQRRiskEvaluationViewController> weak = self();
  platform::RunLoop::main().postAfter(kScrollDelay, [weak] {
    auto page = weak.lock();
    if (!page || !page->riskQuestion) return;
    // Read after the delay, so a second quick answer moves the target to the question after that
    // one.
    const size_t next = page->currentSectionIndex + 1;
    // Scrolls only if yet another question follows the next one: of 5 questions, answering section
    // 2 scrolls to section 3, while sections 3 and 4 stay put.
    if (page->currentSectionIndex + 2 >= page->riskQuestion->questionCount()) return;
    auto table = page->mainTableView.lock();
    if (!table) return;
    table->reloadData();
    if (auto header = table->headerView(static_cast<int>(next))) {
      table->setContentOffset({0, header->frame().origin.y}, true);
    }
  });
  updateCommitButton();
}

// Flips the option in the model and leaves the question's other options alone. There is no scroll
// to the next question here, since this one may take further choices.
void ZQRRiskEvaluationViewController::valueChanged(ui::ZQRCheckboxView& box, bool) {
  auto answer = answerAt(box.tag);
  if (!answer) return;
  const auto [section, chosen] = *answer;
  auto& option = (*question(section)->options)[chosen];
  option.setSelected(!option.isSelected());
  currentSectionIndex = static_cast<size_t>(section);
  if (auto table = mainTableView.lock()) table->reloadData();
  updateCommitButton();
}

// An empty list would count as answered, but updateCommitButton is reached only after an answer,
// which needs a question.
bool ZQRRiskEvaluationViewController::isAllAnswered() const {
  if (!riskQuestion || !riskQuestion->questions) return false;
  const auto& questions = *riskQuestion->questions;
  return std::count_if(questions.begin(), questions.end(), [](const auto& q) { return q.answered(); }) ==
         static_cast<std::ptrdiff_t>(questions.size());
}

void ZQRRiskEvaluationViewController::updateCommitButton() {
  if (!commitButton || !isAllAnswered()) return;
  commitButton->backgroundColor = kCommitReady;
  commitButton->setEnabled(true);
}

// Each chosen option counts, so a multiple-choice question adds several scores: options worth 3
// and 5 add 8.
int64_t ZQRRiskEvaluationViewController::score() const {
  int64_t sum = 0;
  if (!riskQuestion || !riskQuestion->questions) return sum;
  for (const auto& q : *riskQuestion->questions) {
    if (!q.options) continue;
    for (const auto& option : *q.options) {
      if (option.isSelected()) sum += option.scoreValue();
    }
  }
  return sum;
}

void ZQRRiskEvaluationViewController::commitButtonClick() {
  if (!commitButton) return;
  commitButton->backgroundColor = kCommitIdle;
  std::weak_ptr<ZQRRiskEvaluationViewController> weak = self();
  std::weak_ptr<uikit::Button> button = commitButton;
  // The colour fades from grey back to blue first, and the result is posted only when that ends.
  // If the page is gone by then, nothing is posted.
  uikit::ViewAnimation::animate(
      0.25,
      [button] {
        if (auto b = button.lock()) b->backgroundColor = kCommitReady;
      },
      [weak](bool) {
        if (auto page = weak.lock()) page->postRiskResult();
      });
}

void ZQRRiskEvaluationViewController::postRiskResult() {
  // The type is fixed here and captured below, so the result view shows what was sent even if a
  // choice changes during the request. A score of 40 sends 3.
  const int64_t type = riskQuestion && riskQuestion->questionCount() > 0 ? riskTypeForScore(score()) : 1;
  const int64_t flag = productRiskLevel ? 1 : 0;
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(view());
  std::weak_ptr<ZQRRiskEvaluationViewController> weak = self();
  requestTask = home::ZQRFinderNetworkClient::postRiskResult(
      network::sessionSource().ssoToken(), type, flag, presenter,
      [weak, type](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success) return;
        auto reply = std::dynamic_pointer_cast<home::ZQRRiskResultCommitModel>(object);
        // Success of the request alone is not enough: the reply must also say the result was saved
        // before the result view appears, the opener hears of the change and alreadyRiskTested is
        // set.
        if (reply && reply->saved()) {
          page->addRiskresultView(true, type);
          if (page->infoChangeBlock) page->infoChangeBlock(true);
          page->alreadyRiskTested = true;
        }
        shell::ZQRStatistic::zqr_evaluateWithName("IdRiskEvaluationFinishCount");
      });
}

void ZQRRiskEvaluationViewController::addRiskresultView(bool animate, int64_t riskLevel) {
  configNavTitle("风险测评结果");
  // An empty button takes the place of the back button, so the result view's own buttons decide
  // the outcome. reloadAsk puts the back button in again.
  navigationItem().setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(std::make_shared<uikit::Button>()));
  auto result = ZQRRiskResultView::loadFromLayout(sharedController());
  if (!result) return;
  // The delegate and the product data go in before showRiskresultWithRiskResult, so they are in
  // place when it runs. The tag lets reAskRiskBtnClick find the view again, as the page keeps no
  // pointer to it.
  result->delegate = std::static_pointer_cast<ZQRRiskResultViewDelegate>(self());
  result->riskFlag = riskFlag;
  result->from = from;
  result->productRiskLevel = productRiskLevel;
  result->tag = kResultViewTag;
  view()->addSubview(result);
  view()->bringSubviewToFront(result);
  result->showRiskresultWithRiskResult(riskLevel);
  const auto size = uikit::Screen::bounds().size;
  if (!animate) {
    result->setFrame(Rect{0, 0, size.width, size.height});
    return;
  }
  // Starts one full screen height down, just out of sight, and slides up to cover the page.
  result->setFrame(Rect{0, size.height, size.width, size.height});
  std::weak_ptr<ZQRRiskResultView> weakView = result;
  uikit::ViewAnimation::animate(0.25, [weakView, size] {
    if (auto v = weakView.lock()) v->setFrame(Rect{0, 0, size.width, size.height});
  });
}

void ZQRRiskEvaluationViewController::confirmInvest(ZQRRiskResultView&, int64_t) { finish(true); }

void ZQRRiskEvaluationViewController::giveUpRisk() { finish(false); }

void ZQRRiskEvaluationViewController::reAskRiskBtnClick() {
  // The questionnaire is set up while the result view still covers it. If the page opened with a
  // stored result, this is the table's first setup.
  reloadAsk();
  if (auto result = view()->viewWithTag(kResultViewTag)) result->removeFromSuperview();
}

// Going on needs the extra declaration only if the stored level is below the product's and
// riskFlag is 2: level 2 against product level 4 shows it, level 4 against 4 does not.
void ZQRRiskEvaluationViewController::ignoreRisk() {
  const bool below = productRiskLevel && evaluatedUser().riskLevel < *productRiskLevel;
  if (below && riskFlag && *riskFlag == 2) {
    auto [view, statement] = makeGatePage<RiskStatementView, uikit::View>(RiskStatementView::kClassName);
    if (statement) {
      std::weak_ptr<ZQRRiskEvaluationViewController> weak = self();
      // Only confirming the declaration calls finish. Closing it by a tap elsewhere leaves the
      // user on the result view.
      statement->showUp([weak] {
        if (auto page = weak.lock()) page->finish(true);
      });
      return;
    }
  }
  finish(true);
}

}  // namespace qf::session
