/*
 * Lays out a prompt box whose texts, buttons and size depend on the kind of missing step. initBox
 * creates the title, picture and main button; setTKind fills them and, for kind 3, lets
 * layoutRiskPrompt add a message and perhaps replace the main button with a bottom bar. Taps hide
 * the box first and then report the choice. Set the kind before show(), which uses it for the
 * position and the close mark.
 */
#include "session/ZQRUserCheckBox.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/AnimationLabel.h"
#include "ui/LongPressButton.h"

namespace qf::session {

namespace {

const uikit::Color kCheckBoxBlue = uikit::Color::rgb(37, 145, 255);
const uikit::Color kSeparator = uikit::Color::rgb(204, 204, 204);
constexpr double kBottomHeight = 45;

struct KindText {
  const char* title;
  const char* button;
  const char* image;
};

KindText textOfKind(int kind) {
  switch (kind) {
    case 0:
      return {"亲，您未完成实名认证", "点击进入实名认证", "id_s"};
    case 1:
      return {"亲，您还没有绑卡", "点击去绑卡", "c_s"};
    case 2:
      return {"亲，您还没有设置支付密码", "点击去设置支付密码", "cp_s"};
    // Kinds other than 0 to 2 get the risk texts, but only exactly 3 gets the risk layout.
    default:
      return {"亲，您还没有进行风险测评哦!", "立即测评", "risk"};
  }
}

}  // namespace

void ZQRUserCheckBox::initBox(std::function<void(int)> a) {
  InfoBox::initBox(std::move(a));
  layer()->cornerRadius = 10;
  const double width = selfWidth();

  titleLab_ = std::make_shared<ui::AnimationLabel>(uikit::Rect{0, 34, width, 16.5});
  titleLab_->font = uikit::Font::system(16);
  titleLab_->textAlignment = uikit::TextAlignment::Center;
  titleLab_->textColor = uikit::Color::rgb(51, 51, 51);
  addSubview(titleLab_);

  img_ = std::make_shared<uikit::ImageView>(uikit::Rect{(width - 120) / 2, 34 + 16.5 + 5, 120, 120});
  addSubview(img_);

  std::weak_ptr<ZQRUserCheckBox> weak = std::static_pointer_cast<ZQRUserCheckBox>(sharedView());
  // The locked pointer keeps the box alive through hiden() and the report that follows.
  btn_ = ui::LongPressButton::initWithOff(0, "点击进入", [weak](ui::LongPressButton&) {
    auto self = weak.lock();
    if (!self) return;
    self->hiden();
    self->report(1);
  });
  btn_->setFrame({16, selfHeight() - 30 - 44, width - 32, 44});
  addSubview(btn_);
}

double ZQRUserCheckBox::offHeight() const {
  // Short screens place the box higher, and the risk prompt higher still.
  if (uikit::Screen::height() <= 480) return tKind_ == 3 ? 30 : 60;
  return InfoBox::offHeight();
}

void ZQRUserCheckBox::setTKind(int kind) {
  tKind_ = kind;
  KindText text = textOfKind(kind);
  std::string title = text.title;
  if (kind == 3 && riskInfo) title = "风险提示";
  titleLab_->setText(title);
  btn_->setTitle(text.button);
  img_->setImage(uikit::Image::named(text.image));
  if (kind == 3) layoutRiskPrompt();
}

// Adds its views without removing earlier ones, so give a box kind 3 only once.
void ZQRUserCheckBox::layoutRiskPrompt() {
  const double width = selfWidth();
  // The longer message needs a taller box. The picture ends at 175.5, so the label runs from 185.5
  // to 269.5 and the bar starts at 305. selfHeight() still returns 300, which is why the code
  // below measures frame() instead.
  if (riskInfo) {
    auto f = frame();
    f.size.height = 350;
    setFrame(f);
  }
  const double height = frame().height();
  auto text = std::make_shared<uikit::Label>(
      uikit::Rect{16, img_->frame().maxY() + 10, width - 32, riskInfo ? 84.0 : 40.0});
  text->numberOfLines = 5;
  uikit::TextAttributes attributes;
  attributes.font = uikit::Font::system(14);
  attributes.color = uikit::Color::rgb(97, 97, 97);
  attributes.custom["lineSpacing"] = "5";
  text->font = uikit::Font::system(14);
  text->textColor = uikit::Color::rgb(97, 97, 97);
  text->setAttributedText(
      uikit::AttributedString(riskInfo.value_or("您尚未进行风险偏好测试，建议完成测试再购买理财产品!"), attributes));
  addSubview(text);

  // A riskInfo text leads to one button whatever the flag; without it, flag 1 gives one and flag 2
  // gives two. An empty flag compares unequal to both, so with no text the main button stays.
  bool twoButtons = !riskInfo && riskFlag == 2;
  bool oneButton = riskInfo || riskFlag == 1;
  if (!twoButtons && !oneButton) {
    btn_->setFrame({16, height - 30 - 44, width - 32, 44});
    return;
  }
  btn_->removeFromSuperview();
  auto line = std::make_shared<uikit::View>(uikit::Rect{0, height - kBottomHeight - 0.5, width, 0.5});
  line->backgroundColor = kSeparator;
  addSubview(line);
  if (oneButton) {
    std::string title = riskFlag == 1 ? (riskInfo ? "再次测评" : "立即测评") : "确定";
    addSubview(bottomButton(0, width, title, kCheckBoxBlue, kFirstButtonTag));
    return;
  }
  // For a width of 280 each button is 139.5 wide, the second starts at 140.5, and the gap of 1
  // holds the 0.5 wide divider at 139.75.
  double half = width / 2 - 0.5;
  addSubview(bottomButton(0, half, "跳过", uikit::Color::rgb(153, 153, 153), kFirstButtonTag));
  addSubview(bottomButton(width / 2 + 0.5, half, "立即测评", kCheckBoxBlue, kSecondButtonTag));
  auto middle = std::make_shared<uikit::View>(uikit::Rect{width / 2 - 0.25, height - kBottomHeight - 0.5, 0.5,
                                                          kBottomHeight + 0.5});
  middle->backgroundColor = kSeparator;
  addSubview(middle);
}

std::shared_ptr<uikit::Button> ZQRUserCheckBox::bottomButton(double x, double width, const std::string& title,
                                                             uikit::Color color, int64_t tag) {
  // Measured from the current frame, so the box must have its final height before this is called.
  auto button = std::make_shared<uikit::Button>(uikit::Rect{x, frame().height() - kBottomHeight, width, kBottomHeight});
  button->setTitle(title);
  button->setTitleColor(color);
  button->titleLabel()->font = uikit::Font::system(16);
  button->tag = tag;
  std::weak_ptr<ZQRUserCheckBox> weak = std::static_pointer_cast<ZQRUserCheckBox>(sharedView());
  button->addAction(
      [weak, tag](uikit::Control&) {
        if (auto self = weak.lock()) self->click(tag);
      },
      uikit::TouchUpInside);
  return button;
}

void ZQRUserCheckBox::click(int64_t tag) {
  // Hiding may release the last other owner of the box, and members are still used afterwards.
  auto keep = sharedView();
  hiden();
  if (tag != kFirstButtonTag) {
    report(1);
    return;
  }
  // The first button's meaning depends on the flag: 2 runs skipBlock if there is one, 1 reports
  // like the main button, and in other cases the tap just closes the box.
  if (riskFlag == 2 && skipBlock) {
    // Called through a copy, so the block may replace skipBlock on the box it receives without
    // destroying itself while running.
    auto skip = skipBlock;
    skip(*this);
  } else if (riskFlag == 1) {
    report(1);
  }
}

void ZQRUserCheckBox::show() {
  InfoBox::show();
  // Only kind 0 gets the mark. vision() is checked after the base has shown the box, and the tag
  // lookup prevents a second mark when show() runs again.
  if (tKind_ != 0 || !vision() || vision()->viewWithTag(kCloseMarkTag)) return;
  auto mark = std::make_shared<uikit::ImageView>(
      uikit::Rect{(uikit::Screen::width() - 26) / 2, offHeight() + selfHeight() + 20, 26, 26});
  mark->setImage(uikit::Image::named("icon-关闭"));
  mark->tag = kCloseMarkTag;
  // A tap on the mark is a tap on the background.
  mark->userInteractionEnabled = false;
  vision()->addSubview(mark);
}

}  // namespace qf::session
