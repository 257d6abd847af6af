/*
 * Builds the assets header and switches its amounts between text and mask. `setModel` turns the
 * totals into three stored texts, and `reloadClose` writes either those or the mask into the
 * labels. The hide flag belongs to the session facade: a press on the eye sets it there, and the
 * listener added in `build` passes the facade's value to `reloadClose`. The content sits in
 * `bgView`, apart from the blue background, so it can fade alone.
 */
#include "features/mine/MineTopView.h"

#include "features/mine/ZQRMineModel.h"
#include "network/Functions.h"
#include "network/NSNumberCommon.h"
#include "network/NSStringCommon.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::mine {
namespace {

// Turns an optional fen amount into display text. A missing amount stays an empty optional up to
// `nullClearStrWithStr`, so it is not mistaken for an amount of 0.
std::string topAmountText(const std::optional<int64_t>& fen) {
  std::optional<std::string> decimal;
  if (fen) decimal = network::numberStringValue(*fen);
  return network::moneyFormatPointChange(network::Functions::nullClearStrWithStr(decimal));
}

}  // namespace

std::shared_ptr<MineTopView> MineTopView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<MineTopView>(frame);
  view->build();
  return view;
}

std::shared_ptr<uikit::Label> MineTopView::labelWithFrame(uikit::Rect frame, const std::string& title,
                                                          double fontSize) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(fontSize);
  label->textAlignment = uikit::TextAlignment::Center;
  label->textColor = uikit::Color::white();
  label->adjustsFontSizeToFitWidth = true;
  if (!title.empty()) label->setText(title);
  // Labels are added to `bgView`, so `build` has to create it before the first call.
  bgView->addSubview(label);
  return label;
}

void MineTopView::build() {
  const double w = bounds().width();
  backgroundColor = uikit::Color::rgb(17, 123, 206);
  bgView = std::make_shared<uikit::View>(bounds());
  bgView->backgroundColor = uikit::Color::clear();
  addSubview(bgView);

  auto title = labelWithFrame({w / 2 - 40, 34, 60, 16}, "总资产(元)", 12);
  const uikit::Rect t = title->frame();
  // The eye touches the title's right edge and shares its centre line: the title spans y 34 to 50,
  // centre 42, so the 50-point button runs from 17 to 67. The insets of 10 leave 30 by 30 for the
  // picture inside the larger touch area.
  eye = std::make_shared<uikit::Button>(uikit::Rect{t.maxX(), t.y() + t.height() / 2 - 25, 50, 50});
  eye->imageEdgeInsets = {10, 10, 10, 10};
  eye->setImage(uikit::Image::named("my_assets_display"));
  eye->setImage(uikit::Image::named("my_assets_close"), uikit::Selected);
  // The flag may already be set when the header is made, so the eye starts from the facade's
  // value.
  eye->setSelected(session::ZQRUserInfoCenter::share()->eyeClose);
  std::weak_ptr<MineTopView> weak = std::static_pointer_cast<MineTopView>(sharedView());
  eye->addAction(
      [weak](uikit::Control&) {
        if (auto top = weak.lock()) top->eyeClick();
      },
      uikit::TouchUpInside);
  bgView->addSubview(eye);

  totleProperty = labelWithFrame({0, t.maxY() + 8, w, 41}, "", 40);
  // The profit texts meet at the middle: this one ends 10 points left of it, the other starts 10
  // points right, with the divider between. Vertically, the title ends at 50, the total spans 58
  // to 99, and this row starts at 119.
  yesLab = labelWithFrame({0, totleProperty->frame().maxY() + 20, w / 2 - 10, 12.5}, "昨日收益00元", 12);
  yesLab->textAlignment = uikit::TextAlignment::Right;
  auto divider = std::make_shared<uikit::View>(uikit::Rect{w / 2 - 0.5, yesLab->frame().y(), 1, 12.5});
  divider->backgroundColor = uikit::Color::white();
  bgView->addSubview(divider);
  allLab = labelWithFrame({w / 2 + 10, yesLab->frame().y(), w / 2 - 10, 12.5}, "累计收益00元", 12);
  allLab->textAlignment = uikit::TextAlignment::Left;

  // The facade's listener also brings in changes of the flag made elsewhere, so the header does
  // not depend on its own button.
  session::ZQRUserInfoCenter::share()->addTarget(sharedView(), [weak](session::ZQRUserInfoCenter& center) {
    if (auto top = weak.lock()) top->reloadClose(center.eyeClose);
  });
}

void MineTopView::setModel(const ZQRMineModel* model) {
  // Null when there is no model or the model has no totals; the three texts then become empty.
  const MasterAccount* account = model && model->accountInfoModel ? &*model->accountInfoModel : nullptr;
  totalTxt = account ? topAmountText(account->assets) : "";
  yestodayProfitTxt = account ? topAmountText(account->proceeds) : "";
  allProfitTxt = account ? topAmountText(account->redemptionProceeds) : "";
  // The texts are stored even while hidden, so revealing them later needs no model.
  reloadClose(session::ZQRUserInfoCenter::share()->eyeClose);
}

void MineTopView::reloadClose(bool hidden) {
  if (hidden) {
    totleProperty->setText(kHidden);
    handleItemsTxt(kHidden, kHidden);
  } else {
    totleProperty->setText(totalTxt);
    handleItemsTxt(yestodayProfitTxt, allProfitTxt);
  }
  // Brings the eye in line with the value just shown, whoever called.
  eye->setSelected(hidden);
}

void MineTopView::handleItemsTxt(const std::string& yesterday, const std::string& all) {
  yesLab->setText("昨日收益 " + yesterday + "(元)");
  allLab->setText("累计收益 " + all + "(元)");
}

void MineTopView::eyeClick() {
  // The eye flips first and its new state is what the facade gets. The labels are not written
  // here; that is left to `reloadClose`.
  eye->setSelected(!eye->selected());
  session::ZQRUserInfoCenter::share()->setEyeClose(eye->selected());
}

// The eye lies in `bgView` too, so it fades with the labels.
void MineTopView::setAlpha(double alpha) { bgView->alpha = alpha; }

}  // namespace qf::mine
