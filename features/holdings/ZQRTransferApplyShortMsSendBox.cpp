/*
 * Lays out a box that asks for a text message code and hands the typed code to its owner. initBox
 * must run first, since the other methods use the views it makes without checking them. show and
 * showWithCount open the box, focus the field and start the countdown inside it. Both buttons end
 * in btnClick, which tells them apart by tag and either closes the box or passes the code on.
 */
#include "features/holdings/ZQRTransferApplyShortMsSendBox.h"

#include "features/holdings/ZQRTransferShortMsSendView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "session/ZQRSingleFiled.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {
constexpr double kImageSide = 19;
constexpr double kImageTop = 21;
constexpr double kCloseSide = 14;
constexpr double kInfoHeight = 12;
constexpr double kFieldHeight = 33;
constexpr double kButtonHeight = 40;
constexpr double kCountdownWidth = 60;
}  // namespace

void ZQRTransferApplyShortMsSendBox::initBox(std::function<void(int)> action) {
  InfoBox::initBox(std::move(action));
  tapDisable = true;
  const double width = selfWidth(), height = selfHeight();
  // The buttons are held by the box, so their shared action refers back to it weakly to avoid a
  // cycle.
  std::weak_ptr<ZQRTransferApplyShortMsSendBox> weak =
      std::static_pointer_cast<ZQRTransferApplyShortMsSendBox>(sharedView());
  auto onTap = [weak](uikit::Control& c) {
    if (auto self = weak.lock()) self->btnClick(static_cast<const uikit::Button&>(c));
  };

  imagePlace = std::make_shared<uikit::View>(Rect{kMargin, kImageTop, kImageSide, kImageSide});
  addSubview(imagePlace);

  const double closeX = width - kMargin - kCloseSide;
  // The close button is centred on the title's line: 21 + (19 - 14) / 2 = 23.5.
  closeButton = std::make_shared<uikit::Button>(
      Rect{closeX, kImageTop + (kImageSide - kCloseSide) / 2, kCloseSide, kCloseSide});
  closeButton->setImage(uikit::Image::named("helpClose"));
  closeButton->tag = kCloseTag;
  closeButton->addAction(onTap, uikit::TouchUpInside);
  addSubview(closeButton);

  const double titleX = kMargin + kImageSide;
  titleLabel = std::make_shared<uikit::Label>(Rect{titleX, kImageTop, closeX - titleX, kImageSide});
  titleLabel->setText("请输入验证码");
  titleLabel->font = uikit::Font::system(16);
  titleLabel->textColor = Color::rgb(33, 33, 33);
  titleLabel->textAlignment = uikit::TextAlignment::Center;
  addSubview(titleLabel);

  // The rows follow from one another: the info text starts at 21 + 19 + 19 = 59 and ends at 71,
  // and the field runs from 86.5 to 119.5. Changing one height moves what is below it.
  const double infoY = kImageTop + kImageSide + 19;
  infoLabel = std::make_shared<uikit::Label>(Rect{kMargin, infoY, width - 2 * kMargin, kInfoHeight});
  infoLabel->font = uikit::Font::system(12);
  infoLabel->textColor = Color::rgb(189, 189, 189);
  addSubview(infoLabel);

  filed = session::ZQRSingleFiled::initWithFrame(
      {kMargin, infoY + kInfoHeight + 15.5, width - 2 * kMargin, kFieldHeight});
  filed->font = uikit::Font::system(14);
  filed->placeholder = "输入短信验证码";
  filed->keyboardType = uikit::KeyboardType::NumberPad;
  // The countdown sits in the field as its right view, as high as the field, and stays visible
  // while the user types.
  msSendView = ZQRTransferShortMsSendView::initWithFrame({0, 0, kCountdownWidth, kFieldHeight});
  filed->setRightView(msSendView);
  filed->setRightViewMode(uikit::TextField::ViewMode::Always);
  addSubview(filed);

  auto line = std::make_shared<uikit::View>(Rect{0, height - kButtonHeight, width, 0.5});
  line->backgroundColor = Color::rgb(200, 199, 204);
  addSubview(line);

  confirmButton = std::make_shared<uikit::Button>(Rect{0, height - kButtonHeight, width, kButtonHeight});
  confirmButton->setTitle("确定");
  confirmButton->titleLabel()->font = uikit::Font::system(18);
  confirmButton->setTitleColor(Color::rgb(37, 145, 255));
  confirmButton->tag = kConfirmTag;
  confirmButton->addAction(onTap, uikit::TouchUpInside);
  addSubview(confirmButton);
}

double ZQRTransferApplyShortMsSendBox::offHeight() const {
  const double height = uikit::Screen::height();
  // A fifth of the screen height, less 50 on screens up to 480 high: 667 gives 133.4, and 480
  // gives 96 - 50 = 46.
  return height / 5 - (height <= 480 ? 50 : 0);
}

void ZQRTransferApplyShortMsSendBox::setPhoneNumber(const std::string& phone) {
  phoneNumber_ = phone;
  infoLabel->setText("验证码已发送到：" + phone);
}

// Starts from the full resend time; showWithCount is for a caller that has its own number of
// seconds.
void ZQRTransferApplyShortMsSendBox::show() { showWithCount(ZQRTransferShortMsSendView::kResendSeconds); }

void ZQRTransferApplyShortMsSendBox::showWithCount(int64_t seconds) {
  InfoBox::show();
  filed->becomeFirstResponder();
  msSendView->startWithCountdown(seconds, nullptr);
}

void ZQRTransferApplyShortMsSendBox::hiden() {
  InfoBox::hiden();
  filed->resignFirstResponder();
}

void ZQRTransferApplyShortMsSendBox::btnClick(const uikit::Button& button) {
  // Holds the box until this method ends, as hiding it or running the owner's block may drop the
  // last other reference.
  auto keep = sharedView();
  if (button.tag != kConfirmTag) {
    hiden();
    return;
  }
  // An empty code is ignored and the box stays open for another try.
  if (filed->text().empty()) return;
  // The block is copied before the call, so it may replace or clear codeInfoBlock while it runs.
  // The code is handed over before the button is reported, so the owner already has it by then.
  if (auto block = codeInfoBlock) block(filed->text());
  // The reported index is one less than the tag, so a tag of 1 would report 0.
  report(static_cast<int>(button.tag - 1));
}

}  // namespace qf::holdings
