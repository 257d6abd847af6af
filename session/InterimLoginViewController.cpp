/*
 * Lays out a small login form, sends the entries to the account kit and dismisses itself after a
 * login or a close. `busy_` covers a running request and `finished_` marks a page on its way out.
 * A failed login leaves the form open with a message, so the user can try again.
 */
#include "session/InterimLoginViewController.h"

#include "accountkit/service/RQASUserManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace qf::session {

void InterimLoginViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  setTitle("登录");
  double width = uikit::Screen::bounds().width();
  auto& root = view();
  root->backgroundColor = uikit::Color::rgb(243, 244, 248);

  // The controls stack with 10-point gaps: this field ends at 90 + 44 = 134 and the next begins at
  // 144. Moving one means moving those below it.
  account_ = std::make_shared<uikit::TextField>(uikit::Rect{20, 90, width - 40, 44});
  account_->placeholder = "手机号/邮箱";
  password_ = std::make_shared<uikit::TextField>(uikit::Rect{20, 144, width - 40, 44});
  password_->placeholder = "密码";
  password_->secureTextEntry = true;
  message_ = std::make_shared<uikit::Label>(uikit::Rect{20, 198, width - 40, 20});
  message_->textColor = uikit::Color::rgb(240, 72, 72);

  auto loginButton = std::make_shared<uikit::Button>(uikit::Rect{20, 228, width - 40, 44});
  loginButton->setTitle("登录");
  loginButton->backgroundColor = uikit::Color::rgb(37, 145, 255);
  auto closeButton = std::make_shared<uikit::Button>(uikit::Rect{20, 282, width - 40, 44});
  closeButton->setTitle("关闭");
  closeButton->setTitleColor(uikit::Color::rgb(153, 153, 153));

  auto self = std::static_pointer_cast<InterimLoginViewController>(sharedController());
  loginButton->addTarget<InterimLoginViewController>(
      self, [](InterimLoginViewController& page, uikit::Control&) { page.login(); }, uikit::TouchUpInside);
  closeButton->addTarget<InterimLoginViewController>(
      self, [](InterimLoginViewController& page, uikit::Control&) { page.close(); }, uikit::TouchUpInside);
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{account_, password_, message_,
                                                                            loginButton, closeButton})
    root->addSubview(v);
}

void InterimLoginViewController::login() {
  // A second tap during a request, or one after the page has finished, sends nothing.
  if (busy_ || finished_) return;
  if (account_->text().empty() || password_->text().empty()) {
    message_->setText("请输入账号和密码");
    return;
  }
  busy_ = true;
  message_->setText("");
  // The request may outlast the page, so both replies hold it weakly and do nothing once it is
  // gone.
  std::weak_ptr<InterimLoginViewController> weak =
      std::static_pointer_cast<InterimLoginViewController>(sharedController());
  accountkit::RQASUserManager::defaultUserManager().loginWithAccount(
      account_->text(), password_->text(), std::nullopt, std::nullopt,
      [weak](std::shared_ptr<accountkit::RQUserModel>) {
        if (auto page = weak.lock()) {
          // Cleared on either outcome; after a failure the login button would otherwise stay
          // without effect.
          page->busy_ = false;
          page->finish();
        }
      },
      [weak](const std::optional<accountkit::RQASError>&, const nlohmann::json&, const std::string& message) {
        if (auto page = weak.lock()) {
          page->busy_ = false;
          page->message_->setText(message.empty() ? "登录失败" : message);
        }
      });
}

void InterimLoginViewController::close() {
  // `finish` sets the flag before the dismissal starts, so a second tap on the button is ignored.
  if (!finished_) finish();
}

void InterimLoginViewController::finish() {
  finished_ = true;
  // The page stays alive until the dismissal has ended, even if its presenter lets go of it first.
  auto keep = sharedController();
  auto completion = std::move(completion_);
  // A moved-from function has an unspecified value, so it is emptied explicitly; a later `finish`
  // then finds no completion to run.
  completion_ = nullptr;
  dismiss(true, [keep, completion] {
    if (completion) completion();
  });
}

}  // namespace qf::session
