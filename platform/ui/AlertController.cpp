/*
 * Runs an alert as a presented page and makes sure that whoever waits on it hears once if it goes
 * away without an answer. A tap enters at tapAction, which drops the unanswered handler, dismisses
 * and then runs the action's handler. Other ways off the screen arrive at leaveUnanswered, either
 * from viewWillDisappear or from the view's pageWillGoAway. The private view keeps no copy of the
 * alert's data; it looks up its owning controller each time it describes itself.
 */
#include "platform/ui/AlertController.h"

#include <atomic>
#include <utility>

#include "platform/ui/DumpText.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShownText.h"

namespace qf::uikit {
namespace {

class AlertControllerView : public View {
 public:
  using View::View;
  std::string className() const override { return "AlertControllerView"; }
  std::string describeContent() const override {
    auto alert = std::dynamic_pointer_cast<AlertController>(owningViewController());
    if (!alert) return {};
    std::string s = alert->preferredStyle() == AlertController::Style::Alert ? "alert" : "actionsheet";
    s += " title=" + dumpQuote(alert->title()) + " message=" + dumpQuote(alert->message) + " actions=[";
    const auto& acts = alert->actions();
    for (size_t i = 0; i < acts.size(); ++i) {
      s += i ? "," : "";
      s += dumpQuote(acts[i]->title);
      if (acts[i]->style == AlertAction::Style::Cancel) s += "(cancel)";
      if (acts[i]->style == AlertAction::Style::Destructive) s += "(destructive)";
      if (!acts[i]->enabled) s += "(disabled)";
    }
    return s + "]";
  }
  std::vector<std::string> visibleTexts() const override {
    auto alert = std::dynamic_pointer_cast<AlertController>(owningViewController());
    if (!alert) return {};
    std::vector<std::string> out{alert->title(), alert->message};
    for (auto& a : alert->actions()) out.push_back(a->title);
    return out;
  }
  // Dismissed; heard here also when a page presented over it is the one
  // that sees the transition.
  void pageWillGoAway() override {
    if (auto alert = std::dynamic_pointer_cast<AlertController>(owningViewController())) alert->leaveUnanswered();
  }
};

// One flag for the whole process; atomic, so it can be read and switched from different threads.
std::atomic<bool> available{true};

}  // namespace

bool AlertController::isAvailable() { return available.load(); }
void AlertController::setAvailable(bool on) { available.store(on); }

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message, Style style) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::string title, std::string msg, Style style)
    : message(shownText(msg)), style_(style) {
  ViewController::setTitle(title);
  modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  if (action) actions_.push_back(std::move(action));
}

void AlertController::loadView() {
  auto v = std::make_shared<AlertControllerView>(Screen::bounds());
  v->backgroundColor = Color::black(0.4);
  setView(v);
}

bool AlertController::tapAction(size_t index) {
  if (index >= actions_.size() || !actions_[index]->enabled) return false;
  // The dismissal or the handler may release the last outside references to the alert, and the
  // handler may change actions_, so both the controller and the action are held locally.
  auto keep = sharedController();
  auto action = actions_[index];
  // Must come before dismiss(), whose transition can reach leaveUnanswered and would report a
  // tapped alert as unanswered.
  unanswered_ = nullptr;
  dismiss(true);
  if (action->handler) action->handler(*action);
  return true;
}

void AlertController::leaveUnanswered() {
  // Emptying the member before the call makes a second notice of the same departure, or one caused
  // by the handler itself, find nothing to run. Without a handler leftUnanswered_ stays false, so
  // such an alert remains when it is uncovered.
  auto handler = std::exchange(unanswered_, nullptr);
  if (!handler) return;
  leftUnanswered_ = true;
  handler();
}

void AlertController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  leaveUnanswered();
}

void AlertController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Back from under a page after it was answered for: its buttons would
  // answer nothing.
  if (leftUnanswered_ && presentingViewController()) dismiss(false);
}

// A -1 handed straight to tapAction turns into the largest size_t and is refused there as out of
// range.
int AlertController::indexOfAction(const std::string& title) const {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i]->title == title) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qf::uikit
