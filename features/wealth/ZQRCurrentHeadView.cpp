/*
 * Builds the product page's header in code but hands it out through the layout loader.
 * loadFromLayout registers buildHead under the layout name, loads that name and casts the result,
 * so a caller gets a finished view with both value labels in place.
 */
#include "features/wealth/ZQRCurrentHeadView.h"

#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

uikit::LayoutLoad buildHead(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto head = std::make_shared<ZQRCurrentHeadView>(Rect{0, 0, w, 160});
  head->backgroundColor = Color::rgb(17, 123, 206);
  auto caption = std::make_shared<uikit::Label>(Rect{16, 20, w - 32, 20});
  caption->font = Font::system(14);
  caption->textColor = Color::white();
  caption->textAlignment = uikit::TextAlignment::Center;
  caption->setText("年化收益率");
  auto earnings = std::make_shared<uikit::Label>(Rect{16, 46, w - 32, 60});
  earnings->textColor = Color::white();
  earnings->textAlignment = uikit::TextAlignment::Center;
  auto about = std::make_shared<uikit::Label>(Rect{16, 118, w - 32, 20});
  about->font = Font::system(13);
  about->textColor = Color::white();
  about->textAlignment = uikit::TextAlignment::Center;
  head->addSubview(caption);
  head->addSubview(earnings);
  head->addSubview(about);
  // The labels are already subviews; these members let the host reach them without searching.
  head->labelEarnings = earnings;
  head->labelAbout = about;
  uikit::LayoutLoad load;
  // Must come first in the list, because loadFromLayout takes just the first object.
  load.topLevelObjects.push_back(head);
  return load;
}

}  // namespace

std::shared_ptr<ZQRCurrentHeadView> ZQRCurrentHeadView::loadFromLayout() {
  // Registering right before loading means the name is known whatever the order of static
  // initialization.
  uikit::LayoutResources::registerLayout(kLayoutName, buildHead);
  return std::dynamic_pointer_cast<ZQRCurrentHeadView>(uikit::LayoutResources::load(kLayoutName).first());
}

}  // namespace qf::wealth
