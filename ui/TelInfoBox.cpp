/*
 * Adds a second text line under the title of a button box, fills both with hotline texts at first,
 * and lets callers replace the texts.
 */
#include "ui/TelInfoBox.h"

#include "platform/runtime/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace qf::ui {

void TelInfoBox::initBox(std::function<void(int)> action) {
  // The base goes first, since the new line is placed 5 points under its label.
  ZQRBtnBox::initBox(std::move(action));
  telLabel = std::make_shared<uikit::Label>(uikit::Rect{0, label->frame().maxY() + 5, frame().width(), 40});
  telLabel->textAlignment = uikit::TextAlignment::Center;
  telLabel->textColor = uikit::Color::rgb(51, 51, 51);
  telLabel->font = uikit::Font::system(14);
  telLabel->numberOfLines = 2;
  addSubview(telLabel);
  label->setText("客服电话");
  telLabel->setText(platform::Bundle::main().localizedString("hotline_left"));
}

void TelInfoBox::configTitle(const std::string& title, const std::string& info) {
  label->setText(title);
  telLabel->setText(info);
}

void TelInfoBox::configTitle(const std::string& title) {
  ZQRBtnBox::configTitle(title);
  // The member still holds the detached label, so telLabel stays valid.
  telLabel->removeFromSuperview();
}

void TelInfoBox::configShure(const std::string& title) {
  // Does nothing when no button carries tag 2.
  if (auto button = std::dynamic_pointer_cast<uikit::Button>(viewWithTag(2))) button->setTitle(title);
}

}  // namespace qf::ui
