/*
 * Declares a step whose behaviour depends on the type given at creation and, for registration, on
 * the region. Views are not stored as members: they are looked up by name in the loaded layout, so
 * the names here must match those used in registerLayout. The public handlers are what buttons,
 * recognisers and the text observer call, while the private methods handle replies and keep the
 * view in line with the text.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "accountkit/service/RQASCountryCodeModel.h"
#include "accountkit/ui/flow/RQASCommonFlowStep.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// First step of the SMS login (type 0) and of registration (type 1): the
// number (or, registering outside "CN", an e-mail address) is normalised
// with the chosen country's code and checked; an SMS login then asks for a
// code and opens the code step, a registration opens the password step.
class RQASCommonFlowMobileFill : public RQASCommonFlowStep, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kLayoutName = "RQASCommonFlowMobileFill";
  // Compared with the error code of a number check, whether it arrives in a reply or through the
  // failure callback; kWrongEmailCode plays the same part for addresses.
  static constexpr int64_t kWrongNumberCode = 1011;
  static constexpr int64_t kWrongEmailCode = 1005;
  // Counted back from the end of the hotline label. A number of another length would be underlined
  // in part, or together with some of the text before it.
  static constexpr size_t kHotlineUnderlined = 12;

  // Gives null when the layout cannot be built; presentViewControllerWithType then presents
  // nothing and returns null too.
  static std::shared_ptr<RQASCommonFlowMobileFill> initFromNibWithType(long bizType, unsigned presentationType);
  // Builds, presents in a new kit navigation from `from`, and returns the step.
  static std::shared_ptr<RQASCommonFlowMobileFill> presentViewControllerWithType(long bizType, unsigned presentationType,
                                                                               uikit::ViewController* from);
  static void registerLayout();
  std::string className() const override { return "RQASCommonFlowMobileFill"; }

  long bizType() const { return bizType_; }
  unsigned presentationType() const { return presentationType_; }
  // True from an accepted press of Next until the check, or the code request that follows it, has
  // ended.
  bool isProcessing() const { return isProcessing_; }
  const std::optional<std::string>& defaultPhone() const { return defaultPhone_; }
  // The chosen country, else the user manager's current one.
  std::shared_ptr<RQASCountryCodeModel> currentModel() const;

  // A number to show in the field: at once when the view is built, else
  // when it is.
  void fillDefaultPhone(const std::string& phone);

  // Like the getters below, may give null, so callers test the result before use.
  std::shared_ptr<uikit::TextField> phonenumberTextField() const { return outlet<uikit::TextField>("phonenumberTextField"); }
  std::shared_ptr<uikit::ImageView> mobileImageView() const { return outlet<uikit::ImageView>("mobileImageView"); }
  std::shared_ptr<uikit::ImageView> sloganImageView() const { return outlet<uikit::ImageView>("sloganImageView"); }
  std::shared_ptr<uikit::ImageView> countryImageView() const { return outlet<uikit::ImageView>("countryImageView"); }
  std::shared_ptr<uikit::Button> moreCountryButton() const { return outlet<uikit::Button>("moreCountryButton"); }
  std::shared_ptr<uikit::LayoutConstraint> countryImageViewZeroWidth() const {
    return outlet<uikit::LayoutConstraint>("countryImageViewZeroWidth");
  }
  std::shared_ptr<uikit::LayoutConstraint> moreCountryButtonZeroWidth() const {
    return outlet<uikit::LayoutConstraint>("moreCountryButtonZeroWidth");
  }
  std::shared_ptr<uikit::Label> tipLabel() const { return outlet<uikit::Label>("tipLabel"); }
  std::shared_ptr<uikit::Button> serviceButton() const { return outlet<uikit::Button>("serviceButton"); }
  std::shared_ptr<uikit::Button> nextStepButton() const { return outlet<uikit::Button>("nextStepButton"); }
  std::shared_ptr<uikit::Label> kefuLabel() const { return outlet<uikit::Label>("kefuLabel"); }
  std::shared_ptr<uikit::ImageView> smsImageView() const { return outlet<uikit::ImageView>("smsImageView"); }
  std::shared_ptr<uikit::Button> smsRegisterBtn() const { return outlet<uikit::Button>("smsRegisterBtn"); }

  void nextStepBtnClick();
  void serviceBtnClick();
  void smsRegisterBtnClick();
  void delPhoneNumberContent();
  void showMoreCountry();
  void tapGesture(uikit::GestureRecognizer& recognizer);
  void callHotline();
  // Expects text that is already normalised; an "@" anywhere selects the e-mail check.
  void checkAccountInfo(const std::string& account);
  // Needs the number in the flow model beforehand; `action` is passed on to the service unchanged.
  void requestSMS(unsigned action);
  // Ignores notifications whose sender is not this step's own field.
  void textFieldDidChanged(const platform::Notification& note);

  void submitCaptchaString(const std::string& captcha) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 protected:
  void resignInput() override;

 private:
  // Worked out anew at each call of mode(), not stored, so a changed region takes effect at the
  // next call.
  enum class Mode { SmsLogin, RegistrationCN, RegistrationElsewhere };
  template <class T>
  std::shared_ptr<T> outlet(const std::string& name) const {
    return layoutLoad().outlet<T>(name);
  }
  Mode mode() const;
  // Picks by type alone, so both kinds of registration report the same event names.
  const char* event(const char* smsLogin, const char* other) const { return bizType_ == 0 ? smsLogin : other; }
  void initializeUI();
  void updateForText();
  void setCountryEntriesShown(bool shown);
  void numberChecked(const std::string& number, const nlohmann::json& reply);
  void emailChecked(const std::string& email, const nlohmann::json& reply);
  void checkFailed(const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message,
                   bool email);
  void openPasswordStep(const std::string& account);

  long bizType_ = 0;
  unsigned presentationType_ = 0;
  // Each path that ends a check or a code request has to clear this, otherwise Next stays without
  // effect.
  bool isProcessing_ = false;
  // Unset until fillDefaultPhone is called; an empty string is treated like no number.
  std::optional<std::string> defaultPhone_;
  // Null until the user picks a different country in the chooser; until then currentModel()
  // follows the user manager.
  std::shared_ptr<RQASCountryCodeModel> currentModel_;
  std::shared_ptr<platform::ObserverToken> textObserver_;
};

}  // namespace qf::accountkit::ui
