/*
 * Builds the page that asks whether to keep a freshly taken photo: the picture between two black
 * bars, with both buttons in the lower one. The image has to be set before the view loads, because
 * setUpUI hands it to the picture view only once. Retaking dismisses this page alone, while
 * accepting first gives the image to the delegate and then closes the camera as well.
 */
#include "features/cards/ZQRacceptViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "ui/categories/UIImageViewZQRClisp.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

void ZQRacceptViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setUpUI();
}

void ZQRacceptViewController::setUpUI() {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  auto topBar = std::make_shared<uikit::View>(Rect{0, 0, w, 84});
  topBar->backgroundColor = Color::black();
  view()->addSubview(topBar);
  // The two bars take 84 each, so the picture gets h - 168: 499 on a screen 667 high.
  photo = std::make_shared<uikit::ImageView>(Rect{0, 84, w, h - 168});
  uikit::aspectfill(*photo);
  photo->setImage(image);
  view()->addSubview(photo);
  auto bottomBar = std::make_shared<uikit::View>(Rect{0, h - 84, w, 84});
  bottomBar->backgroundColor = Color::black();
  view()->addSubview(bottomBar);
  // The page owns the buttons and they own their actions, so a strong capture would keep the page
  // alive in a cycle.
  std::weak_ptr<ZQRacceptViewController> weak = std::static_pointer_cast<ZQRacceptViewController>(shared_from_this());
  auto button = [&](Rect frame, const char* title, void (ZQRacceptViewController::*action)()) {
    auto b = std::make_shared<uikit::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(Color::white());
    b->titleLabel()->font = uikit::Font::system(18);
    b->addAction(
        [weak, action](uikit::Control&) {
          if (auto page = weak.lock()) ((*page).*action)();
        },
        uikit::TouchUpInside);
    bottomBar->addSubview(b);
    return b;
  };
  reTakeBtn = button({13, 35.5, 38, 25}, "重拍", &ZQRacceptViewController::didClickReTakePhotoBtn);
  useBtn = button({w - 85, 35.5, 75, 25}, "使用照片", &ZQRacceptViewController::didClickusePhotoBtn);
}

void ZQRacceptViewController::didClickReTakePhotoBtn() { dismiss(true); }

void ZQRacceptViewController::didClickusePhotoBtn() {
  // Holds the page until the method ends, since the delegate or the dismissal may drop its last
  // other owner.
  auto keep = shared_from_this();
  if (auto d = delegate.lock()) d->photoCapViewController(*this, image);
  // The camera's presenter closes the confirmation and the camera together.
  auto camera = presentingViewController();
  auto presenter = camera ? camera->presentingViewController() : nullptr;
  if (presenter) {
    presenter->dismiss(true);
  } else if (camera) {
    camera->dismiss(true);
  }
}

}  // namespace qf::cards
