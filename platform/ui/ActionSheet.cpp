/*
 * Lays out an action sheet from its numbered titles and reports a tap to the delegate by number.
 * showInView sizes the sheet to the window, builds the panel and attaches it; a tap then runs
 * through clickButton, which tells the delegate and dismisses. Titles and the cancel index are
 * read while building, so a button added to a visible sheet appears only at its next showing.
 * visible_ and self_ change together, the sheet owning itself from showing to dismissal.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace qf::uikit {
namespace {

constexpr double kButtonHeight = 57;
constexpr double kMargin = 10;

}  // namespace

std::shared_ptr<ActionSheet> ActionSheet::make(std::string title, std::weak_ptr<Delegate> delegate,
                                               const std::string& destructiveButtonTitle) {
  auto sheet = std::make_shared<ActionSheet>();
  sheet->title = std::move(title);
  sheet->delegate = std::move(delegate);
  // Added before any other button, so its index is 0; without a title destructiveIndex_ stays -1
  // and matches no button.
  if (!destructiveButtonTitle.empty()) sheet->destructiveIndex_ = sheet->addButtonWithTitle(destructiveButtonTitle);
  return sheet;
}

ActionSheet::ActionSheet() { backgroundColor = Color::black(0.4); }

void ActionSheet::build() {
  removeAllSubviews();
  const double width = bounds().width() - 2 * kMargin;
  auto panel = std::make_shared<View>();
  panel->backgroundColor = Color::white(0.95);
  double y = 0;
  if (!title.empty()) {
    auto label = std::make_shared<Label>(Rect{0, 0, width, 44});
    label->setText(title);
    label->font = Font::system(13);
    label->textAlignment = TextAlignment::Center;
    panel->addSubview(label);
    y = 44;
  }
  // The sheet owns its buttons through the view tree, so a strong capture here would form a cycle.
  std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(sharedView());
  auto addButton = [&](int index, const std::shared_ptr<View>& into, double at) {
    auto button = std::make_shared<Button>(Rect{0, at, width, kButtonHeight});
    button->setTitle(buttonTitleAtIndex(index));
    button->setTitleColor(index == destructiveIndex_ ? Color::rgb(255, 59, 48) : Color::rgb(0, 122, 255));
    button->addAction(
        [weak, index](Control&) {
          if (auto self = weak.lock()) self->clickButton(index);
        },
        TouchUpInside);
    into->addSubview(button);
  };
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i == cancelButtonIndex()) continue;
    addButton(i, panel, y);
    y += kButtonHeight;
  }
  double bottom = bounds().height() - kMargin;
  if (cancelButtonIndex() >= 0) {
    auto cancel = std::make_shared<View>(Rect{kMargin, bottom - kButtonHeight, width, kButtonHeight});
    cancel->backgroundColor = Color::white();
    addButton(cancelButtonIndex(), cancel, 0);
    addSubview(cancel);
    bottom -= kButtonHeight + 8;
  }
  // On a sheet 568 high with a title, two buttons and cancel, bottom goes from 558 to 493 and y is
  // 158, so the panel starts at 335.
  panel->setFrame({kMargin, bottom - y, width, y});
  addSubview(panel);
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  if (visible_ || !view) return;
  auto window = view->window();
  if (!window) return;
  // build() lays out from bounds(), so the frame has to be set first.
  setFrame(window->bounds());
  build();
  window->addSubview(sharedView());
  visible_ = true;
  self_ = std::static_pointer_cast<ActionSheet>(sharedView());
}

void ActionSheet::dismissWithClickedButtonIndex(int, bool) {
  if (!visible_) return;
  visible_ = false;
  // self_ and the superview may hold the last references; the local one keeps the sheet alive
  // until this method returns.
  auto keep = std::move(self_);
  removeFromSuperview();
}

bool ActionSheet::clickButton(int index) {
  if (!has(index)) return false;
  auto keep = sharedView();
  // A delegate that dismisses the sheet itself is fine: the dismissal below then finds visible_
  // false and returns.
  if (auto d = delegate.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
  return true;
}

std::string ActionSheet::describeContent() const {
  return "actionsheet title=" + dumpQuote(title) + " " + describeButtons(destructiveIndex_, "destructive");
}

}  // namespace qf::uikit
