/*
 * Lays out a box with a title on top and two buttons along the bottom, divided by thin lines. A
 * tap goes to btnClick, which hides the box and then reports the button's index to the action.
 * Subclasses can change the titles through strs or replace the buttons through configShureBtn.
 */
#include "ui/ZQRBtnBox.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace qf::ui {

double ZQRBtnBox::offHeight() const { return uikit::Screen::height() / 3; }

void ZQRBtnBox::initBox(std::function<void(int)> action) {
  InfoBox::initBox(std::move(action));
  const double width = frame().width(), height = frame().height();
  label = std::make_shared<uikit::Label>(uikit::Rect{16, 15, width - 32, 30});
  label->textAlignment = uikit::TextAlignment::Center;
  label->textColor = uikit::Color::rgb(51, 51, 51);
  label->font = uikit::Font::system(18);
  addSubview(label);
  if (!configShureBtn()) {
    addBtnWithLeft(true);
    addBtnWithLeft(false);
    // Half a point wide and shifted by a quarter, so the divider is centred between the buttons.
    lineWithFrame({width / 2 - 0.25, height - kButtonHeight, 0.5, kButtonHeight});
  }
  lineWithFrame({0, height - kButtonHeight, width, 0.5});
}

void ZQRBtnBox::addBtnWithLeft(bool left) {
  const double width = frame().width(), height = frame().height();
  auto button = std::make_shared<uikit::Button>(
      uikit::Rect{left ? 0 : width / 2 + 0.5, height - kButtonHeight, width / 2, kButtonHeight});
  const auto titles = strs();
  button->setTitle(left ? titles[0] : titles[1]);
  button->setTitleColor(left ? uikit::Color::rgb(51, 51, 51) : uikit::Color::rgb(37, 145, 255));
  button->titleLabel()->font = uikit::Font::system(18);
  button->tag = left ? 1 : 2;
  // The button belongs to the box, so a strong pointer in its action would form a cycle.
  std::weak_ptr<ZQRBtnBox> weak = std::static_pointer_cast<ZQRBtnBox>(sharedView());
  button->addAction(
      [weak](uikit::Control& sender) {
        if (auto self = weak.lock()) self->btnClick(static_cast<uikit::Button&>(sender));
      },
      uikit::TouchUpInside);
  addSubview(button);
}

void ZQRBtnBox::btnClick(const uikit::Button& button) {
  // Hiding may release the box, which still has to report afterwards.
  auto keep = sharedView();
  // Tags 1 and 2 become the indexes 0 and 1.
  const int index = static_cast<int>(button.tag) - 1;
  hiden();
  report(index);
}

void ZQRBtnBox::lineWithFrame(uikit::Rect frame) {
  auto line = std::make_shared<uikit::View>(frame);
  line->backgroundColor = uikit::Color::rgb(200, 199, 204);
  addSubview(line);
}

void ZQRBtnBox::configTitle(const std::string& title) {
  label->setText(title);
  auto f = label->frame();
  // The shift is relative to the current frame: the first call moves the title from 15 to 18.
  label->setFrame({f.x(), f.y() + 3, f.width(), 80});
  label->numberOfLines = 2;
  label->font = uikit::Font::system(17);
}

}  // namespace qf::ui
