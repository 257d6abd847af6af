#include "features/cards/base/ZQRSuccessView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::cards {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

std::shared_ptr<ZQRSuccessView> ZQRSuccessView::initWithAction(std::function<void(int)> action) {
  auto view = std::make_shared<ZQRSuccessView>(uikit::Screen::bounds());
  view->action_ = std::move(action);
  return view;
}

std::string ZQRSuccessView::titleForKind(int kind) {
  switch (kind) {
    case 2:
      return "更改支付密码成功";
    case 4:
      return "重置支付密码成功";
    default:
      return "实名认证成功";
  }
}

void ZQRSuccessView::show() {
  shell::ZQRStatistic::zqr_exposeName("ZQRSuccessView");
  const double w = uikit::Screen::width();
  setFrame(uikit::Screen::bounds());
  backgroundColor = Color::white();
  for (auto sub : subviews()) sub->removeFromSuperview();
  titleLabel = std::make_shared<uikit::Label>(Rect{0, 200, w, 24});
  titleLabel->font = Font::system(18);
  titleLabel->textColor = Color::rgb(51, 51, 51);
  titleLabel->textAlignment = uikit::TextAlignment::Center;
  titleLabel->setText(titleForKind(kind_));
  mainButton = std::make_shared<uikit::Button>(Rect{36, 260, w - 72, 44});
  mainButton->backgroundColor = Color::rgb(37, 145, 255);
  mainButton->layer()->cornerRadius = 4;
  mainButton->setTitle(kind_ == 1 ? "去投资" : "完成");
  mainButton->setTitleColor(Color::white());
  closeButton = std::make_shared<uikit::Button>(Rect{w - 46, 30, 30, 30});
  closeButton->setImage(uikit::Image::named("popup_close_normal"));
  closeButton->accessibilityLabel = "关闭";
  std::weak_ptr<ZQRSuccessView> weak = std::static_pointer_cast<ZQRSuccessView>(sharedView());
  mainButton->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->actionWithIndex(1);
      },
      uikit::TouchUpInside);
  closeButton->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->actionWithIndex(0);
      },
      uikit::TouchUpInside);
  addSubview(titleLabel);
  addSubview(mainButton);
  addSubview(closeButton);
  if (auto window = uikit::Application::shared().keyWindow()) {
    window->addSubview(sharedView());
    window->bringSubviewToFront(sharedView());
  }
}

void ZQRSuccessView::actionWithIndex(int index) {
  auto keep = sharedView();
  removeFromSuperview();
  if (auto action = action_) action(index);
}

}  // namespace qf::cards
