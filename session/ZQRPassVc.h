#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "model/ZQRNetworkModel.h"
#include "session/CheckObject.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::ui {
class AnimationLabel;
class LongPressButton;
}  // namespace qf::ui
namespace qf::uikit {
class Button;
}

namespace qf::session {

class SafeInput;
class ShortMsSendBox;

// One six-digit trade-password entry. A flow is a chain of these pages on one
// navigation stack sharing one CheckObject; `kind` fixes the role:
// 0 current password, 1 new and 2 confirmation (change); 3 new and 4
// confirmation (reset); 5 new and 6 confirmation (first setting); 7 check
// before an action.
class ZQRPassVc : public shell::ZQRMineScrollVc {
 public:
  static constexpr double kNextDelay = 0.25;
  static constexpr const char* kForgotText = "忘记支付密码?";
  static constexpr const char* kMismatchText = "两次输入不一致,请重新输入";
  static constexpr const char* kServiceErrorText = "服务异常，请一会再试";

  std::string className() const override { return "ZQRPassVc"; }

  static std::string titleForKind(int kind);
  static std::string promptForKind(int kind);
  // The button title; none on the new-entry kinds.
  static std::string buttonTitleForKind(int kind);
  // The prompt of a refused verification; never shows a missing value.
  static std::string refusalText(const std::string& code, const std::string& message, const std::string& remainNum,
                                 const std::string& remianMinute);

  void setCompleteBlock(std::function<void(int, const nlohmann::json&)> block);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void configInfo(const std::string& text, bool red);
  void btnAction();
  void checkPassAction();
  void gotoNextPassVc();
  std::shared_ptr<CheckObject> loadCheck();
  void newPassPost();
  void messageHandle();
  void commonHandle(const std::shared_ptr<model::ZQRNetworkModel>& reply, bool success);
  void successAction(int index);
  void noSameLoad();
  void backAction();
  void animBack(bool animated);
  void popAction(bool animated);
  std::string currentName() const { return kind == 6 ? "IdPassSetVc" : ""; }
  int nextPkind() const;
  bool checkBool() const { return kind == 0 || kind == 7; }
  bool newBool() const { return kind == 1 || kind == 3 || kind == 5; }
  bool secondBool() const { return kind == 2 || kind == 4 || kind == 6; }

  int kind = 0;
  std::shared_ptr<CheckObject> check = std::make_shared<CheckObject>();
  std::shared_ptr<SafeInput> input;
  std::shared_ptr<ui::LongPressButton> btn;
  std::shared_ptr<ui::AnimationLabel> label;
  std::shared_ptr<uikit::Button> forgotButton;
  // The SMS box while the flow needs it.
  std::shared_ptr<ShortMsSendBox> box;

 private:
  std::shared_ptr<ZQRPassVc> self() { return std::static_pointer_cast<ZQRPassVc>(sharedController()); }
  void openForgot();
};

}  // namespace qf::session
