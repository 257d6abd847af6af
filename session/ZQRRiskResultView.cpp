/*
 * Builds the result view of a risk evaluation in code and lets its main button change meaning with
 * the outcome. The layout builder creates the controls, stores them in weak outlets and wires the
 * taps; showRiskresultWithRiskResult then sets the picture, the texts, what is visible and a tag
 * on the button. That tag links display and tap: nextBtnClcick reads it back to pick the delegate
 * call. Set from, riskFlag and productRiskLevel before showing a result, because the method reads
 * them once, as it runs.
 */
#include "session/ZQRRiskResultView.h"

#include "platform/runtime/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/ZQRButton.h"

namespace qf::session {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

// The view's arrangement: the picture and type name at the top, the warning
// above the decision button and the re-test link below it.
uikit::LayoutLoad buildResultView(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto view = std::make_shared<ZQRRiskResultView>(Rect{0, 0, w, uikit::Screen::height()});
  auto icon = std::make_shared<uikit::ImageView>(Rect{(w - 120) / 2, 60, 120, 120});
  auto state = std::make_shared<uikit::Label>(Rect{16, 196, w - 32, 24});
  state->font = Font::system(18);
  state->textColor = Color::rgb(51, 51, 51);
  state->textAlignment = uikit::TextAlignment::Center;
  auto warning = std::make_shared<uikit::Label>(Rect{16, 236, w - 32, 40});
  warning->font = Font::system(12);
  warning->textColor = Color::rgb(254, 78, 78);
  warning->textAlignment = uikit::TextAlignment::Center;
  warning->numberOfLines = 0;
  warning->setText("您的风险承受能力低于该产品的风险等级，请谨慎购买");
  auto next = std::make_shared<ui::ZQRButton>(Rect{36, 290, w - 72, 42});
  auto retest = std::make_shared<uikit::Button>(Rect{36, 344, w - 72, 30});
  retest->setTitle("重新测评");
  retest->setTitleColor(Color::rgb(37, 145, 255));
  // The outlets set below are weak, so the view has to hold the controls as subviews for them to
  // outlive this function's local pointers.
  for (const auto& sub : std::initializer_list<std::shared_ptr<uikit::View>>{icon, state, warning, next, retest}) {
    view->addSubview(sub);
  }
  view->iconImageView = icon;
  view->stateLable = state;
  view->showWaringLable = warning;
  view->nextButton = next;
  view->reRiskButton = retest;
  // The handlers are stored in buttons that the view holds, so a strong pointer here would form a
  // cycle and keep the view alive.
  std::weak_ptr<ZQRRiskResultView> weak = view;
  next->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->nextBtnClcick();
      },
      uikit::TouchUpInside);
  retest->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->reRiskButtonClick();
      },
      uikit::TouchUpInside);
  // Runs after the outlets are set, because it reaches the button through nextButton and would
  // otherwise skip its styling.
  view->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(view);
  return load;
}


int64_t knownType(int64_t type) { return type >= 1 && type <= 5 ? type : 1; }

}  // namespace

void ZQRRiskResultView::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, buildResultView);
}

std::shared_ptr<ZQRRiskResultView> ZQRRiskResultView::loadFromLayout(const std::shared_ptr<uikit::Responder>& owner) {
  return std::dynamic_pointer_cast<ZQRRiskResultView>(uikit::LayoutResources::load(kLayoutName, owner).first());
}

std::string ZQRRiskResultView::imageNameForType(int64_t type) {
  return "risk_result_" + std::to_string(knownType(type));
}

std::string ZQRRiskResultView::textKeyForType(int64_t type) {
  static const char* const keys[] = {"risk_complete_type_conservative", "risk_complete_type_relat_conservative",
                                     "risk_complete_type_steady", "risk_complete_type_relat_active",
                                     "risk_complete_type_active"};
  // knownType limits the index to 0 through 4: type 5 reads keys[4], while 0 or 9 becomes type 1
  // and reads keys[0].
  return keys[knownType(type) - 1];
}

void ZQRRiskResultView::awakeFromNib() {
  if (auto next = nextButton.lock()) next->buttonType_blue();
  backgroundColor = Color::rgb(243, 244, 248);
}

void ZQRRiskResultView::showRiskresultWithRiskResult(int64_t result) {
  // Kept as given, without the clamp used for picture and text, and later passed to confirmInvest
  // in that form.
  result_ = result;
  auto next = nextButton.lock();
  auto retest = reRiskButton.lock();
  auto warning = showWaringLable.lock();
  if (next) next->buttonType_blue();
  if (auto icon = iconImageView.lock()) icon->setImage(uikit::Image::named(imageNameForType(result)));
  if (auto state = stateLable.lock()) state->setText(platform::Bundle::main().localizedString(textKeyForType(result)));

  std::string title;
  int64_t tag = 0;
  bool retestShown = false;
  bool warningHidden = true;
  if (from == 2) {
    title = "立即投资";
    tag = kInvestTag;
    retestShown = true;
  } else {
    // A missing product level counts as 0, so a result of 0 or more then hides the warning. With
    // level 4 and result 2 the warning shows: riskFlag 1 offers giving up and a re-test, while
    // another flag, or none, still offers buying. A result equal to the level passes without a
    // warning.
    const int64_t level = productRiskLevel.value_or(0);
    warningHidden = result >= level;
    if (riskFlag && *riskFlag == 1 && result < level) {
      title = "放弃购买";
      tag = kGiveUpTag;
      retestShown = true;
    } else {
      title = "继续购买";
      tag = kContinueTag;
    }
  }
  if (next) {
    next->setTitle(title);
    next->tag = tag;
  }
  if (retest) retest->hidden = !retestShown;
  if (warning) warning->hidden = warningHidden;
}

// Without a delegate the tap does nothing. A tag other than give-up or continue, including the 0
// used when the button is gone, leads to confirmInvest.
void ZQRRiskResultView::nextBtnClcick() {
  auto target = delegate.lock();
  if (!target) return;
  auto next = nextButton.lock();
  const int64_t tag = next ? next->tag : 0;
  if (tag == kGiveUpTag) {
    target->giveUpRisk();
  } else if (tag == kContinueTag) {
    target->ignoreRisk();
  } else {
    target->confirmInvest(*this, result_);
  }
}

void ZQRRiskResultView::reRiskButtonClick() {
  if (auto target = delegate.lock()) target->reAskRiskBtnClick();
}

}  // namespace qf::session
