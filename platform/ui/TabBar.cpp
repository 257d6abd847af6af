/*
 * Keeps a row of buttons in step with a list of items and reports taps by index through onSelect.
 * setItems reuses existing buttons and copies the item fields into them, so later changes to an
 * item have to be pushed again. A tap does not move the selection here; that waits for
 * setSelectedIndex.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/DumpText.h"

namespace qf::uikit {

std::string TabBar::ItemButton::describeContent() const {
  std::string s = Button::describeContent();
  if (!badge.empty()) s += " badge=" + dumpQuote(badge);
  return s;
}

void TabBar::setItems(std::vector<const TabBarItem*> items) {
  // Buttons leave and join at the end, because each action keeps the index it was created with.
  while (buttons_.size() > items.size()) {
    buttons_.back()->removeFromSuperview();
    buttons_.pop_back();
  }
  // A strong pointer in the action would make a cycle: bar, button, action, bar.
  std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(sharedView());
  while (buttons_.size() < items.size()) {
    auto b = std::make_shared<ItemButton>();
    size_t index = buttons_.size();
    b->addAction([weak, index](Control&) {
      auto bar = weak.lock();
      if (bar && bar->onSelect) bar->onSelect(index);
    }, TouchUpInside);
    addSubview(b);
    buttons_.push_back(b);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    auto& b = buttons_[i];
    b->setTitle(items[i]->title);
    b->setImage(items[i]->image);
    b->setImage(items[i]->selectedImage ? items[i]->selectedImage : items[i]->image, Selected);
    b->setEnabled(items[i]->enabled);
    b->tag = items[i]->tag;
    b->badge = items[i]->badgeValue;
    b->setSelected(i == selected_);
  }
  setNeedsLayout();
}

void TabBar::setSelectedIndex(size_t index) {
  selected_ = index;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

std::optional<Rect> TabBar::opaqueBackgroundRect() const {
  if (backgroundImage) {
    const Size size = backgroundImage->size();
    // A picture with no area counts as see-through, whatever drawsOpaque says.
    if (!(size.width > 0 && size.height > 0 && backgroundImage->drawsOpaque())) return std::nullopt;
  }
  return bounds();
}

void TabBar::layoutSubviews() {
  View::layoutSubviews();
  if (buttons_.empty()) return;
  double w = bounds().width() / static_cast<double>(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame({w * static_cast<double>(i), 0, w, bounds().height()});
}

}  // namespace qf::uikit
