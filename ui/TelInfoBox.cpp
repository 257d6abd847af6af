#include "ui/TelInfoBox.h"

#include <set>

#include "network/Functions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace qf::ui {

namespace {

std::set<std::shared_ptr<TelInfoBox>>& showingBoxes() {
  static std::set<std::shared_ptr<TelInfoBox>> boxes;
  return boxes;
}

}  // namespace

std::shared_ptr<TelInfoBox> TelInfoBox::initWithAction(std::function<void(int index)> action) {
  auto box = std::shared_ptr<TelInfoBox>(new TelInfoBox());
  box->action_ = std::move(action);
  box->build();
  return box;
}

void TelInfoBox::build() {
  const double width = 260, height = 200;
  vision_ = std::make_shared<uikit::View>(uikit::Screen::bounds());
  vision_->backgroundColor = uikit::Color::black(0.5);
  vision_->tag = kBackgroundTag;
  box_ = std::make_shared<uikit::View>(uikit::Rect{(uikit::Screen::width() - width) / 2, uikit::Screen::height() / 5,
                                                   width, height});
  box_->backgroundColor = uikit::Color::white();
  box_->layer()->cornerRadius = 5;
  box_->setClipsToBounds(true);
  vision_->addSubview(box_);

  title_ = std::make_shared<uikit::Label>(uikit::Rect{15, 25, width - 30, 25});
  title_->setText("客服电话");
  title_->font = uikit::Font::system(17);
  title_->textAlignment = uikit::TextAlignment::Center;
  box_->addSubview(title_);
  info_ = std::make_shared<uikit::Label>(uikit::Rect{15, 60, width - 30, 70});
  info_->numberOfLines = 0;
  info_->font = uikit::Font::system(15);
  info_->textAlignment = uikit::TextAlignment::Center;
  box_->addSubview(info_);

  std::weak_ptr<TelInfoBox> weak = weak_from_this();
  for (int index : {0, 1}) {
    auto button = std::make_shared<uikit::Button>(uikit::Rect{index * width / 2, height - 50, width / 2, 50});
    button->setTitle(index == 0 ? "取消" : "呼叫");
    button->setTitleColor(index == 0 ? uikit::Color::rgb(153, 153, 153) : uikit::Color::rgb(37, 145, 255));
    button->addAction(
        [weak, index](uikit::Control&) {
          if (auto self = weak.lock()) self->tapped(index);
        },
        uikit::TouchUpInside);
    box_->addSubview(button);
    if (index == 1) shure_ = button;
  }
}

void TelInfoBox::configTitle(const std::string& title, const std::string& info) {
  title_->setText(title);
  info_->setText(info);
}

void TelInfoBox::configShure(const std::string& title) { shure_->setTitle(title); }

void TelInfoBox::show() {
  if (showing_) return;
  auto window = network::Functions::appWindow();
  if (!window) return;
  auto subviews = window->subviews();
  for (const auto& subview : subviews)
    if (subview->tag == kBackgroundTag) subview->removeFromSuperview();
  window->addSubview(vision_);
  showing_ = true;
  showingBoxes().insert(shared_from_this());
}

void TelInfoBox::hiden() {
  vision_->removeFromSuperview();
  showing_ = false;
  auto self = shared_from_this();  // the set may hold the last reference
  showingBoxes().erase(self);
}

void TelInfoBox::tapped(int index) {
  auto self = shared_from_this();
  hiden();
  if (action_) {
    auto action = action_;
    action(index);
  }
}

}  // namespace qf::ui
