/*
 * Offers the accounts remembered in the keychain and logs in with the one tapped, after a
 * fingerprint check where the account calls for it. The history is loaded into accountArray_,
 * which the table callbacks read, while showOrNot_ says whether rows past the second are visible.
 * A tap enters touchNumberAccount(), which picks a route from the account's tag, the app setting
 * and the device; the routes that log in meet in loginFromKeychain(). otherLoginWay() leads to the
 * ordinary login when the history is empty or the account cannot be used.
 */
#include "accountkit/ui/login/RQASAccountLoginViewController.h"

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASAccountMasker.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/base/RQASKitHotline.h"
#include "accountkit/ui/login/RQASAccountLoginCell.h"
#include "accountkit/ui/login/RQASLoginViewController.h"
#include "accountkit/ui/widgets/RQASMixAlertObject.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {
namespace {

using platform::biometrics::Authenticator;



}  // namespace

std::shared_ptr<RQASBaseViewController> RQASAccountLoginViewController::presentViewControllerFrom(
    uikit::ViewController* from) {
  // This read only decides which screen to present. viewDidLoad() loads the history again, so the
  // list can still turn out empty there, and historyLoaded() deals with that case.
  auto history = RQAS_userManager().keychainHistoryUserInfo();
  if (history && !history->empty())
    return RQASBaseViewController::presentViewControllerFrom<RQASAccountLoginViewController>(from);
  auto login = buildFromNib<RQASLoginViewController>();
  if (login) presentInNewNavigation(login, from);
  return login;
}

std::shared_ptr<RQASAccountLoginViewController> RQASAccountLoginViewController::self() {
  return std::static_pointer_cast<RQASAccountLoginViewController>(sharedController());
}

// The first field that is not blank wins, in the order listed: an account with a blank mobile and
// an email shows the email. The uid is the last resort and is returned as it is.
std::string RQASAccountLoginViewController::titleForAccount(const RQASLiteUserInKeychain& user) {
  for (const std::string* field : {&user.mobile, &user.email, &user.nickName, &user.userName})
    if (!RQAS_isBlankString(*field)) return *field;
  return user.uid;
}

void RQASAccountLoginViewController::viewDidLoad() {
  RQASBaseViewController::viewDidLoad();
  setTitle(RQAS_kitText("登录珂垣网"));
  // Has to come before the lines below, because it creates the table and the indicator they use.
  initializeUI();
  activityIndicator_->hidden = false;
  activityIndicator_->startAnimating();
  // Taken before the load begins, so the time spent loading counts towards the delay in
  // historyLoaded().
  double startedAt = platform::RunLoop::main().now();
  std::weak_ptr<RQASAccountLoginViewController> weak = self();
  RQAS_userManager().loadKeychainHistoryUserInfoCompletion(
      [weak, startedAt](const std::optional<std::vector<RQASLiteUserInKeychain>>& users) {
        // Applied on the main loop whatever queue the history answers on.
        platform::RunLoop::main().post([weak, users, startedAt] {
          if (auto s = weak.lock()) s->historyLoaded(users, startedAt);
        });
      });
  RQAS_recordEvent("page_share_PV");
}

void RQASAccountLoginViewController::historyLoaded(const std::optional<std::vector<RQASLiteUserInKeychain>>& users,
                                                   double startedAt) {
  if (!users || users->empty()) {
    // Waits only for what is left of the delay. If kEmptyHistoryDelay were 2 seconds and the load
    // took 0.5, the wait would be 1.5; a load slower than the delay gives 0, not a negative wait.
    double wait = std::max(0.0, startedAt + kEmptyHistoryDelay - platform::RunLoop::main().now());
    std::weak_ptr<RQASAccountLoginViewController> weak = self();
    platform::RunLoop::main().postAfter(wait, [weak] {
      if (auto s = weak.lock()) s->otherLoginWay();
    });
  }
  // Also runs for an empty history: a missing list becomes an empty one, and the indicator stops
  // while the switch to the other login is still pending.
  accountArray_ = users.value_or(std::vector<RQASLiteUserInKeychain>{});
  tableView_->reloadData();
  activityIndicator_->stopAnimating();
  activityIndicator_->hidden = true;
}

void RQASAccountLoginViewController::viewWillAppear(bool animated) {
  RQASBaseViewController::viewWillAppear(animated);
  makeNavigationBarTransparent(true);
}

void RQASAccountLoginViewController::initializeUI() {
  double w = uikit::Screen::width(), h = uikit::Screen::height();
  tableView_ = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, w, h}, uikit::TableView::Style::Grouped);
  tableView_->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
  tableView_->separatorNone = true;
  tableView_->showsVerticalScrollIndicator = false;
  // Scrolling is off to match the collapsed list; pullDownOrUpAction() turns it on when the list
  // unfolds.
  tableView_->scrollEnabled = false;
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  tableView_->registerCell(kCellIdentifier, [] {
    return RQASAccountLoginCell::initWithStyle(uikit::TableViewCell::Style::Default, kCellIdentifier);
  });
  view()->addSubview(tableView_);

  activityIndicator_ = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray);
  activityIndicator_->setCenter(view()->bounds().center());
  // Added after the table so that it is drawn on top of it.
  view()->addSubview(activityIndicator_);
}

// Counts the collapsed accounts too. They stay in the table with zero height, so a row number is
// an index into accountArray_ whether the list is folded or not.
int RQASAccountLoginViewController::numberOfRows(uikit::TableView&, int) {
  return static_cast<int>(accountArray_.size());
}

double RQASAccountLoginViewController::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  if (indexPath.row < 2) return kRowHeight;
  return showOrNot_ ? kRowHeight : 0;
}

// Gives the footer the space left under the header and at most two rows. Five accounts are counted
// as two rows, so the footer keeps its height when the list unfolds and the extra rows push it
// down. The result is rounded to float precision.
double RQASAccountLoginViewController::heightForFooter(uikit::TableView&, int) {
  double h = uikit::Screen::height();
  double rows = accountArray_.size() >= 2 ? 2 * kRowHeight : kRowHeight * static_cast<double>(accountArray_.size());
  return static_cast<double>(static_cast<float>(h - kHeaderHeight - 20 - 44 - rows));
}

std::shared_ptr<uikit::TableViewCell> RQASAccountLoginViewController::cellForRow(uikit::TableView& table,
                                                                                 uikit::IndexPath indexPath) {
  // The cast gives null both when nothing was dequeued and when the cell is of another type; the
  // next line covers both.
  auto cell = std::dynamic_pointer_cast<RQASAccountLoginCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) cell = RQASAccountLoginCell::initWithStyle(uikit::TableViewCell::Style::Default, kCellIdentifier);
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  cell->backgroundColor = RQAS_colorWithRGBHex(0xF8F8F8);
  // A reused cell may have been hidden as a collapsed row.
  cell->hidden = indexPath.row >= 2 && !showOrNot_;
  // The tap handler learns its row from this tag, so it has to be set again each time a cell is
  // reused.
  cell->numberButton->tag = indexPath.row;
  // A reused button may still carry the target from its last use; without this, one tap could
  // start the login more than once.
  cell->numberButton->removeTarget(this);
  cell->numberButton->addTarget<RQASAccountLoginViewController>(
      self(), [](RQASAccountLoginViewController& s, uikit::Control& c) { s.touchNumberAccount(static_cast<int>(c.tag)); },
      uikit::TouchUpInside);
  // The sign is tested before the cast, since a negative row would turn into a huge size_t.
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < accountArray_.size())
    cell->numberTitle->setText(titleForAccount(accountArray_[static_cast<size_t>(indexPath.row)]));
  return cell;
}

std::shared_ptr<uikit::View> RQASAccountLoginViewController::viewForHeader(uikit::TableView&, int) {
  double w = uikit::Screen::width();
  auto header = std::make_shared<uikit::View>(uikit::Rect{0, 0, w, kHeaderHeight});
  auto logo = std::make_shared<uikit::ImageView>(uikit::Rect{0, 21, w, 110});
  logo->setImage(RQAS_imageNamed("sso_logo"));
  logo->contentMode = uikit::ContentMode::ScaleAspectFit;
  header->addSubview(logo);
  // The logo ends at 21 + 110 = 131, so the text starts 7 points below it and ends at 150.
  auto text = std::make_shared<uikit::Label>(uikit::Rect{0, 138, w, 12});
  text->setText(RQAS_kitText("一个帐号玩转所有珂垣服务"));
  text->font = uikit::Font::system(12);
  text->textColor = RQAS_colorWithRGBHex(0x666666);
  text->textAlignment = uikit::TextAlignment::Center;
  text->numberOfLines = 1;
  text->backgroundColor = uikit::Color{0, 0, 0, 0};
  header->addSubview(text);
  return header;
}

// Builds new views on each call and points the members at them, so changes made to an earlier
// footer are lost. The folded or unfolded look is chosen here from showOrNot_, which is why a
// toggle has to reload the table.
std::shared_ptr<uikit::View> RQASAccountLoginViewController::viewForFooter(uikit::TableView& table, int section) {
  double w = uikit::Screen::width();
  double f = heightForFooter(table, section);
  auto footer = std::make_shared<uikit::View>(uikit::Rect{0, 0, w, f});
  std::weak_ptr<RQASAccountLoginViewController> weak = self();

  pullLabel_ = std::make_shared<uikit::Label>();
  pullLabel_->font = uikit::Font::system(12);
  pullLabel_->textColor = RQAS_colorWithRGBHex(0x00A0E9);
  pullLabel_->textAlignment = uikit::TextAlignment::Left;
  pullLabel_->setText(RQAS_kitText(showOrNot_ ? "收起" : "更多帐号"));
  // The huge width keeps the text from wrapping, so this is its width on one line.
  double t = pullLabel_->sizeThatFits({1e6, 13}).width;
  pullImageView_ = std::make_shared<uikit::ImageView>(uikit::Rect{0, 2.25, 12, 7.5});
  pullImageView_->setImage(RQAS_imageNamed(showOrNot_ ? "pullup" : "pulldown"));
  pullLabel_->setFrame({23, 0, t, 13});
  // The label starts at 23, after the 12-point arrow and a gap of 11, so the button is t + 23 wide
  // and centred as a whole. With t = 48 on a 320-point screen it is 71 wide and starts at 124.5.
  pullButton_ = std::make_shared<uikit::Button>(uikit::Rect{(w - (t + 23)) / 2, 6, t + 23, 12});
  pullButton_->addSubview(pullImageView_);
  pullButton_->addSubview(pullLabel_);
  pullButton_->accessibilityIdentifier = "pullButton";
  pullButton_->addAction([weak](uikit::Control&) { if (auto s = weak.lock()) s->pullDownOrUpAction(); },
                         uikit::TouchDown);
  // Two rows are visible even when folded, so there is something to unfold only from the third
  // account on.
  bool many = accountArray_.size() >= 3;
  pullButton_->hidden = !many;
  pullButton_->setEnabled(many);
  footer->addSubview(pullButton_);

  otherLoginButton_ = std::make_shared<uikit::Button>();
  otherLoginButton_->setTitle(RQAS_kitText("使用其他方式登录"), uikit::Normal);
  otherLoginButton_->titleLabel()->font = uikit::Font::system(12);
  otherLoginButton_->setTitleColor(RQAS_colorWithRGBHex(0x00A0E9), uikit::Normal);
  otherLoginButton_->backgroundColor = uikit::Color{0, 0, 0, 0};
  otherLoginButton_->sizeToFit();
  double s = otherLoginButton_->frame().width();
  // Set after sizeToFit(), which supplies the width. The vertical position is measured from the
  // footer's bottom edge, as is the hotline's below.
  otherLoginButton_->setFrame({w - 12 - s, f - 128, s, 12});
  otherLoginButton_->addAction([weak](uikit::Control&) { if (auto self = weak.lock()) self->otherLoginWay(); },
                               uikit::TouchUpInside);
  footer->addSubview(otherLoginButton_);

  hotlineLabel_ = std::make_shared<uikit::Label>();
  std::string prefix = RQAS_kitText("客服电话:");
  std::string line = RQAS_kitHotlineLine();
  uikit::AttributedString text(line);
  // Counted in UTF-16 units, not bytes: the untranslated prefix has 5 units but 13 bytes in UTF-8.
  // The extra 1 skips the unit after the prefix, so the underline starts at 6.
  size_t from = uikit::utf16::length(prefix) + 1;
  uikit::TextAttributes underline;
  underline.underline = true;
  // The min() keeps the unsigned subtraction from wrapping when the line is shorter than the
  // start: with 4 units and a start of 6 the length is 4 - 4 = 0. A line of 18 units is underlined
  // over 12.
  text.addAttributes({from, uikit::utf16::length(line) - std::min(from, uikit::utf16::length(line))}, underline);
  hotlineLabel_->font = uikit::Font::system(12);
  hotlineLabel_->textColor = RQAS_colorWithRGBHex(0x999999);
  hotlineLabel_->textAlignment = uikit::TextAlignment::Center;
  hotlineLabel_->numberOfLines = 1;
  hotlineLabel_->setAttributedText(text);
  hotlineLabel_->sizeToFit();
  uikit::Size size = hotlineLabel_->frame().size;
  hotlineLabel_->setFrame({(w - size.width) / 2, f - 25 - size.height, size.width, size.height});
  // The label has to accept touches, or the tap recognizer added below would not fire.
  hotlineLabel_->userInteractionEnabled = true;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) { if (auto self = weak.lock()) self->pressCustomNumber(); });
  hotlineLabel_->addGestureRecognizer(tap);
  footer->addSubview(hotlineLabel_);
  return footer;
}

void RQASAccountLoginViewController::pullDownOrUpAction() {
  // Flipped before the reload, because the row heights, the cells' hidden state and the footer are
  // all worked out from it.
  showOrNot_ = !showOrNot_;
  tableView_->scrollEnabled = showOrNot_;
  tableView_->reloadData();
}

void RQASAccountLoginViewController::touchNumberAccount(int row) {
  RQAS_recordEvent("page_share_click_login");
  if (row < 0 || static_cast<size_t>(row) >= accountArray_.size()) return;
  // A copy, because the tag may be changed below and the alert handlers run later, when
  // accountArray_ may have changed.
  RQASLiteUserInKeychain user = accountArray_[static_cast<size_t>(row)];
  // The tag has three states: empty while no choice is stored for the account, otherwise yes or
  // no. The empty case is tested before !tagYes further down, so that an undecided account can be
  // asked first.
  std::string tag = RQASUserManager::touchIdTagWithUserId(user.uid);
  bool tagYes = RQAS_boolValueOfText(tag);
  if (!RQASDeviceManager::systemSupportedTouchID()) {
    // A protection the user chose is never skipped: without a fingerprint
    // check possible now, the account needs its password.
    if (tagYes) {
      otherLoginWay();
    } else {
      loginFromKeychain(user);
    }
    return;
  }
  // A setting that was never stored counts as off.
  bool setting = RQASUserManager::readCustomTouchIdFromAppSetting().value_or(false);
  if (tag.empty()) {
    if (setting) {
      loginWithUser(user);
    } else {
      // With the app setting off the user is not asked: the choice is stored as "NO" and the login
      // goes ahead.
      user.touchIdTag = "NO";
      RQASUserManager::keychainUpdateUser(user);
      loginFromKeychain(user);
    }
    return;
  }
  if (!tagYes) {
    loginFromKeychain(user);
    return;
  }
  if (setting) {
    touchIDauthenticationWithLiteUser(user);
    return;
  }
  // Here the account wants a fingerprint but the app setting is off. Agreeing turns the setting on
  // and starts the check; cancelling only shows a message, with no login.
  std::weak_ptr<RQASAccountLoginViewController> weak = self();
  auto alert = std::make_shared<RQASMixAlertObject>();
  alert->showAlertViewFrom(
      this, "", RQAS_kitText("选择该帐号登录，需要您开\r\n启指纹验证服务"), RQAS_kitText("取消"),
      [] { RQASToastView::showWithMessage(RQAS_kitText("您已取消指纹验证"), RQASToastTypeSuccess); },
      RQAS_kitText("开启"),
      [weak, user] {
        RQASUserManager::setCustomTouchIdInAppSetting(true);
        if (auto s = weak.lock()) s->touchIDauthenticationWithLiteUser(user);
      });
}

// Asks an undecided account whether to use the fingerprint. Both answers store the tag and then go
// on to log in, directly or through the check. The handlers are mutable because each changes its
// own copy of the user.
void RQASAccountLoginViewController::loginWithUser(RQASLiteUserInKeychain user) {
  std::string message = RQAS_kitText("是否启用指纹服务，用于登录帐号") + "\r\n" +
                        RQAS_maskedAccount(user.mobile, user.email).value_or("");
  std::weak_ptr<RQASAccountLoginViewController> weak = self();
  auto alert = std::make_shared<RQASMixAlertObject>();
  alert->showAlertViewFrom(
      this, RQAS_kitText("登录成功"), message, RQAS_kitText("取消"),
      [weak, user]() mutable {
        user.touchIdTag = "NO";
        RQASUserManager::keychainUpdateUser(user);
        // Turns the setting off for the whole app, not just this account: other undecided accounts
        // will no longer be asked, and those tagged yes get the alert that offers to turn it on
        // again.
        RQASUserManager::setCustomTouchIdInAppSetting(false);
        if (auto s = weak.lock()) s->loginFromKeychain(user);
      },
      RQAS_kitText("开启"),
      [weak, user]() mutable {
        user.touchIdTag = "YES";
        // Stored before the check runs, so the choice stands even if this fingerprint attempt
        // fails.
        RQASUserManager::keychainUpdateUser(user);
        if (auto s = weak.lock()) s->touchIDauthenticationWithLiteUser(user);
      });
}

void RQASAccountLoginViewController::touchIDauthenticationWithLiteUser(RQASLiteUserInKeychain user) {
  std::weak_ptr<RQASAccountLoginViewController> weak = self();
  Authenticator::current()->evaluateBiometrics(
      RQAS_kitText("使用Touch ID登录珂垣帐号"), "",
      [weak, user](bool success, const std::optional<Authenticator::Error>& error) {
        // Copied out because the reference may no longer be valid when the posted block runs. A
        // missing error becomes a default one, so touchIdFailed() has a value to work with.
        Authenticator::Error failure = error.value_or(Authenticator::Error{});
        // Both outcomes touch the screen, so they are moved to the main loop whatever thread the
        // check answers on.
        platform::RunLoop::main().post([weak, user, success, failure] {
          auto s = weak.lock();
          if (!s) return;
          if (success) {
            s->loginFromKeychain(user);
          } else {
            s->touchIdFailed(failure);
          }
        });
      });
}

std::string RQASAccountLoginViewController::touchIdFailureMessage(const Authenticator::Error& error) {
  switch (error.code) {
    case Authenticator::kAuthenticationFailed: return RQAS_kitText("指纹识别失败");
    case Authenticator::kUserCancel: return RQAS_kitText("您已取消指纹验证");
    case Authenticator::kUserFallback: return RQAS_kitText("用户选择使用密码");
    case Authenticator::kSystemCancel: return RQAS_kitText("系统取消指纹验证");
    case Authenticator::kBiometryLockout: return RQAS_kitText("指纹识别被锁，请先密码解锁");
    // Codes without a text of their own show the description that came with the error.
    default: return error.description;
  }
}

// Only shows the message. The list stays as it was, so the user can tap an account again or choose
// the other login.
void RQASAccountLoginViewController::touchIdFailed(const Authenticator::Error& error) {
  RQASToastView::showWithMessage(touchIdFailureMessage(error));
}

void RQASAccountLoginViewController::loginFromKeychain(const RQASLiteUserInKeychain& user) {
  // Held strongly, unlike in the other callbacks: the screen must live until the request answers,
  // as both handlers use it without a null test.
  auto keep = self();
  RQAS_userManager().loginFromKeychain(
      user,
      [keep](std::shared_ptr<RQUserModel>) {
        RQAS_recordEvent("page_share_result_LoginSucces");
        // Inside a navigation controller the whole stack is dismissed, otherwise only this screen.
        if (auto nav = keep->navigationController()) {
          nav->dismiss(true, nullptr);
        } else {
          keep->dismiss(true, nullptr);
        }
        RQASToastView::showWithMessage(RQAS_kitText("登录成功"), RQASToastTypeSuccess);
      },
      [keep, user](const std::optional<RQASError>& error, const nlohmann::json& code, const std::string& message) {
        // This code brings up the expired-account alert. Cancelling there removes the account,
        // while the other button opens the ordinary login and leaves the account in the list. The
        // alert's handlers go back to a weak pointer, so an open alert does not keep the screen
        // alive.
        if (RQAS_errorCodeValue(code) == 1014) {
          std::weak_ptr<RQASAccountLoginViewController> weak = keep;
          auto alert = std::make_shared<RQASMixAlertObject>();
          alert->showAlertViewFrom(
              keep.get(), "", RQAS_kitText("当前帐号已过期，请选择其他帐号登录或重新输入帐号密码"), RQAS_kitText("取消"),
              [weak, user] { if (auto s = weak.lock()) s->deleteDisableUserInKeychain(user); },
              RQAS_kitText("重新登录"), [weak] { if (auto s = weak.lock()) s->otherLoginWay(); });
          return;
        }
        // The error's description is used only when the message is empty and an error exists; with
        // neither, the text stays empty.
        std::string text = message.empty() && error ? error->description : message;
        RQASToastView::showWithMessage(text, RQASToastTypeError);
      });
}

// The user passed in must not be an element of accountArray_, because erase() would overwrite or
// destroy it before the keychain call reads it; the alert handler passes its own copy. An account
// not found by uid leaves the keychain untouched.
void RQASAccountLoginViewController::deleteDisableUserInKeychain(const RQASLiteUserInKeychain& user) {
  auto it = std::find_if(accountArray_.begin(), accountArray_.end(),
                         [&user](const RQASLiteUserInKeychain& u) { return u.uid == user.uid; });
  if (it == accountArray_.end()) return;
  int row = static_cast<int>(it - accountArray_.begin());
  // Erased before deleteRows(), so that numberOfRows() already gives the smaller count when the
  // table asks.
  accountArray_.erase(it);
  RQAS_userManager().keychainRemoveLiteUser(user);
  tableView_->deleteRows({{0, row}}, uikit::TableView::RowAnimation::Fade);
  if (accountArray_.empty()) otherLoginWay();
  // The rows after the deleted one have moved up, but their buttons still carry the old tags: with
  // row 0 gone, the former row 1 would still report 1. The reload sets them again and updates the
  // footer, whose toggle goes away below three accounts.
  tableView_->reloadData();
}

// The login is pushed on top of this screen, so without a navigation controller nothing happens.
void RQASAccountLoginViewController::otherLoginWay() {
  auto nav = navigationController();
  if (!nav) return;
  if (auto login = buildFromNib<RQASLoginViewController>()) nav->push(login, true);
}

void RQASAccountLoginViewController::pressCustomNumber() { RQAS_callKitHotline(); }

}  // namespace qf::accountkit::ui
