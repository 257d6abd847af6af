/*
 * Lays out a bar from its stack of items, the last of which is shown. Changes to the stack mark
 * the bar for layout; the layout pass compares a signature of the content with the previous one
 * and, when they differ, takes down the old views and builds the row again. Taps leave through an
 * item's own action or the onBack callback, so the bar does not pop its stack itself. The
 * background is handled apart, as a translucency flag and the rectangle it covers.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ShownText.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ToolkitText.h"
#include "platform/ui/Window.h"

namespace qf::uikit {

NavigationBar::Appearance& NavigationBar::appearance() {
  static Appearance shared;
  return shared;
}

NavigationBar::NavigationBar(Rect frame) : View(frame), titleLabel_(std::make_shared<Label>()) {
  barTintColor = appearance().barTintColor;
  titleLabel_->font = Font::system(17, FontWeight::Semibold);
  titleLabel_->textAlignment = TextAlignment::Center;
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
  items_ = std::move(items);
  setNeedsLayout();
}

void NavigationBar::pushItem(std::shared_ptr<NavigationItem> item, bool) {
  if (item) items_.push_back(std::move(item));
  setNeedsLayout();
}

std::shared_ptr<NavigationItem> NavigationBar::popItem(bool) {
  if (items_.empty()) return nullptr;
  auto top = items_.back();
  items_.pop_back();
  setNeedsLayout();
  return top;
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image) {
  backgroundImage_ = std::move(image);
  // Once setTranslucent has been called, the picture no longer decides. Until then, having no
  // picture means translucent.
  if (!translucentSet_) translucent_ = !(backgroundImage_ && backgroundImage_->isOpaque());
  setNeedsDisplay();
  // Whether the pages sit below the bar depends on it.
  if (auto parent = superview()) parent->setNeedsLayout();
}

std::optional<Rect> NavigationBar::opaqueBackgroundRect() const {
  // Just a translucent bar with a picture can report nothing here; without a picture it goes on to
  // report its rectangle, as an opaque bar does.
  if (translucent_ && backgroundImage_) {
    const Size size = backgroundImage_->size();
    if (!(size.width > 0 && size.height > 0 && backgroundImage_->drawsOpaque())) return std::nullopt;
  }
  Rect drawn = bounds();
  if (auto window = this->window()) {
    const double top = convertPointTo({bounds().x(), bounds().y()}, window.get()).y;
    // A 44-point bar lying 20 points down, under a status bar at least that high, reports y -20
    // and height 64.
    if (top > 0 && top <= StatusBar::height()) {
      drawn.origin.y -= top;
      drawn.size.height += top;
    }
  }
  return drawn;
}

void NavigationBar::layoutSubviews() {
  View::layoutSubviews();
  rebuild();
}

void NavigationBar::rebuild() {
  auto top = topItem();
  auto back = backItem();
  // Rebuilt only when what the bar shows changed, so that custom views keep
  // their place (and a focused field in the bar its focus).
  std::vector<const void*> sig;
  std::string titles;
  if (top) {
    sig.push_back(top.get());
    sig.push_back(top->titleView.get());
    for (auto& i : top->leftBarButtonItems) sig.push_back(i.get()), sig.push_back(i->customView().get());
    // The null separates the two sides, so an item moved from left to right changes the signature.
    sig.push_back(nullptr);
    for (auto& i : top->rightBarButtonItems) sig.push_back(i.get()), sig.push_back(i->customView().get());
    sig.push_back(top->hidesBackButton ? this : nullptr);
    titles = top->title;
    // The separator keeps titles apart: "ab" and "c" must not read the same as "a" and "bc".
    for (auto& i : top->leftBarButtonItems) titles += "\x1f" + i->title + std::to_string(i->width);
    for (auto& i : top->rightBarButtonItems) titles += "\x1f" + i->title + std::to_string(i->width);
  }
  sig.push_back(back.get());
  if (back) titles += "\x1e" + back->title;
  sig.push_back(reinterpret_cast<const void*>(std::hash<std::string>{}(titles)));
  // The width counts because the right items and the title are placed from it.
  sig.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(bounds().width())));
  if (sig == signature_) return;
  signature_ = sig;
  for (auto& v : content_) {
    // A custom view may have been given another parent since the last build; it is then left where
    // it is.
    if (v->superview().get() == this) v->removeFromSuperview();
  }
  content_.clear();
  if (!top) return;

  double h = bounds().height();
  auto place = [&](const std::shared_ptr<View>& v, double x) {
    Rect f = v->frame();
    // Views keep their own size and are centred vertically: in a 44-point bar, a view 30 high sits
    // at y 7.
    v->setFrame({x, (h - f.height()) / 2, f.width(), f.height()});
    addSubview(v);
    content_.push_back(v);
  };
  auto viewFor = [&](const std::shared_ptr<BarButtonItem>& item) -> std::shared_ptr<View> {
    if (item->kind() == BarButtonItem::Kind::Custom) return item->customView();
    // Other kinds give no view, and the loops below then leave no room for them.
    if (item->kind() != BarButtonItem::Kind::Title && item->kind() != BarButtonItem::Kind::Image) return nullptr;
    auto b = std::make_shared<Button>(Rect{}, Button::Type::System);
    if (item->kind() == BarButtonItem::Kind::Title) b->setTitle(item->title);
    if (item->image) b->setImage(item->image);
    b->setEnabled(item->enabled);
    b->tag = item->tag;
    b->sizeToFit();
    Rect f = b->frame();
    b->setFrame({0, 0, std::max(f.width(), 44.0), 44});
    // The button holds its item weakly, so a tap after the item is gone does nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    b->addAction([weak](Control&) {
      if (auto i = weak.lock()) i->sendAction();
    }, TouchUpInside);
    return b;
  };

  double left = kEdgeMargin;
  std::vector<std::shared_ptr<BarButtonItem>> lefts = top->leftBarButtonItems;
  // A back button needs an item below and a top item that doesn't hide it; left items displace it
  // unless they are marked as supplementing it.
  bool showBack = back && !top->hidesBackButton && (lefts.empty() || top->leftItemsSupplementBackButton);
  if (showBack) {
    auto b = std::make_shared<Button>(Rect{}, Button::Type::System);
    // The wording comes from the item below, not the one shown: its back button item's title if it
    // has one, else its own title, and "Back" when the chosen text is empty.
    std::string t = back->backBarButtonItem ? back->backBarButtonItem->title : back->title;
    b->setTitle(t.empty() ? ToolkitText::localized("Back") : t);
    b->accessibilityIdentifier = "navigation-back";
    b->sizeToFit();
    b->setFrame({0, 0, std::max(b->frame().width(), 44.0), 44});
    // The bar owns this button, so a strong capture would form a cycle. The callback is read at
    // tap time and may be set after the button is built.
    std::weak_ptr<NavigationBar> weakBar = std::static_pointer_cast<NavigationBar>(sharedView());
    b->addAction([weakBar](Control&) {
      auto bar = weakBar.lock();
      if (bar && bar->onBack) bar->onBack();
    }, TouchUpInside);
    place(b, left);
    left += b->frame().width() + kItemSpacing;
  }
  for (auto& item : lefts) {
    if (item->kind() == BarButtonItem::Kind::FixedSpace) {
      left += item->width;
      continue;
    }
    if (auto v = viewFor(item)) {
      place(v, left);
      left += v->frame().width() + kItemSpacing;
    }
  }
  // Right items run inwards from the edge, the first being outermost. In a bar 320 wide, a
  // 50-point item starts at x 254 and the next one ends at 246.
  double right = bounds().width() - kEdgeMargin;
  for (auto& item : top->rightBarButtonItems) {
    if (item->kind() == BarButtonItem::Kind::FixedSpace) {
      right -= item->width;
      continue;
    }
    if (auto v = viewFor(item)) {
      right -= v->frame().width();
      place(v, right);
      right -= kItemSpacing;
    }
  }
  if (top->titleView) {
    auto tv = top->titleView;
    Rect f = tv->frame();
    // Centred on the whole bar, not on the space left between the side items; a title view also
    // takes precedence over the title text.
    tv->setFrame({(bounds().width() - f.width()) / 2, (h - f.height()) / 2, f.width(), f.height()});
    addSubview(tv);
    content_.push_back(tv);
  } else if (!top->title.empty()) {
    // A page may set its item's title directly, past the controller's cut.
    const std::string title = shownText(top->title);
    titleLabel_->setText(title);
    if (titleTextAttributes.font) titleLabel_->font = *titleTextAttributes.font;
    if (titleTextAttributes.color) titleLabel_->textColor = *titleTextAttributes.color;
    // Measured after the font is set. Sixty points stay free on each side: in a bar 320 wide, a
    // 250-point title is cut to 200 and starts at x 60. Below 120 the limit turns negative, hence
    // the clamp to zero in the frame.
    double w = std::min(TextMetrics::width(title, titleLabel_->font), bounds().width() - 2 * 60);
    titleLabel_->setFrame({(bounds().width() - w) / 2, 0, std::max(0.0, w), h});
    addSubview(titleLabel_);
    content_.push_back(titleLabel_);
  }
}

}  // namespace qf::uikit
