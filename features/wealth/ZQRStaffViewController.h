#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextField.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::platform {
class Notification;
class ObserverToken;
}  // namespace qf::platform
namespace qf::uikit {
class Button;
class Control;
class ScrollView;
}  // namespace qf::uikit
namespace qf::ui {
class ZQRButton;
}

namespace qf::wealth {

// The staff check ("员工理财专享"): a logged-in user enters an employee
// account and password; an accepted pair opens the staff-only list and
// reloads the user's data, a rejected one shows the failure box.
class ZQRStaffViewController : public shell::ZQRBaseViewController, public uikit::TextField::Delegate {
 public:
  // Buttons of the failure box: 0 leaves the page, the other one empties the form.
  static constexpr int64_t kLeaveTag = 0;
  static constexpr int64_t kRetryTag = 1;
  // The form moves only for a field closer than this to the keyboard.
  static constexpr double kKeyboardGap = 30;

  ~ZQRStaffViewController() override;
  std::string className() const override { return "ZQRStaffViewController"; }

  void viewDidLoad() override;
  void cheackBtnClick();
  void showPassWordBtnClick();
  void showBtnClick(int64_t tag);
  void controlTouchDown();
  void showFailureBox();

  // --- text fields
  bool textFieldShouldBeginEditing(uikit::TextField& field) override;
  void textFieldDidBeginEditing(uikit::TextField& field) override;
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& text) override;

  std::shared_ptr<uikit::ScrollView> mainScrollView;
  std::shared_ptr<uikit::View> connierView;
  std::shared_ptr<uikit::TextField> staffAcountTextView;
  std::shared_ptr<uikit::TextField> passWordTextFiled;
  std::shared_ptr<ui::ZQRButton> cheackInfoBtn;
  std::shared_ptr<uikit::Button> eyeButton;
  std::shared_ptr<uikit::View> showView;
  std::shared_ptr<uikit::View> showConneriView;
  const std::shared_ptr<uikit::Control>& maskControl() const { return mask_; }

 private:
  std::shared_ptr<ZQRStaffViewController> self() {
    return std::static_pointer_cast<ZQRStaffViewController>(sharedController());
  }
  bool barTranslucent() const;
  void textDidChange();
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide();

  std::weak_ptr<uikit::TextField> editingField_;
  std::shared_ptr<uikit::Control> mask_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::wealth
