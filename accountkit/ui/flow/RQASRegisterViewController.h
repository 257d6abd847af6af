/*
 * Declares the registration page as a single controller that also serves as data source and
 * delegate for table views and as delegate for text fields. Inputs, buttons and labels are held as
 * shared pointers and exposed through read-only getters, while the chosen country, the captcha id,
 * the agreement flag and the keyboard flag are plain members that the actions share. Country
 * changes arrive through an observer on the table controller, and text and keyboard changes
 * through notification tokens. Both kinds of registration are kept as members so that they can be
 * undone when the page goes away.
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
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// Registration by mobile number on one page: number (with an optional
// country), password, image captcha, the activation code sent by SMS and
// the agreement box.
class RQASRegisterViewController : public RQASBaseViewController,
                                   public uikit::TableView::DataSource,
                                   public uikit::TableView::Delegate,
                                   public uikit::TextField::Delegate {
 public:
  static constexpr const char* kTimerIdentifier = "RQASRegisterViewController";
  static constexpr const char* kCellIdentifier = "registerSelectCell";
  static constexpr size_t kMaxPasswordLength = 16;
  static constexpr double kKeyboardAnimationDuration = 0.25;

  // The screen as the root of a new standard navigation presented from
  // `from`; its close button runs `completion`.
  static std::shared_ptr<RQASRegisterViewController> presentRegisterViewControllerFrom(uikit::ViewController* from);

  ~RQASRegisterViewController() override;
  std::string className() const override { return "RQASRegisterViewController"; }

  // What both requests send for the typed number.
  static std::string numberToSend(const std::string& typed, const std::shared_ptr<RQASCountryCodeModel>& model);

  // The getters return references to the members, not copies, so a caller that must keep a view
  // beyond the life of the page has to copy the pointer. They give null until the page has created
  // the view; countryCodeLabel() is the exception, since its label is made together with the
  // controller.
  const std::shared_ptr<uikit::ScrollView>& contentScrollView() const { return contentScrollView_; }
  const std::shared_ptr<uikit::TableView>& phoneTableView() const { return phoneTableView_; }
  const std::shared_ptr<uikit::TextField>& phoneField() const { return phoneField_; }
  const std::shared_ptr<uikit::TextField>& secretField() const { return secretField_; }
  const std::shared_ptr<uikit::TextField>& captchaField() const { return captchaField_; }
  const std::shared_ptr<uikit::TextField>& codeField() const { return codeField_; }
  const std::shared_ptr<uikit::Button>& foldBtn() const { return foldBtn_; }
  const std::shared_ptr<uikit::Button>& passBtn() const { return passBtn_; }
  const std::shared_ptr<uikit::Button>& captchaImage() const { return captchaImage_; }
  const std::shared_ptr<uikit::Button>& vertifyBtn() const { return vertifyBtn_; }
  const std::shared_ptr<uikit::Button>& protocolBtn() const { return protocolBtn_; }
  const std::shared_ptr<uikit::Button>& registerButton() const { return registerButton_; }
  const std::shared_ptr<uikit::Button>& termsButton() const { return termsButton_; }
  const std::shared_ptr<uikit::Button>& messageRegisterButton() const { return messageRegisterButton_; }
  const std::shared_ptr<uikit::Label>& countryCodeLabel() const { return countryCodeLabel_; }
  const std::shared_ptr<RQASCountryCodeTableController>& tableController() const { return tableController_; }
  const std::shared_ptr<RQASCountryCodeModel>& currentModel() const { return currentModel_; }
  const std::optional<std::string>& captchaId() const { return captchaId_; }
  long protocolFlag() const { return protocolFlag_; }
  bool isKeyboardShow() const { return isKeyboardShow_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;

  // The actions take no sender, so they can be called directly as well as from a control or a
  // gesture.
  void registerButtonAction();
  void getCodeAction();
  void requestVertifyImage();
  void foldAction();
  void showPasswordAction();
  void protocolBtnAction();
  void userProtocolAction();
  void MessRegisterButtonAction();
  void singleTap();
  void textfieldDidChange();
  void notifyKeyboardWillAppear(const platform::Notification& note);
  void notifyKeyboardWillDisappear();

  // Both arguments are ignored, so a table using this controller as its data source gets four rows
  // in each section. With the fixed row height of 46 below, one section is 4 * 46 = 184 high;
  // change either value and that total moves with it.
  int numberOfRows(uikit::TableView&, int) override { return 4; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return 46; }
  bool textFieldShouldReturn(uikit::TextField& field) override;
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& replacement) override;

 private:
  std::shared_ptr<RQASRegisterViewController> self();
  void registerObservers();
  void countryChosen(const std::shared_ptr<RQASCountryCodeModel>& model);
  void codeChanged(const std::string& code);
  void updateSelectedCountryImageView(const std::shared_ptr<RQASCountryCodeModel>& model);

  std::shared_ptr<uikit::ScrollView> contentScrollView_;
  std::shared_ptr<uikit::Label> titleLable_;
  std::shared_ptr<uikit::TableView> phoneTableView_;
  std::shared_ptr<uikit::TableView> dropDownTable_;
  std::shared_ptr<uikit::TextField> phoneField_, secretField_, captchaField_, codeField_;
  std::shared_ptr<uikit::Button> foldBtn_, passBtn_, captchaImage_, vertifyBtn_, protocolBtn_, registerButton_;
  std::shared_ptr<uikit::Button> termsButton_, messageRegisterButton_;
  std::shared_ptr<uikit::ImageView> countryImageView_;
  std::shared_ptr<uikit::Label> protoLabel_;
  // Created with the object and not with the other views, so its text can be set before the page
  // has loaded.
  std::shared_ptr<uikit::Label> countryCodeLabel_ = std::make_shared<uikit::Label>();
  std::shared_ptr<RQASCountryCodeTableController> tableController_;
  std::shared_ptr<RQASCountryCodeModel> currentModel_;
  // Unset means no captcha has been stored yet, which is distinct from an id that is an empty
  // string.
  std::optional<std::string> captchaId_;
  long protocolFlag_ = 1;
  bool isKeyboardShow_ = false;
  // A bare number that releases nothing by itself: it has to be handed back to the
  // tableController_ that issued it. The optional separates "not registered" from an id that
  // happens to be 0.
  std::optional<uint64_t> codeObserver_;
  // Unlike codeObserver_ these are objects that can be removed directly, and they stay null until
  // the observers are registered.
  std::shared_ptr<platform::ObserverToken> textObserver_, showObserver_, hideObserver_;
};

}  // namespace qf::accountkit::ui
