/*
 * Shows an alert in a window of its own and gives the key status back afterwards. show() builds
 * the box afresh from the current title, message and buttons, remembers the key window and raises
 * the alert's window; clickButton tells the delegate and then dismisses. While shown, the alert
 * and its window own each other and self_ holds the alert as well, so dismissal is what lets them
 * be freed.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShownText.h"
#include "platform/ui/Window.h"

namespace qf::uikit {
namespace {

constexpr double kBoxWidth = 270;
constexpr double kAlertButtonHeight = 44;
constexpr double kAlertMargin = 16;

// Measures the text at the box's inner width, 270 - 2 * 16 = 238, with a height limit large enough
// not to matter. Empty text gets height 0, so it takes no room in the box.
std::shared_ptr<Label> textLabel(const std::string& text, const Font& font, double y) {
  auto label = std::make_shared<Label>(Rect{kAlertMargin, y, kBoxWidth - 2 * kAlertMargin, 0});
  label->font = font;
  label->numberOfLines = 0;
  label->textAlignment = TextAlignment::Center;
  label->setText(text);
  Size fit = label->sizeThatFits({kBoxWidth - 2 * kAlertMargin, 1e6});
  label->setFrame({kAlertMargin, y, kBoxWidth - 2 * kAlertMargin, text.empty() ? 0 : fit.height});
  return label;
}

}  // namespace

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message, std::weak_ptr<Delegate> delegate,
                                           const std::string& cancelButtonTitle,
                                           const std::vector<std::string>& otherButtonTitles) {
  auto alert = std::make_shared<AlertView>();
  alert->title = shownText(title);
  alert->message = shownText(message);
  alert->delegate = std::move(delegate);
  // Added ahead of the other titles, which gives cancel index 0; with an empty title the others
  // start at 0.
  if (!cancelButtonTitle.empty()) alert->setCancelButtonIndex(alert->addButtonWithTitle(cancelButtonTitle));
  for (const auto& t : otherButtonTitles) alert->addButtonWithTitle(t);
  return alert;
}

AlertView::AlertView() : View(Screen::bounds()) { backgroundColor = Color::black(0.4); }

// Stacks title, message and buttons by a running y, and sizes the box last, when its height is
// known. With a title 20 high and a message 16 high, y runs 20, 44, 80; two buttons then make the
// box 124 high, three make it 212.
void AlertView::build() {
  removeAllSubviews();
  setFrame(Screen::bounds());
  auto box = std::make_shared<View>();
  box->backgroundColor = Color::white();
  box->setClipsToBounds(true);
  double y = 20;
  auto titleLabel = textLabel(title, Font::bold(17), y);
  box->addSubview(titleLabel);
  y = titleLabel->frame().maxY() + (title.empty() ? 0 : 4);
  auto messageLabel = textLabel(message, Font::system(13), y);
  box->addSubview(messageLabel);
  y = messageLabel->frame().maxY() + 20;
  // Two buttons sit side by side; otherwise they are stacked, cancel last.
  std::vector<int> order(static_cast<size_t>(numberOfButtons()));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  bool sideBySide = numberOfButtons() == 2;
  if (!sideBySide && cancelButtonIndex() >= 0) {
    // Only the drawing order changes: with three buttons and cancel at 0 it becomes 1, 2, 0, and
    // each button still reports its original index.
    std::stable_partition(order.begin(), order.end(), [&](int i) { return i != cancelButtonIndex(); });
  }
  for (size_t k = 0; k < order.size(); ++k) {
    int index = order[k];
    Rect frame = sideBySide ? Rect{k * kBoxWidth / 2, y, kBoxWidth / 2, kAlertButtonHeight}
                            : Rect{0, y + k * kAlertButtonHeight, kBoxWidth, kAlertButtonHeight};
    auto button = std::make_shared<Button>(frame);
    button->setTitle(buttonTitleAtIndex(index));
    button->setTitleColor(Color::rgb(0, 122, 255));
    button->titleLabel()->font = index == cancelButtonIndex() ? Font::bold(17) : Font::system(17);
    // Weak because the alert owns the button that owns this closure.
    std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(sharedView());
    button->addAction(
        [weak, index](Control&) {
          if (auto self = weak.lock()) self->clickButton(index);
        },
        TouchUpInside);
    box->addSubview(button);
  }
  double buttonsHeight = (sideBySide ? 1 : numberOfButtons()) * kAlertButtonHeight;
  double height = y + buttonsHeight;
  box->setFrame({(Screen::width() - kBoxWidth) / 2, (Screen::height() - height) / 2, kBoxWidth, height});
  addSubview(box);
}

void AlertView::show() {
  if (visible_) return;
  build();
  // Read before the alert's own window becomes key, or the alert would remember itself as the
  // window to return to.
  previousKey_ = Application::shared().keyWindow();
  window_ = std::make_shared<Window>(Screen::bounds());
  window_->windowLevel = Window::kLevelAlert;
  window_->backgroundColor = Color::clear();
  window_->addSubview(sharedView());
  window_->makeKeyAndVisible();
  visible_ = true;
  self_ = std::static_pointer_cast<AlertView>(sharedView());
}

void AlertView::dismissWithClickedButtonIndex(int, bool) {
  if (!visible_) return;
  visible_ = false;
  // Moving both members out breaks the ownership cycle and leaves the alert ready for another
  // show(); the locals keep alert and window alive until the steps below are done.
  auto keep = std::move(self_);
  auto window = std::move(window_);
  removeFromSuperview();
  if (window) window->hide();
  // The earlier window is held weakly and may be gone or hidden by now; then no window is made key
  // here.
  if (auto previous = previousKey_.lock(); previous && previous->isVisible()) previous->makeKey();
}

bool AlertView::clickButton(int index) {
  if (!has(index)) return false;
  // The delegate may drop its reference or dismiss the alert during the call, so the alert is held
  // until the end; a repeated dismissal does nothing.
  auto keep = sharedView();
  if (auto d = delegate.lock()) d->alertViewClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
  return true;
}

std::string AlertView::describeContent() const {
  return "alert title=" + dumpQuote(title) + " message=" + dumpQuote(message) + " " + describeButtons();
}

}  // namespace qf::uikit
