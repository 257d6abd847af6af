#include "ui/ZQRDefaultView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace qf::ui {

ZQRDefaultView::ZQRDefaultView(uikit::Rect frame) : DefaultViewing(frame) {
  backgroundColor = uikit::Color::white();
}

void ZQRDefaultView::setIsNetWotk(bool noNetwork) {
  noNetwork_ = noNetwork;
  removeAllSubviews();
  const auto size = bounds().size;
  auto image = std::make_shared<uikit::ImageView>(uikit::Rect{size.width / 2 - 60, size.height / 2 - 90, 120, 120},
                                                  uikit::Image::named(noNetwork ? "nonetwork" : "noOrder"));
  addSubview(image);
  auto text = std::make_shared<uikit::Label>(uikit::Rect{0, image->frame().maxY() + 15, size.width, 20});
  text->setText(noNetwork ? "网络不给力，点击屏幕重试" : "还没有相关记录");
  text->textAlignment = uikit::TextAlignment::Center;
  text->font = uikit::Font::system(14);
  text->textColor = uikit::Color::rgb(153, 153, 153);
  addSubview(text);
  if (!noNetwork) return;
  auto tapArea = std::make_shared<uikit::Button>(bounds());
  std::weak_ptr<ZQRDefaultView> weak = std::static_pointer_cast<ZQRDefaultView>(sharedView());
  tapArea->addAction(
      [weak](uikit::Control&) {
        auto self = weak.lock();
        if (!self || !self->block_) return;
        // A copy: the closure may remove this view and with it the stored one.
        auto block = self->block_;
        block();
      },
      uikit::TouchUpInside);
  addSubview(tapArea);
}

}  // namespace qf::ui
