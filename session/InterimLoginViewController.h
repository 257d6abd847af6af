#pragma once

#include <functional>
#include <memory>
#include <string>

#include "session/LoginPage.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class Button;
class Label;
class TextField;
}  // namespace qf::uikit

namespace qf::session {

// The interim login page: account, password, "登录" and "关闭". A login
// through the account kit or a close dismisses it; the completion runs once
// the page is gone.
class InterimLoginViewController : public shell::ZQRBaseViewController, public LoginScreen {
 public:
  std::string className() const override { return "InterimLoginViewController"; }
  void viewDidLoad() override;
  void setCompletion(std::function<void()> completion) override { completion_ = std::move(completion); }

  void login();
  void close();

 private:
  void finish();
  std::function<void()> completion_;
  std::shared_ptr<uikit::TextField> account_;
  std::shared_ptr<uikit::TextField> password_;
  std::shared_ptr<uikit::Label> message_;
  bool busy_ = false;
  bool finished_ = false;
};

}  // namespace qf::session
