/*
 * Builds the share panel and passes its taps on. A target is known by its index, 0 to 4, in the
 * two name lists, btnArray_ and labelArray_, and by its share type, which is the index plus one. A
 * tap on a target sends that type to the delegate; a tap on Cancel runs block.
 */
#include "shell/services/ZQRShareDrawerView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRShareHelper.h"

namespace qf::shell {

using uikit::Color;
using uikit::Font;

// Index i must stay share type i + 1 of ZQRShareHelper::platformForType: "weibo" at index 2 is
// type 3, kShareSina.
const std::vector<std::string>& ZQRShareDrawerView::imageArray() {
  static const std::vector<std::string> images{"weixin", "qq", "weibo", "qqZone", "pengyou"};
  return images;
}

const std::vector<std::string>& ZQRShareDrawerView::labelTitleArray() {
  static const std::vector<std::string> labels{"微信", "QQ", "微博", "QQ空间", "朋友圈"};
  return labels;
}

std::shared_ptr<ZQRShareDrawerView> ZQRShareDrawerView::initWithFrame(const uikit::Rect& frame) {
  auto view = std::make_shared<ZQRShareDrawerView>(frame);
  // Runs after make_shared because build() asks sharedView() for a shared pointer to this view.
  view->build();
  return view;
}

ZQRShareDrawerView::ZQRShareDrawerView(const uikit::Rect& frame) : View(frame) {}

void ZQRShareDrawerView::build() {
  backgroundColor = Color::rgb(243, 243, 243);
  opaque = true;
  const double w = uikit::Screen::width();
  // Five 45 pt buttons take 225, which leaves six equal gaps. At a width of 375 the gap is 25, so
  // the buttons start at 25, 95, 165, 235 and 305.
  const double gap = (w - 225) / 6;
  // The view owns the buttons and they own these handlers, so a strong pointer here would keep the
  // view alive forever.
  std::weak_ptr<ZQRShareDrawerView> weak = std::static_pointer_cast<ZQRShareDrawerView>(sharedView());
  for (size_t i = 0; i < 5; ++i) {
    const double x = 45.0 * static_cast<double>(i) + static_cast<double>(i + 1) * gap;
    auto button = std::make_shared<uikit::Button>(uikit::Rect{x, 20, 45, 45});
    button->setBackgroundImage(uikit::Image::named(imageArray()[i]));
    button->tag = static_cast<int64_t>(i) + 1;
    button->addAction(
        [weak](uikit::Control& control) {
          if (auto self = weak.lock()) self->didClickImageBtn(static_cast<uikit::Button&>(control));
        },
        uikit::TouchUpInside);
    addSubview(button);
    btnArray_.push_back(button);

    auto label = std::make_shared<uikit::Label>(uikit::Rect{x, button->frame().maxY(), 45, 45});
    label->setText(labelTitleArray()[i]);
    label->textAlignment = uikit::TextAlignment::Center;
    label->font = Font::system(11);
    addSubview(label);
    labelArray_.push_back(label);
  }
  cancel_ = std::make_shared<uikit::Button>(uikit::Rect{0, frame().size.height - 44, w, 44});
  cancel_->setTitle("取消");
  cancel_->setTitleColor(Color::rgb(51, 51, 51));
  cancel_->titleLabel()->font = Font::system(15);
  cancel_->backgroundColor = Color::white();
  cancel_->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->didClickCancelBtn();
      },
      uikit::TouchUpInside);
  addSubview(cancel_);
}

// Needs the arrays build() fills. Weibo, type 3, has no app check and stays.
void ZQRShareDrawerView::configButtonState() {
  auto hide = [this](size_t type) {
    btnArray_[type - 1]->hidden = true;
    labelArray_[type - 1]->hidden = true;
  };
  if (!ZQRShareHelper::isWXAppInstalled()) {
    hide(1);
    hide(5);
  }
  if (!ZQRShareHelper::isQQAppInstalled()) {
    hide(2);
    hide(4);
  }
}

void ZQRShareDrawerView::didClickImageBtn(const uikit::Button& button) {
  if (auto target = delegate.lock()) target->shadeSNSTypeClicked(button.tag);
}

void ZQRShareDrawerView::didClickCancelBtn() {
  if (block) block();
}

}  // namespace qf::shell
