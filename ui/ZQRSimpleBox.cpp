/*
 * Builds the notice box's single button along the bottom edge and turns a tap on it into closing
 * the box and reporting index 0.
 */
#include "ui/ZQRSimpleBox.h"

#include "platform/ui/Button.h"

namespace qf::ui {

bool ZQRSimpleBox::configShureBtn() {
  const double width = frame().width(), height = frame().height();
  auto button = std::make_shared<uikit::Button>(uikit::Rect{0, height - kButtonHeight, width, kButtonHeight});
  button->setTitle("知道了");
  button->setTitleColor(uikit::Color::rgb(37, 145, 255));
  button->titleLabel()->font = uikit::Font::system(18);
  std::weak_ptr<ZQRSimpleBox> weak = std::static_pointer_cast<ZQRSimpleBox>(sharedView());
  button->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->shureClick();
      },
      uikit::TouchUpInside);
  addSubview(button);
  return true;
}

void ZQRSimpleBox::shureClick() {
  // Keeps the box alive until report() has run, even if hiden() releases the last other reference.
  auto keep = sharedView();
  hiden();
  report(0);
}

}  // namespace qf::ui
