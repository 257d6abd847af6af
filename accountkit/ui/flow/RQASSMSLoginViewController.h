/*
 * Shows one screen that takes a phone number, an SMS code and, at times, a captcha, together with
 * a country table run by its own controller. The views are handed out by accessors, while the
 * state kept here is the table controller, the chosen country, the captcha id and the observer
 * handles. Two static functions turn the typed text into the number to send, one for the SMS
 * request and one for the login.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "accountkit/service/RQASCountryCodeModel.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "accountkit/ui/flow/RQASCountryCodeTableController.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// The older one-screen login by SMS code: number, code, an image captcha
// when the service asks for one, and the login.
class RQASSMSLoginViewController : public RQASBaseViewController {
 public:
  static constexpr const char* kLayoutName = "RQASSMSLoginViewController";
  static constexpr const char* kTimerIdentifier = "RQASSMSLoginViewController";
  static constexpr double kCaptchaRowHeight = 46;

  static void registerLayout();
  ~RQASSMSLoginViewController() override;
  std::string className() const override { return "RQASSMSLoginViewController"; }
  // Registers the layout on first need, so nobody has to call registerLayout() beforehand; the
  // hasLayout() test keeps later calls from registering it again.
  std::string nibName() const override {
    if (!uikit::LayoutResources::hasLayout(kLayoutName)) registerLayout();
    return kLayoutName;
  }

  // These accessors return shared pointers by value, so a caller that stores one keeps the view
  // alive even after the screen is gone.
  std::shared_ptr<uikit::TextField> accountTextField() const;
  std::shared_ptr<uikit::TextField> verifyCodeTextField() const;
  std::shared_ptr<uikit::TextField> captchaTextField() const;
  std::shared_ptr<uikit::View> captchaContainer() const;
  std::shared_ptr<uikit::LayoutConstraint> captchaHeight() const;
  std::shared_ptr<uikit::Button> verifyCodeButton() const;
  std::shared_ptr<uikit::ActivityIndicatorView> captchaIndicator() const;
  std::shared_ptr<uikit::Button> smsCodeButton() const;
  std::shared_ptr<uikit::Button> loginButton() const;
  std::shared_ptr<uikit::Label> hintLabel() const;
  std::shared_ptr<uikit::Label> countryCodeLabel() const;
  std::shared_ptr<uikit::ImageView> currentCountryImageView() const;
  std::shared_ptr<uikit::Button> unfoldButton() const;
  std::shared_ptr<uikit::TableView> countryCodeTableView() const;
  std::shared_ptr<uikit::LayoutConstraint> tableViewHeight() const;
  std::shared_ptr<uikit::Label> kefuLabel() const;
  std::shared_ptr<uikit::ScrollView> scrollView() const;

  const std::shared_ptr<RQASCountryCodeTableController>& tableController() const { return tableController_; }
  // The chosen country, else the kit's current one (may be none).
  std::shared_ptr<RQASCountryCodeModel> currentModel() const;
  // An empty optional means no captcha id is held, which is not the same as an id with empty text.
  // The reference is valid only as long as the controller.
  const std::optional<std::string>& captchaId() const { return captchaId_; }

  void viewDidLoad() override;

  void loginAction();
  void requireSMSAction();
  void verifyCodeAction() { refreshCaptcha(); }
  void unfoldAction();
  void callHotline();
  void singleTap();
  void textFieldDidChanged();
  void keyboardWillAppear();
  void showCaptchaView(bool show);
  void refreshCaptcha();

  // The number each request sends for what was typed.
  static std::string numberForSMSRequest(const std::string& typed, const std::shared_ptr<RQASCountryCodeModel>& model);
  // Takes the region as well, so the login can send another form of the number than the SMS
  // request does. Being static, it sees no chosen country: the caller must pass the model.
  static std::string numberForLogin(const std::string& typed, const std::string& region,
                                    const std::shared_ptr<RQASCountryCodeModel>& model);

 private:
  std::shared_ptr<RQASSMSLoginViewController> self();
  void countryChosen(const std::shared_ptr<RQASCountryCodeModel>& model);
  void showFlag(const std::shared_ptr<RQASCountryCodeModel>& model);
  void restoreLoginButton();

  std::shared_ptr<RQASCountryCodeTableController> tableController_;
  std::shared_ptr<RQASCountryCodeModel> chosen_;
  std::optional<std::string> captchaId_;
  // Optional, so that a registration whose id is 0 can be told from no registration.
  std::optional<uint64_t> codeObserver_;
  std::shared_ptr<platform::ObserverToken> textObserver_, keyboardObserver_;
};

}  // namespace qf::accountkit::ui
