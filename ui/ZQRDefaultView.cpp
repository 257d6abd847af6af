/*
 * Shows a picture and a line of text, and in the no-network look a screen-sized touch area that
 * runs the stored callback. The view stays empty until setIsNetWotk is called, and each call
 * builds the content anew. The callback is read at the time of the tap, so it can be set before or
 * after that call.
 */
#include "ui/ZQRDefaultView.h"

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace qf::ui {
namespace {

const uikit::Color kRest = uikit::Color::rgb(243, 244, 248);
const uikit::Color kReleased = uikit::Color::rgb(240, 241, 246);

}  // namespace

ZQRDefaultView::ZQRDefaultView(uikit::Rect frame) : DefaultViewing(frame) {}

void ZQRDefaultView::setIsNetWotk(bool noNetwork) {
  noNetwork_ = noNetwork;
  createUI();
}

void ZQRDefaultView::createUI() {
  removeAllSubviews();
  // Loops over a copy, because removing a recognizer changes the list being read.
  for (const auto& r : std::vector(gestureRecognizers())) removeGestureRecognizer(r);
  backgroundColor = kRest;
  const double width = uikit::Screen::width();
  auto picture = std::make_shared<uikit::ImageView>(uikit::Rect{width / 2 - 42, 80, 84, 84},
                                                    uikit::Image::named(noNetwork_ ? "nonetwork" : "noOrder"));
  auto text = std::make_shared<uikit::Label>(uikit::Rect{0, picture->frame().maxY() + 7.5, width, 20});
  text->setText(noNetwork_ ? "网络不给力，点击屏幕重试" : "还没有相关记录");
  text->textAlignment = uikit::TextAlignment::Center;
  text->font = uikit::Font::system(16);
  text->textColor = uikit::Color::rgb(153, 153, 153);
  text->backgroundColor = uikit::Color::clear();
  addSubview(text);
  if (noNetwork_) {
    auto area = std::make_shared<uikit::Control>(uikit::Rect{0, 0, width, uikit::Screen::height()});
    // Held weakly, because the area is a subview of this view and a strong reference in its
    // actions would keep both alive.
    std::weak_ptr<ZQRDefaultView> weak = std::static_pointer_cast<ZQRDefaultView>(sharedView());
    area->addAction(
        [weak](uikit::Control&) {
          if (auto self = weak.lock()) self->backgroundColor = uikit::Color::white();
        },
        uikit::TouchDown);
    area->addAction(
        [weak](uikit::Control&) {
          // The lock also keeps the view alive until the colour is set below, even if the callback
          // drops the last other reference.
          auto self = weak.lock();
          if (!self) return;
          // A copy: the callback may remove this view and with it the stored one.
          if (auto block = self->block_) block();
          self->backgroundColor = kReleased;
        },
        uikit::TouchUpInside);
    // A cancelled touch restores the colour without running the callback.
    area->addAction(
        [weak](uikit::Control&) {
          if (auto self = weak.lock()) self->backgroundColor = kReleased;
        },
        uikit::TouchCancel);
    addSubview(area);
  }
  addSubview(picture);
}

}  // namespace qf::ui
