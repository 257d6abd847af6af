/*
 * Lays out a row of equally wide buttons and keeps one of them selected. Taps and setSegmentIndex
 * both end in buttonClick, which works out the index from the button's tag, repaints through
 * recolour and then tells the delegate. Create it through make, because buildButtons needs a
 * shared pointer to the view, which does not exist yet inside the constructor.
 */
#include "ui/ZQSegmentView.h"

namespace qf::ui {

std::shared_ptr<ZQSegmentView> ZQSegmentView::make(uikit::Rect frame, std::vector<std::string> items,
                                                   uikit::Color tintColor, double radius) {
  auto view = std::make_shared<ZQSegmentView>(frame, std::move(items), tintColor, radius);
  view->buildButtons();
  return view;
}

ZQSegmentView::ZQSegmentView(uikit::Rect frame, std::vector<std::string> items, uikit::Color tintColor, double radius)
    : View(frame), titleItems_(std::move(items)), tint_(tintColor), radius_(radius) {}

void ZQSegmentView::buildButtons() {
  const size_t n = titleItems_.size();
  // An empty list would lead to a division by zero below, and a second run would add every button
  // twice.
  if (n == 0 || !buttons_.empty()) return;
  const double w = frame().width(), h = frame().height();
  double inset = 0, available = w;
  if (radius_ > 0) {
    setClipsToBounds(true);
    layer()->cornerRadius = radius_;
    layer()->borderWidth = 1;
    layer()->borderColor = tint_;
    inset = 1;
    // Takes off the border on both sides and the n - 1 separators. For w 304 and three items this
    // leaves 300, so each button is 100 wide and they start at x 1, 102 and 203.
    available = w - static_cast<double>(n - 1) - 2;
  }
  const double width = available / static_cast<double>(n);
  // The view owns the buttons, so a strong capture in their actions would keep it alive for good.
  std::weak_ptr<ZQSegmentView> weak = std::static_pointer_cast<ZQSegmentView>(sharedView());
  double x = inset;
  for (size_t i = 0; i < n; ++i) {
    auto button = std::make_shared<uikit::Button>(uikit::Rect{x, inset, width, h - 2 * inset});
    button->tag = kButtonTagBase + static_cast<int64_t>(i);
    button->setTitle(titleItems_[i]);
    button->titleLabel()->font = uikit::Font::system(15);
    button->addAction(
        [weak](uikit::Control& c) {
          if (auto self = weak.lock()) self->buttonClick(static_cast<uikit::Button&>(c));
        },
        uikit::TouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
    x = button->frame().maxX();
    if (radius_ > 0) {
      if (i + 1 < n) {
        auto separator = std::make_shared<uikit::View>(uikit::Rect{x, inset, 1, h - 2 * inset});
        separator->backgroundColor = tint_;
        addSubview(separator);
      }
      x += 1;
    }
  }
}

std::shared_ptr<uikit::Button> ZQSegmentView::buttonAt(size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

void ZQSegmentView::layoutSubviews() {
  View::layoutSubviews();
  // The colours wait for the first layout because recolour reads the superview's background; later
  // layouts do not repaint.
  if (!firstLayout_) return;
  firstLayout_ = false;
  backgroundColor = tint_;
  recolour();
}

void ZQSegmentView::recolour() {
  auto parent = superview();
  const auto around = parent ? parent->backgroundColor : std::nullopt;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto& b = *buttons_[i];
    if (i == selected_) {
      b.backgroundColor = tint_;
      b.setTitleColor(around.value_or(uikit::Color::clear()));
    } else {
      b.backgroundColor = around;
      b.setTitleColor(tint_);
    }
  }
}

void ZQSegmentView::setSegmentIndex(size_t index) {
  if (index == selected_ || index >= numberOfSegments()) return;
  if (auto b = buttonAt(index)) buttonClick(*b);
}

void ZQSegmentView::buttonClick(uikit::Button& button) {
  const int64_t index = button.tag - kButtonTagBase;
  // Tapping the selected segment again stops here, so the delegate hears only of real changes.
  if (index < 0 || static_cast<size_t>(index) >= buttons_.size() || static_cast<size_t>(index) == selected_) return;
  selected_ = static_cast<size_t>(index);
  recolour();
  // The delegate may drop the last other reference to this view during the call.
  auto keep = sharedView();
  if (auto d = delegate.lock()) d->segmentViewValueChanged(*this, selected_);
}

}  // namespace qf::ui
