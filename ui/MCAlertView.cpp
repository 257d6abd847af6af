/*
 * Shows one alert at a time and reports the chosen button's index. The factories funnel into
 * initWithTitleArray, which builds the alert on the available system class;
 * showWithCompletionBlock posts present, which drops an alert still up, puts the holder into the
 * shared container and shows the new one. Both system classes answer through clickedIndex, which
 * runs the callback and then posts a clean-up that hides the alert window unless another alert has
 * entered the container.
 */
#include "ui/MCAlertView.h"

#include "platform/runtime/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "ui/MCAlertContainerViewController.h"
#include "ui/MCAlertButtons.h"
#include "ui/UIApplicationMCAlertView.h"

namespace qf::ui {

std::shared_ptr<MCAlertView> MCAlertView::showWithMessage(const std::string& message) {
  return showWithTitle("", message);
}

std::shared_ptr<MCAlertView> MCAlertView::showWithTitle(const std::string& title, const std::string& message) {
  auto alert = initWithTitle(title, message, "确定");
  alert->showWithCompletionBlock(nullptr);
  return alert;
}

std::shared_ptr<MCAlertView> MCAlertView::initWithTitle(const std::string& title, const std::string& message,
                                                        const std::string& cancelButtonTitle) {
  return initWithTitleArray(title, message, cancelButtonTitle, {});
}

std::shared_ptr<MCAlertView> MCAlertView::initWithMessage(const std::string& message,
                                                          const std::string& cancelButtonTitle,
                                                          const std::vector<std::string>& otherButtonTitles) {
  return initWithTitle("", message, cancelButtonTitle, otherButtonTitles);
}

std::shared_ptr<MCAlertView> MCAlertView::initWithTitle(const std::string& title, const std::string& message,
                                                        const std::string& cancelButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles) {
  return initWithTitleArray(title, message, cancelButtonTitle, untilFirstEmpty(otherButtonTitles));
}

std::shared_ptr<MCAlertView> MCAlertView::initWithTitleArray(const std::string& title, const std::string& message,
                                                             const std::string& cancelButtonTitle,
                                                             const std::vector<std::string>& otherButtonTitleArray) {
  auto holder = std::make_shared<MCAlertView>();
  // Weak, because the holder owns the alert whose actions keep this pointer.
  std::weak_ptr<MCAlertView> weak = holder;
  auto answer = [weak](int index) { return answerWith(weak, index); };
  if (uikit::AlertController::isAvailable()) {
    auto alert = uikit::AlertController::make(title, message, uikit::AlertController::Style::Alert);
    // Cancel plus two others gives 0, 1 and 2; with an empty cancel title the first of the others
    // takes 0 instead.
    int index = 0;
    if (!cancelButtonTitle.empty()) {
      alert->addAction(uikit::AlertAction::make(cancelButtonTitle, uikit::AlertAction::Style::Cancel, answer(index++)));
    }
    for (const auto& t : otherButtonTitleArray) {
      alert->addAction(uikit::AlertAction::make(t, uikit::AlertAction::Style::Default, answer(index++)));
    }
    holder->alertController = alert;
  } else {
    // Here the holder is the delegate, and answers come back through alertViewClickedButtonAtIndex
    // instead of per-button handlers.
    holder->alertView = uikit::AlertView::make(title, message, holder, cancelButtonTitle, otherButtonTitleArray);
  }
  return holder;
}

void MCAlertView::showWithCompletionBlock(std::function<void(int)> block) {
  completeBlock = std::move(block);
  // The task owns the holder: a caller of showWithMessage may ignore the returned pointer, and the
  // container does not hold it until present runs.
  auto self = std::static_pointer_cast<MCAlertView>(sharedController());
  platform::RunLoop::main().post([self] { self->present(); });
}

void MCAlertView::present() {
  auto container = UIApplicationMCAlertView::alertContainer();
  auto window = UIApplicationMCAlertView::alertWindow();
  // Only one alert at a time: the one still up goes, unanswered, and its
  // holder with it (releasing its callback).
  for (const auto& child : std::vector(container->children())) {
    // The loop uses a copy because drop takes the child out of the container. This holder is
    // skipped, so showing it again does not wipe its own alert.
    if (auto other = std::dynamic_pointer_cast<MCAlertView>(child); other && other.get() != this) other->drop();
  }
  container->addChild(sharedController());
  if (alertController) {
    // show may run only after a dismissal, so it captures the alert itself and does not depend on
    // a member that drop or the clean-up may have reset.
    auto alert = alertController;
    auto show = [window, container, alert] {
      window->makeKeyAndVisible();
      container->present(alert, true);
    };
    // A controller presents one other at a time, so an alert still presented has to go first; show
    // then runs as the completion of its dismissal.
    if (container->presentedViewController()) {
      container->dismiss(false, show);
    } else {
      show();
    }
  } else if (alertView) {
    alertView->show();
  }
}

void MCAlertView::drop() {
  // Buttons count from 0, so -1 names none of them.
  if (alertView) alertView->dismissWithClickedButtonIndex(-1, false);
  alertView.reset();
  alertController.reset();
  // Frees whatever the callback captured, and a late clickedIndex on this holder then finds
  // nothing to call.
  completeBlock = nullptr;
  removeFromParent();
}

void MCAlertView::clickedIndex(int index) {
  // Runs a copy, so a callback that shows this holder again may replace completeBlock while it
  // runs.
  if (auto block = completeBlock) block(index);
  auto self = std::static_pointer_cast<MCAlertView>(sharedController());
  // Posted after the callback, so an alert shown from it has its present queued ahead and is
  // already in the container when the children are checked. Waiting also keeps the system alert
  // alive until its own click handling has returned.
  platform::RunLoop::main().post([self] {
    self->alertController.reset();
    self->alertView.reset();
    self->removeFromParent();
    // An answer that opened the next alert leaves the window to that one.
    if (!UIApplicationMCAlertView::alertContainer()->children().empty()) return;
    UIApplicationMCAlertView::alertWindow()->hide();
    // Passes key status on to the first window that is not the alert's, so that input goes to the
    // app again.
    for (const auto& w : uikit::Application::shared().windows()) {
      if (w != UIApplicationMCAlertView::alertWindow()) {
        w->makeKey();
        break;
      }
    }
  });
}

void MCAlertView::alertViewClickedButtonAtIndex(uikit::AlertView&, int index) { clickedIndex(index); }

}  // namespace qf::ui
