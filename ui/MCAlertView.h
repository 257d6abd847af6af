#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

namespace qf::uikit {
class AlertController;
}

namespace qf::ui {

// A system alert that answers through one callback with the index of the
// chosen button: the cancel button, when given, is 0 and the others follow
// in order. It uses the alert controller where the system has one, else the
// older alert view, and appears in the alert window. The holder lives from
// its show until the clean-up after its answer, as a child of the alert
// window's container.
class MCAlertView : public uikit::ViewController, public uikit::AlertView::Delegate {
 public:
  std::string className() const override { return "MCAlertView"; }

  // "确定" only, no title, shown at once without a callback.
  static std::shared_ptr<MCAlertView> showWithMessage(const std::string& message);
  static std::shared_ptr<MCAlertView> showWithTitle(const std::string& title, const std::string& message);
  static std::shared_ptr<MCAlertView> initWithTitle(const std::string& title, const std::string& message,
                                                    const std::string& cancelButtonTitle);
  // The title list ends at its first empty entry.
  static std::shared_ptr<MCAlertView> initWithMessage(const std::string& message, const std::string& cancelButtonTitle,
                                                      const std::vector<std::string>& otherButtonTitles);
  static std::shared_ptr<MCAlertView> initWithTitle(const std::string& title, const std::string& message,
                                                    const std::string& cancelButtonTitle,
                                                    const std::vector<std::string>& otherButtonTitles);
  // The builder: every title of the list.
  static std::shared_ptr<MCAlertView> initWithTitleArray(const std::string& title, const std::string& message,
                                                         const std::string& cancelButtonTitle,
                                                         const std::vector<std::string>& otherButtonTitleArray);

  // Stores the callback (may be empty) and shows the alert on the next turn
  // of the main queue. Another alert still up leaves at once, unanswered.
  void showWithCompletionBlock(std::function<void(int)> block);
  // The common answer path: the callback at once, the clean-up later.
  void clickedIndex(int index);
  void alertViewClickedButtonAtIndex(uikit::AlertView& alertView, int index) override;

  std::function<void(int)> completeBlock;
  // One of the two is set until the clean-up after the answer.
  std::shared_ptr<uikit::AlertController> alertController;
  std::shared_ptr<uikit::AlertView> alertView;

 private:
  void present();
  // Takes the alert away without an answer and leaves the container.
  void drop();
};

}  // namespace qf::ui
