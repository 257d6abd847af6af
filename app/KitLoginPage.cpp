#include "app/KitLoginPage.h"

#include "accountkit/ui/login/RQASLoginViewController.h"

namespace qf::app {
namespace {

// Held only while the gate sets the completion: the presented screen belongs
// to its navigation controller, and a closure on a screen already gone has
// nothing to run on.
class KitLoginScreen : public session::LoginScreen {
 public:
  explicit KitLoginScreen(std::weak_ptr<accountkit::ui::RQASLoginViewController> screen)
      : screen_(std::move(screen)) {}
  void setCompletion(std::function<void()> completion) override {
    if (auto screen = screen_.lock()) screen->completion = std::move(completion);
  }

 private:
  std::weak_ptr<accountkit::ui::RQASLoginViewController> screen_;
};

}  // namespace

std::shared_ptr<session::LoginScreen> KitLoginPage::presentViewControllerFrom(
    const std::shared_ptr<uikit::ViewController>& presenter) {
  if (!presenter) return nullptr;
  // The kit's own entry: a screen that cannot be built says so and shows nothing.
  auto screen =
      accountkit::ui::RQASBaseViewController::presentViewControllerFrom<accountkit::ui::RQASLoginViewController>(
          presenter.get());
  if (!screen) return nullptr;
  return std::make_shared<KitLoginScreen>(screen);
}

}  // namespace qf::app
