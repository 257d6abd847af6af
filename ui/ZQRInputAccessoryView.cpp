/*
 * Builds a bar with a title image and a close button, and closes the input by making the next
 * responder give up first responder.
 */
#include "ui/ZQRInputAccessoryView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace qf::ui {

std::shared_ptr<ZQRInputAccessoryView> ZQRInputAccessoryView::init() {
  auto view = std::make_shared<ZQRInputAccessoryView>();
  view->initAccessoryView();
  return view;
}

std::shared_ptr<ZQRInputAccessoryView> ZQRInputAccessoryView::initWithFrame(uikit::Rect frame) {
  return std::make_shared<ZQRInputAccessoryView>(frame);
}

// Adds a new panel at each call, so it should run once per view; the view must already be held by
// a shared_ptr, because sharedView() is used below.
void ZQRInputAccessoryView::initAccessoryView() {
  double width = uikit::Screen::width();
  setFrame({0, 0, width, 44});
  // The panel starts one point down, which leaves a strip of the bar's own background along the
  // top edge.
  auto panel = std::make_shared<uikit::View>(uikit::Rect{0, 1, width, 43});
  panel->backgroundColor = uikit::Color::white();
  addSubview(panel);
  panel->addSubview(std::make_shared<uikit::ImageView>(uikit::Rect{16, 9, 185.5, 24},
                                                       uikit::Image::named("Wallet.bundle/qu_keyboard_title")));
  auto close = std::make_shared<uikit::Button>(uikit::Rect{width - 58, 0, 58, 44});
  close->setImage(uikit::Image::named("close-button"));
  // Weak, because the bar owns the panel, the panel owns the button and the button owns this
  // action.
  std::weak_ptr<ZQRInputAccessoryView> weak = std::static_pointer_cast<ZQRInputAccessoryView>(sharedView());
  close->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->arrowClick();
      },
      uikit::TouchUpInside);
  panel->addSubview(close);
}

void ZQRInputAccessoryView::arrowClick() {
  if (auto next = nextResponder()) next->resignFirstResponder();
}

}  // namespace qf::ui
