#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include <nlohmann/json.hpp>

#include "features/home/client/ZQRRiskQuestionsModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/ui/TableView.h"
#include "session/GatePages.h"
#include "session/ZQRRiskResultView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/ZQRCheckboxView.h"
#include "ui/ZQRRadioboxView.h"

namespace qf::uikit {
class Button;
}

namespace qf::session {

// The risk questionnaire: one section per question, its options as rows;
// the chosen options' scores give a risk type (1 to 5), which is saved and
// shown on the result view, whose buttons say whether the action that led
// here goes on.
class ZQRRiskEvaluationViewController : public shell::ZQRBaseViewController,
                                        public RiskEvaluationPage,
                                        public uikit::TableView::DataSource,
                                        public uikit::TableView::Delegate,
                                        public ZQRRiskResultViewDelegate,
                                        public ui::ZQRRadioboxDelegate,
                                        public ui::ZQRCheckboxDelegate {
 public:
  static constexpr const char* kLayoutName = "ZQRRiskEvaluationViewController";
  static constexpr int64_t kResultViewTag = 10001;
  static constexpr int64_t kAnswerTagBase = 2001010000;
  static constexpr double kScrollDelay = 0.25;

  ZQRRiskEvaluationViewController() {
    // A page made by name was opened by a link unless the opener says otherwise.
    from = 0;
  }
  std::string className() const override { return "ZQRRiskEvaluationViewController"; }
  static void registerLayout();

  // Score to risk type: below 16 gives 1, to 35 gives 2, to 60 gives 3, to 80 gives 4, above gives 5.
  static int64_t riskTypeForScore(int64_t score);
  static int64_t answerTag(int section, int row) {
    return kAnswerTagBase + int64_t{section} * 1000000 + int64_t{row} * 10000;
  }
  // {"questionIndex", "questionAnswerIndex"} counted from 1, and the two sub
  // indexes (always 0); none for a tag that is no answer box's.
  static std::optional<nlohmann::json> getQuestionAllIndexs(int64_t tag);

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& tappedView) override;

  void reloadAsk();
  void queryRiskQuestions();
  bool isAllAnswered() const;
  int64_t score() const;
  void commitButtonClick();
  void postRiskResult();
  void addRiskresultView(bool animate, int64_t riskLevel);

  // --- table
  int numberOfSections(uikit::TableView&) override;
  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return 60; }
  double heightForFooter(uikit::TableView&, int) override { return 10; }
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::View> viewForFooter(uikit::TableView&, int section) override;
  void willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell, uikit::IndexPath indexPath) override;

  // --- answer boxes
  void selectedChanged(ui::ZQRRadioboxView& box, bool checked) override;
  void valueChanged(ui::ZQRCheckboxView& box, bool checked) override;

  // --- result view
  void confirmInvest(ZQRRiskResultView& view, int64_t riskResult) override;
  void reAskRiskBtnClick() override;
  void giveUpRisk() override;
  void ignoreRisk() override;

  std::shared_ptr<home::ZQRRiskQuestionsModel> riskQuestion;
  std::shared_ptr<network::ZQRNetworkTask> requestTask;
  std::shared_ptr<uikit::Button> commitButton;
  bool alreadyRiskTested = false;
  size_t currentSectionIndex = 0;
  std::weak_ptr<uikit::TableView> mainTableView;

 private:
  std::shared_ptr<ZQRRiskEvaluationViewController> self() {
    return std::static_pointer_cast<ZQRRiskEvaluationViewController>(sharedController());
  }
  home::ZQRRiskQuestionModel* question(int section) const;
  // (section, option) of an answer box's tag, counted from 0; none for a tag of no option.
  std::optional<std::pair<int, int>> answerAt(int64_t tag) const;
  void configFooter();
  void installBack();
  // Reports to the opener, or, opened by a link, leaves the page.
  void finish(bool passed);
  void updateCommitButton();
};

}  // namespace qf::session
