#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accountkit/service/RQASLiteUserInKeychain.h"
#include "accountkit/ui/base/RQASBaseViewController.h"
#include "platform/biometrics/Authenticator.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace qf::accountkit::ui {

// The one-tap login: lists the accounts remembered on this device and logs
// the chosen one in with its stored token, asking for the fingerprint first
// when the account chose that protection.
class RQASAccountLoginViewController : public RQASBaseViewController,
                                       public uikit::TableView::DataSource,
                                       public uikit::TableView::Delegate {
 public:
  static constexpr const char* kCellIdentifier = "Cell";
  static constexpr double kRowHeight = 47;
  static constexpr double kHeaderHeight = 168;
  // How long an empty history keeps this screen up before the password
  // login screen replaces it.
  static constexpr double kEmptyHistoryDelay = 1;

  // This screen over `from` when the device remembers an account; the
  // password login screen otherwise. None when the screen cannot be made.
  static std::shared_ptr<RQASBaseViewController> presentViewControllerFrom(uikit::ViewController* from);

  std::string className() const override { return "RQASAccountLoginViewController"; }

  const std::shared_ptr<uikit::TableView>& tableView() const { return tableView_; }
  const std::vector<RQASLiteUserInKeychain>& accountArray() const { return accountArray_; }
  bool showOrNot() const { return showOrNot_; }
  const std::shared_ptr<uikit::Button>& pullButton() const { return pullButton_; }
  const std::shared_ptr<uikit::Label>& pullLabel() const { return pullLabel_; }
  const std::shared_ptr<uikit::ImageView>& pullImageView() const { return pullImageView_; }
  const std::shared_ptr<uikit::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
  const std::shared_ptr<uikit::Button>& otherLoginButton() const { return otherLoginButton_; }
  const std::shared_ptr<uikit::Label>& hotlineLabel() const { return hotlineLabel_; }

  // The row's title: mobile, e-mail, nickname, user name, else the uid.
  static std::string titleForAccount(const RQASLiteUserInKeychain& user);
  static std::string touchIdFailureMessage(const platform::biometrics::Authenticator::Error& error);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void touchNumberAccount(int row);
  void pullDownOrUpAction();
  void otherLoginWay();
  void pressCustomNumber();

  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForHeader(uikit::TableView&, int) override { return kHeaderHeight; }
  double heightForFooter(uikit::TableView&, int) override;
  std::shared_ptr<uikit::View> viewForHeader(uikit::TableView&, int) override;
  std::shared_ptr<uikit::View> viewForFooter(uikit::TableView&, int) override;

 private:
  std::shared_ptr<RQASAccountLoginViewController> self();
  void initializeUI();
  void historyLoaded(const std::optional<std::vector<RQASLiteUserInKeychain>>& users, double startedAt);
  void loginWithUser(RQASLiteUserInKeychain user);
  void touchIDauthenticationWithLiteUser(RQASLiteUserInKeychain user);
  void touchIdFailed(const platform::biometrics::Authenticator::Error& error);
  void loginFromKeychain(const RQASLiteUserInKeychain& user);
  void deleteDisableUserInKeychain(const RQASLiteUserInKeychain& user);

  std::shared_ptr<uikit::TableView> tableView_;
  std::vector<RQASLiteUserInKeychain> accountArray_;
  bool showOrNot_ = false;
  std::shared_ptr<uikit::ImageView> pullImageView_;
  std::shared_ptr<uikit::Label> pullLabel_;
  std::shared_ptr<uikit::Button> pullButton_;
  std::shared_ptr<uikit::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<uikit::Button> otherLoginButton_;
  std::shared_ptr<uikit::Label> hotlineLabel_;
};

}  // namespace qf::accountkit::ui
