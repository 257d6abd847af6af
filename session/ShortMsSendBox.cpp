/*
 * Builds and drives the popup that asks for an SMS code. initBox lays everything out once in a box
 * 260 wide; after that, typing in the field switches the confirm button on or off, and confirm
 * passes the text to infoBlock, starts the spinner and reports 1. The popup does not learn how the
 * request went, so its owner has to call closeCircle to remove the spinner and enable the button.
 */
#include "session/ShortMsSendBox.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "session/MesCodeBtn.h"
#include "session/ZQRSingleFiled.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "ui/Circle.h"

namespace qf::session {

using uikit::Color;
using uikit::Rect;

namespace {
void addLine(ui::InfoBox& box, double y) {
  auto line = std::make_shared<uikit::View>(Rect{0, y, 260, 0.7});
  line->backgroundColor = Color::rgb(200, 199, 204);
  box.addSubview(line);
}
}  // namespace

void ShortMsSendBox::initBox(std::function<void(int)> action) {
  InfoBox::initBox(std::move(action));
  tapDisable = true;
  // The callbacks below are kept by subviews of this box, so a strong pointer in them would form a
  // cycle and the box would not be freed.
  std::weak_ptr<ShortMsSendBox> weak = std::static_pointer_cast<ShortMsSendBox>(sharedView());

  auto title = std::make_shared<uikit::Label>(Rect{0, 0, 260, 50});
  title->setText("请输入验证码");
  title->textAlignment = uikit::TextAlignment::Center;
  title->font = uikit::Font::system(18);
  title->textColor = Color::rgb(83, 83, 83);
  addSubview(title);

  auto close = std::make_shared<uikit::Button>(Rect{214, 10, 30, 30});
  close->setImage(uikit::Image::named("popup_close_normal"));
  close->tag = kCloseTag;
  close->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->hiden();
      },
      uikit::TouchUpInside);
  addSubview(close);
  addLine(*this, 50);

  infoLabel = std::make_shared<uikit::Label>(Rect{16, 65, 228, 12.5});
  infoLabel->font = uikit::Font::system(12);
  infoLabel->textColor = Color::rgb(102, 102, 102);
  addSubview(infoLabel);

  filed = ZQRSingleFiled::initWithFrame({16, 87.5, 228, 40});
  filed->placeholder = "输入短信验证码";
  filed->keyboardType = uikit::KeyboardType::NumberPad;
  filed->txtOk = [weak](bool hasText) {
    if (auto self = weak.lock()) self->btn->setEnabled(hasText);
  };
  addSubview(filed);

  // Writes to infoLabel, so it has to come after the label is made.
  setPhoneNumber(ZQRUserInfoCenter::share()->userModel->phoneNumber());

  sendBtn = MesCodeBtn::initWithXY(134, 87.5);
  addSubview(sendBtn);
  addLine(*this, 150);

  btn = std::make_shared<uikit::Button>(Rect{0, 150, 260, 50});
  btn->setTitle("确定");
  btn->titleLabel()->font = uikit::Font::system(18);
  btn->setTitleColor(Color::rgb(37, 145, 255));
  btn->setTitleColor(Color::rgb(189, 189, 189), uikit::Disabled);
  btn->setEnabled(false);
  btn->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->confirm();
      },
      uikit::TouchUpInside);
  addSubview(btn);
}

// A fifth of the screen height, less 50 on screens up to 480 high: 480 gives 96 - 50 = 46, 600
// gives 120.
double ShortMsSendBox::offHeight() const {
  const double height = uikit::Screen::height();
  return height / 5 - (height <= 480 ? 50 : 0);
}

void ShortMsSendBox::show() {
  InfoBox::show();
  filed->becomeFirstResponder();
}

void ShortMsSendBox::hiden() {
  InfoBox::hiden();
  filed->resignFirstResponder();
}

// Lengths are counted in UTF-16 units, not UTF-8 bytes. The stars are four however many characters
// they replace: "12345678901" becomes "123****901".
std::optional<std::string> ShortMsSendBox::markPhone(const std::string& phone) {
  const std::u16string wide = uikit::utf16::toUtf16(phone);
  if (wide.size() <= 4) return std::nullopt;
  const size_t edge = std::min<size_t>(3, wide.size());
  return uikit::utf16::toUtf8(wide.substr(0, edge)) + "****" + uikit::utf16::toUtf8(wide.substr(wide.size() - edge));
}

// A number too short to mask is still stored, but the label keeps the text it had.
void ShortMsSendBox::setPhoneNumber(const std::string& phone) {
  phoneNumber_ = phone;
  if (auto masked = markPhone(phone)) infoLabel->setText("验证码已发送到:" + *masked);
}

// On the 260 by 50 button the spinner sits at x = 130 - 45 = 85 and y = (50 - 20) / 2 = 15.
void ShortMsSendBox::openCircle() {
  auto circle = std::make_shared<ui::Circle>(Rect{btn->frame().width() / 2 - 45, (btn->frame().height() - 20) / 2, 20, 20});
  circle->color = Color::rgb(189, 189, 189);
  circle->lineWidth = 1;
  circle->tag = kCircleTag;
  btn->addSubview(circle);
  circle->rotation();
  btn->setEnabled(false);
}

void ShortMsSendBox::closeCircle() {
  // Loops so that several spinners go too, if openCircle ran more than once. The break covers a
  // search that returns the button itself, which must stay in the box.
  while (auto circle = btn->viewWithTag(kCircleTag)) {
    if (circle == btn) break;
    circle->removeFromSuperview();
  }
  btn->setEnabled(true);
}

void ShortMsSendBox::confirm() {
  // infoBlock may release the last outside reference to the popup; this one keeps it alive until
  // report returns. The block runs from a copy, so it may also replace infoBlock meanwhile.
  auto keep = sharedView();
  if (auto block = infoBlock) block(filed->text());
  openCircle();
  report(1);
}

}  // namespace qf::session
