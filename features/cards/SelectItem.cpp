/*
 * Shows one selectable line of a mark and a text, and turns a tap into a flipped selection. build
 * makes the two subviews and then the tap recogniser; setSelected is the one place that changes
 * selected_ together with the colours and image that show it.
 */
#include "features/cards/SelectItem.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<SelectItem> SelectItem::initWitOff(double y) {
  auto item = std::make_shared<SelectItem>(Rect{0, y, uikit::Screen::width(), kHeight});
  item->build();
  return item;
}

void SelectItem::build() {
  btn = std::make_shared<uikit::ImageView>(Rect{16, 14.5, 16, 16});
  btn->userInteractionEnabled = false;
  addSubview(btn);
  lab = std::make_shared<uikit::Label>(Rect{48, 14.5, uikit::Screen::width() - 64, 16.5});
  lab->font = uikit::Font::system(16);
  lab->setText("原来的银行卡");
  addSubview(lab);
  // Must follow the creation of btn and lab, since setSelected writes to both.
  setSelected(false);
  std::weak_ptr<SelectItem> weak = std::static_pointer_cast<SelectItem>(sharedView());
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto item = weak.lock()) item->tapAction();
  });
  addGestureRecognizer(tap);
}

void SelectItem::tapAction() {
  setSelected(!selected_);
  // The block sees the new state, and may call setSelected freely, as that does not run tapBlock
  // again.
  if (tapBlock) tapBlock(*this);
}

void SelectItem::setSelected(bool selected) {
  selected_ = selected;
  backgroundColor = selected ? Color::rgb(37, 145, 255) : Color::white();
  lab->textColor = selected ? Color::white() : Color::rgb(51, 51, 51);
  btn->setImage(uikit::Image::named(selected ? "icon-selected" : "icon-oval"));
}

}  // namespace qf::cards
