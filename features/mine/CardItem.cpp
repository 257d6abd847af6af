/*
 * Builds a grid cell with an icon and a title, and adds the caption label the first time a caption
 * is given. A tap runs from the recogniser through `tapAction` to `tapBlock`, which receives the
 * cell's `index`.
 */
#include "features/mine/CardItem.h"

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Image.h"

namespace qf::mine {

std::shared_ptr<CardItem> CardItem::initWithFrame(uikit::Rect frame) {
  auto item = std::make_shared<CardItem>(frame);
  // `build` asks the view for a shared pointer to itself, so it runs after make_shared has taken
  // ownership and not in the constructor.
  item->build();
  return item;
}

void CardItem::build() {
  backgroundColor = uikit::Color::white();
  img = std::make_shared<uikit::ImageView>(uikit::Rect{20, 19, 21, 21});
  addSubview(img);
  titleLab = std::make_shared<uikit::Label>(uikit::Rect{61, 19, 100, 21});
  titleLab->font = uikit::Font::system(16);
  titleLab->textColor = uikit::Color::rgb(51, 51, 51);
  addSubview(titleLab);
  // The cell holds the recogniser, so a strong capture in its action would keep the cell alive
  // through itself.
  std::weak_ptr<CardItem> weak = std::static_pointer_cast<CardItem>(sharedView());
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto item = weak.lock()) item->tapAction();
  });
  addGestureRecognizer(tap);
}

void CardItem::configTitle(const std::string& title, const std::string& iconName) {
  // An empty icon name clears the picture, so a reused cell does not keep the old one.
  img->setImage(iconName.empty() ? nullptr : uikit::Image::named(iconName));
  titleLab->setText(title);
}

void CardItem::configInfo(const std::string& text) {
  // The tag finds the caption made by an earlier call, so repeated calls change its text and do
  // not stack labels.
  auto caption = std::dynamic_pointer_cast<uikit::Label>(viewWithTag(kCaptionTag));
  if (!caption) {
    caption = std::make_shared<uikit::Label>(uikit::Rect{61, 43, 100, 12.5});
    caption->tag = kCaptionTag;
    caption->font = uikit::Font::system(12);
    caption->textColor = uikit::Color::rgb(153, 153, 153);
    addSubview(caption);
  }
  caption->setText(text);
}

void CardItem::tapAction() {
  if (tapBlock) tapBlock(index);
}

}  // namespace qf::mine
