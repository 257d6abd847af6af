#pragma once

#include <memory>
#include <string>

#include "accountkit/service/RQUserModel.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// Edits the account's nickname. Save is enabled only while the text is a
// valid change; leaving with such a change unsaved asks first.
class RQASNickNameViewController : public RQASBaseViewController, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "RQASNickNameViewController";
  static constexpr size_t kMinLength = 4;
  static constexpr size_t kMaxLength = 32;

  // For the given account.
  static std::shared_ptr<RQASNickNameViewController> initFromNibWithUserModel(std::shared_ptr<RQUserModel> user);
  // For the logged-in account; none when nobody is logged in.
  static std::shared_ptr<RQASNickNameViewController> make();
  static void registerLayout();
  std::string className() const override { return "RQASNickNameViewController"; }

  // 4 to 32 UTF-16 units, the text as typed.
  static bool isValidNickname(const std::string& text);

  std::shared_ptr<uikit::TextField> textField() const;
  std::shared_ptr<uikit::Label> tipLabel() const;
  const std::shared_ptr<uikit::Button>& saveButton() const { return saveButton_; }
  const std::shared_ptr<RQUserModel>& currentModel() const { return currentModel_; }
  bool saved() const { return saved_; }

  void save();
  void popSelf() override;
  void dismissSelf() override;
  void textFieldDidChange();

  void viewDidLoad() override;
  bool textFieldShouldBeginEditing(uikit::TextField&) override { return true; }
  bool textFieldShouldReturn(uikit::TextField& field) override;

 private:
  // Leaves now, or asks first when a valid change is unsaved; `localised`
  // picks the alert's texts, `leave` is the base's way out.
  void leaveAsking(bool localised, void (RQASNickNameViewController::*leave)());
  void leaveByPop() { RQASBaseViewController::popSelf(); }
  void leaveByDismiss() { RQASBaseViewController::dismissSelf(); }
  bool isRootOfNavigation() const;

  std::shared_ptr<RQUserModel> currentModel_;
  std::shared_ptr<uikit::Button> saveButton_;
  bool saved_ = false;
};

}  // namespace qf::accountkit::ui
