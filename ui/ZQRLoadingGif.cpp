#include "ui/ZQRLoadingGif.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace qf::ui {

ZQRLoadingGif::ZQRLoadingGif() {
  addSubview(std::make_shared<uikit::ImageView>(uikit::Rect{}, uikit::Image::named("loading_logo")));
  auto circle = std::make_shared<uikit::View>();
  circle->layer()->borderWidth = 2;
  circle->layer()->borderColor = uikit::Color::rgb(37, 145, 255);
  addSubview(circle);
}

void ZQRLoadingGif::layoutSubviews() {
  uikit::View::layoutSubviews();
  const auto b = bounds();
  for (const auto& subview : subviews()) subview->setFrame(b);
  if (subviews().size() > 1) subviews()[1]->layer()->cornerRadius = b.width() / 2;
}

}  // namespace qf::ui
