/*
 * Builds a settings row and adds its optional parts on demand: the setters create a part at first
 * use and reuse it afterwards. Title, right label and separator are found again by tag, whereas
 * arrow and switch are kept as members. A touch greys the row; its end schedules the return to
 * white and runs the click closure, and a cancelled touch waits for the pan notification instead.
 */
#include "features/mine/base/ItemView.h"

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"

namespace qf::mine {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<ItemView> ItemView::initWithOff(double y, int64_t tag, const std::string& title, bool arrow,
                                                Click click) {
  const double w = uikit::Screen::width();
  auto row = std::make_shared<ItemView>(Rect{0, y, w, kHeight});
  row->tag = tag;
  row->backgroundColor = Color::white();
  row->click_ = std::move(click);
  auto label = std::make_shared<uikit::Label>(Rect{20, 0, w - 150, kHeight});
  label->tag = kTitleTag;
  label->font = uikit::Font::system(16);
  label->textColor = Color::rgb(83, 83, 83);
  label->setText(title);
  row->addSubview(label);
  row->setHasArrow(arrow);
  // The observer needs a weak pointer to the row, so it is registered here, where the shared
  // pointer already exists, and not in a constructor.
  platform::NotificationCenter::defaultCenter().addObserver<ItemView>(
      std::weak_ptr<ItemView>(row), kPanEndedNotification, nullptr,
      [](ItemView& self, const platform::Notification&) { self.panGestureMessage(); });
  return row;
}

std::shared_ptr<uikit::Label> ItemView::titleLabel() const {
  return std::dynamic_pointer_cast<uikit::Label>(const_cast<ItemView*>(this)->viewWithTag(kTitleTag));
}

std::shared_ptr<uikit::Label> ItemView::rightLabel() const {
  return std::dynamic_pointer_cast<uikit::Label>(const_cast<ItemView*>(this)->viewWithTag(kRightTag));
}

// Repeating the current state adds no second arrow. The right label is placed again in either
// case, because its end depends on the arrow.
void ItemView::setHasArrow(bool arrow) {
  if (arrow && !arrow_) {
    arrow_ = std::make_shared<uikit::ImageView>(Rect{uikit::Screen::width() - 30, 18.5, 8, 13},
                                                uikit::Image::named("arrow1"));
    addSubview(arrow_);
  } else if (!arrow && arrow_) {
    arrow_->removeFromSuperview();
    arrow_.reset();
  }
  placeRight();
}

// Ends the label 40 from the edge beside an arrow and 20 without one: on a width of 375 it spans
// 135 to 335, or 155 to 355.
void ItemView::placeRight() {
  auto right = rightLabel();
  if (!right) return;
  const double end = uikit::Screen::width() - (arrow_ ? 40 : 20);
  right->setFrame(Rect{end - 200, 0, 200, kHeight});
}

void ItemView::configRightTitle(const std::string& text) {
  auto right = rightLabel();
  if (!right) {
    right = std::make_shared<uikit::Label>();
    right->tag = kRightTag;
    right->font = uikit::Font::system(14);
    right->textAlignment = uikit::TextAlignment::Right;
    right->textColor = Color::rgb(153, 153, 153);
    addSubview(right);
    // placeRight finds the label by its tag, so tag and addSubview have to come before this call.
    placeRight();
  }
  right->setText(text);
}

// True picks grey, false yellow. A missing label is created empty first, so the colour is there
// when configRightTitle later sets the text.
void ItemView::setRightYellow(bool grey) {
  auto right = rightLabel();
  if (!right) {
    configRightTitle("");
    right = rightLabel();
  }
  right->textColor = grey ? Color::rgb(153, 153, 153) : Color::rgb(198, 165, 99);
}

void ItemView::configSwitch(bool on) {
  if (!switch_) {
    switch_ = std::make_shared<uikit::Switch>(Rect{uikit::Screen::width() - 74, 10, 50, 30});
    // The row owns the switch and the switch owns this action; a strong pointer here would close a
    // cycle and keep the row alive.
    std::weak_ptr<ItemView> weak = std::static_pointer_cast<ItemView>(sharedView());
    switch_->addAction(
        [weak](uikit::Control& control) {
          auto self = weak.lock();
          if (self && self->swithBlock_) self->swithBlock_(static_cast<uikit::Switch&>(control).isOn());
        },
        uikit::ValueChanged);
    addSubview(switch_);
  }
  switch_->setOn(on);
}

void ItemView::setAddLine(bool line) {
  auto existing = viewWithTag(kLineTag);
  if (line && !existing) {
    auto separator = std::make_shared<uikit::View>(Rect{16, kHeight - 0.5, uikit::Screen::width() - 16, 0.5});
    separator->tag = kLineTag;
    separator->backgroundColor = Color::rgb(219, 219, 219);
    addSubview(separator);
  } else if (!line && existing) {
    existing->removeFromSuperview();
  }
}

void ItemView::touchesBegan(const std::vector<uikit::Touch>&) { backgroundColor = Color::rgb(230, 230, 230); }

void ItemView::touchesEnded(const std::vector<uikit::Touch>&) {
  // Runs even when taps are stopped, so such a row still loses its highlight.
  unhighlightLater();
  if (!actionStop_ && click_) click_(tag);
}

// A touch the page's scroll view took over keeps the highlight until the
// pan ends.
void ItemView::touchesCancelled(const std::vector<uikit::Touch>&) {}

void ItemView::panGestureMessage() { backgroundColor = Color::white(); }

// The delay keeps a quick tap visible for 0.2 seconds; the weak pointer lets the row go away in
// the meantime.
void ItemView::unhighlightLater() {
  std::weak_ptr<ItemView> weak = std::static_pointer_cast<ItemView>(sharedView());
  platform::RunLoop::main().postAfter(kUnhighlightSeconds, [weak] {
    if (auto self = weak.lock()) self->backgroundColor = Color::white();
  });
}

}  // namespace qf::mine
