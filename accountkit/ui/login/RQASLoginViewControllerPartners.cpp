// The login screen's partner, face-login and guide entries.

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASSessionValues.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "accountkit/ui/flow/RQASCommonFlowModel.h"
#include "accountkit/ui/flow/RQASCommonFlowSMSVerify.h"
#include "accountkit/ui/login/RQASLoginViewController.h"
#include "accountkit/ui/widgets/RQASToastView.h"
#include "platform/partners/PartnerSdks.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace qf::accountkit::ui {
namespace {

// A value of the notification's user info, read as missing unless it is text.
std::string textOf(const nlohmann::json& info, const char* key) {
  // A payload that is not an object, an absent key and a value of another type all end as empty
  // text, so callers need just one test. For example, a phone sent as the number 138 reads as "",
  // where get<std::string> without the is_string check would throw.
  if (!info.is_object()) return "";
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : "";
}

// The face-login partner type of the binding check.
constexpr unsigned kSuperIDThirdType = 21;

}  // namespace

// Both handlers receive the controller as a reference resolved from the weak pointer, so the
// observers do not prolong the screen's life. The handlers take the values they need out of the
// notification's user info.
void RQASLoginViewController::observePartnerNotifications() {
  auto weak = weakSelf();
  auto& center = platform::NotificationCenter::defaultCenter();
  verifyMobileObserver_ = center.addObserver(
      weak, kRQASSuperIDVerifyMobileNotification, nullptr,
      [](RQASLoginViewController& s, const platform::Notification& n) { s.verifyMobileNotify(n); });
  checkBindingObserver_ = center.addObserver(
      weak, kRQASSuperIDCheckBindingNotification, nullptr,
      [](RQASLoginViewController& s, const platform::Notification& n) { s.checkBindingNotify(n); });
}

void RQASLoginViewController::thirdPartyAction() {
  auto panel = RQASIntegratedThirdPartyEntranceView::instanceWithNib();
  // Without a panel the method leaves thirdView_ and the view tree as they were.
  if (!panel) return;
  thirdView_ = panel;
  panel->setFrame(view()->frame());
  view()->addSubview(panel);
  auto weak = weakSelf();
  // The controller owns the panel and the panel owns this block, hence the weak capture; a tap
  // arriving after the screen is gone is ignored.
  panel->thirdActionBlock = [weak](const std::string& key) {
    // Built once and shared by later panels, which works because it holds member pointers and no
    // instance. A new partner needs a row here, since a key without one does nothing.
    static const std::pair<const char*, void (RQASLoginViewController::*)()> kActions[] = {
        {kThirdLoginSuperID, &RQASLoginViewController::superIDAction},
        {kThirdLoginQQ, &RQASLoginViewController::qqAction},
        {kThirdLoginWechat, &RQASLoginViewController::wechatAction},
        {kThirdLoginWeibo, &RQASLoginViewController::weiboAction},
        {kThirdLoginFacebook, &RQASLoginViewController::facebookAction},
        {kThirdLoginTwitter, &RQASLoginViewController::twitterAction},
        {kThirdLoginGoogle, &RQASLoginViewController::googleAction},
    };
    auto s = weak.lock();
    if (!s) return;
    // Compares by content, as key is a std::string, and stops at the first match so that one tap
    // runs one action.
    for (const auto& [name, action] : kActions) {
      if (key == name) {
        ((*s).*action)();
        return;
      }
    }
  };
}

RQASUserManager::UserBlock RQASLoginViewController::partnerSuccess() {
  // The strong pointer keeps the screen alive through a login that may finish much later. The cast
  // is static because sharedController() returns a base type.
  auto keep = std::static_pointer_cast<RQASLoginViewController>(sharedController());
  return [keep](std::shared_ptr<RQUserModel>) {
    // Uses dismissSelf, unlike the face login path, so the host's completion runs here;
    // closeKitQuietly would skip it.
    keep->dismissSelf();
    RQASToastView::showWithMessage(RQAS_kitText("登录成功"), RQASToastTypeSuccess);
  };
}

RQASFailureBlock RQASLoginViewController::partnerFailure() {
  // Captures nothing and does not close the screen, so another way to log in can be tried. The
  // service's message wins; with message "" and an error described as "timeout" the toast reads
  // "timeout".
  return [](const std::optional<RQASError>& error, const nlohmann::json&, const std::string& message) {
    RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
  };
}

void RQASLoginViewController::qqAction() {
  // Recorded before the request, so a login that later fails still counts as a click. The other
  // partner actions keep the same order.
  RQAS_recordEvent("page_login_click_qq");
  // The raw this stays valid for as long as the manager holds the success block, which owns the
  // controller; the failure block gives no such hold.
  RQAS_userManager().qqSSOLoginWithScope({}, this, partnerSuccess(), partnerFailure());
}

void RQASLoginViewController::wechatAction() {
  RQAS_recordEvent("page_login_click_wechat");
  RQAS_userManager().wechatSSOLoginWithScope(std::nullopt, this, partnerSuccess(), partnerFailure());
}

void RQASLoginViewController::weiboAction() {
  // The event says sina although the action says weibo. Renaming it would start a separate event
  // in the statistics.
  RQAS_recordEvent("page_login_click_sina");
  RQAS_userManager().weiboSSOLoginWithScope(std::nullopt, this, partnerSuccess(), partnerFailure());
}

void RQASLoginViewController::facebookAction() {
  RQAS_recordEvent("page_login_click_facebook");
  RQAS_userManager().facebookSSOLoginWithWebViewPresentedIn(this, partnerSuccess(), partnerFailure());
}

void RQASLoginViewController::twitterAction() {
  RQAS_recordEvent("page_login_click_twitter");
  RQAS_userManager().twitterSSOLoginWithWebViewPresentedIn(this, partnerSuccess(), partnerFailure());
}

void RQASLoginViewController::googleAction() {
  RQAS_recordEvent("page_login_click_google");
  RQAS_userManager().googleSSOLoginWithWebViewPresentedIn(this, partnerSuccess(), partnerFailure());
}

void RQASLoginViewController::superIDAction() {
  RQAS_recordEvent("page_login_click_superid");
  auto sdk = platform::partners::PartnerSdks::installed().superID;
  // The click is already recorded at this point; without the SDK the tap has no visible effect.
  if (!sdk) return;
  auto result = sdk->obtainLoginViewController();
  if (result.error) {
    const auto& e = *result.error;
    RQASLogger::logWithType(RQASLogTypeError, "loginView Error =" + std::to_string(e.code) + "," + e.description);
    auto alert = uikit::AlertController::make("Error =" + std::to_string(e.code) + " ", e.description,
                                              uikit::AlertController::Style::Alert);
    alert->addAction(uikit::AlertAction::make(RQAS_kitText("确定"), uikit::AlertAction::Style::Default, nullptr));
    present(alert, true);
  }
  // A screen that came with an error is still shown.
  if (result.screen) present(result.screen, true);
}

void RQASLoginViewController::verifyMobileNotify(const platform::Notification& note) { verifyMobileDic(note.userInfo); }

void RQASLoginViewController::verifyMobileDic(const nlohmann::json& info) {
  std::string phone = textOf(info, "phone");
  // Reached from the notification and from an unbound account, and either may bring an empty
  // phone. The screen then stays open with a toast, as the SMS step needs a number.
  if (phone.empty()) {
    RQASToastView::showWithMessage(RQAS_kitText("一登手机号为空"));
    return;
  }
  auto model = std::make_shared<RQASCommonFlowModel>();
  model->bizType = 2;
  model->phoneNumber = phone;
  auto step = RQASCommonFlowSMSVerify::initFromNibWithModel(model);
  // Pushed on the current navigation, so the login screen stays beneath the SMS step.
  if (auto nav = navigationController(); nav && step) nav->push(step, true);
}

void RQASLoginViewController::closeKitQuietly() {
  // Dismissing the navigation takes down the whole kit, including steps pushed above this screen;
  // the controller dismisses itself just when it has no navigation.
  if (auto nav = navigationController()) {
    nav->dismiss(true, nullptr);
  } else {
    dismiss(true, nullptr);
  }
}

void RQASLoginViewController::checkBindingNotify(const platform::Notification& note) {
  std::string token = textOf(note.userInfo, "accessToken");
  std::string phone = textOf(note.userInfo, "phone");
  // The token is required and the phone is not: an empty phone matters later, and only if the
  // account is unbound.
  if (token.empty()) {
    closeKitQuietly();
    return;
  }
  checkBindingToken(token, phone);
}

void RQASLoginViewController::checkBindingToken(const std::string& token, const std::string& phone) {
  auto keep = std::static_pointer_cast<RQASLoginViewController>(sharedController());
  RQAS_userManager().checkThirdBindQuorWithType(
      kSuperIDThirdType, std::nullopt, token,
      [keep, phone](const nlohmann::json& reply) {
        // The success block can still carry a refusal, so the reply counts as usable only with an
        // object under "bean". The order of the tests below matters: bean is dereferenced last,
        // once it is known not to be the end iterator.
        auto bean = reply.is_object() ? reply.find("bean") : reply.end();
        if (!reply.is_object() || bean == reply.end() || !bean->is_object()) {
          // value() throws on JSON that is not an object, hence the guard. An absent errorCode
          // becomes 0.
          nlohmann::json errorCode = reply.is_object() ? reply.value("errorCode", nlohmann::json(0)) : nlohmann::json(0);
          std::string code = std::to_string(RQAS_errorCodeValue(errorCode));
          RQASToastView::showWithMessage(RQAS_kitText("检查三方绑定失败") + ",errorCode:" + code +
                                         ",message:" + RQAS_safeStringForKey(reply, "message"));
          keep->closeKitQuietly();
          return;
        }
        // An absent isBind defaults to 0, so an incomplete bean goes to the phone check and not to
        // the login.
        if (RQAS_errorCodeValue(bean->value("isBind", nlohmann::json(0))) != 1) {
          // Wraps the phone from the notification as an object with one "phone" entry, the shape
          // verifyMobileDic reads.
          keep->verifyMobileDic({{"phone", phone}});
          return;
        }
        keep->loginBoundFaceAccount(RQAS_safeStringForKey(*bean, "uid"), RQAS_safeStringForKey(*bean, "ssotk"));
      },
      [keep](const std::optional<RQASError>&, const nlohmann::json& code, const std::string& message) {
        RQASToastView::showWithMessage(RQAS_kitText("检查三方绑定失败") + ",errorCode:" + RQAS_textValue(code) +
                                       ",message:" + message);
        keep->closeKitQuietly();
      });
}

void RQASLoginViewController::loginBoundFaceAccount(const std::string& uid, const std::string& ssoToken) {
  auto keep = std::static_pointer_cast<RQASLoginViewController>(sharedController());
  // One block serves both value checks and the user request, so each failure ends alike, with a
  // toast and then the kit closing.
  RQASFailureBlock failed = [keep](const std::optional<RQASError>& error, const nlohmann::json&,
                                   const std::string& message) {
    RQASToastView::showWithMessage(message.empty() && error ? error->description : message, RQASToastTypeError);
    keep->closeKitQuietly();
  };
  if (RQAS_refusedSessionValues({uid, ssoToken}, failed)) return;
  RQAS_userManager().updateUserInfoWithUID(
      uid,
      [keep, ssoToken, failed](std::shared_ptr<RQUserModel> user) {
        // This uid comes from the fetched user, not from the binding reply, so the earlier check
        // does not cover it.
        if (RQAS_refusedSessionValues({user->uid}, failed)) return;
        // The session store is the main loop's, as for every other login;
        // the rest follows the history record the save queued.
        RQAS_userManager().saveUser(user, ssoToken, ssoToken);
        // Capturing keep also keeps valid the raw sender pointer passed to the notification below.
        // The announcement comes before the close, and since closeKitQuietly skips the host's
        // block, it is what tells listeners of this login.
        platform::RunLoop::main().post([keep, user] {
          platform::NotificationCenter::defaultCenter().post(kRQASDidLoginNotification, user, nullptr, keep.get());
          RQASToastView::showWithMessage(RQAS_kitText("登录成功"), RQASToastTypeSuccess);
          keep->closeKitQuietly();
        });
      },
      failed);
}

void RQASLoginViewController::presentGuideViewWithSuperIDIfNeed() {
  if (!guideDue()) return;
  auto& defaults = platform::UserDefaults::standard();
  // Stored before the guide exists, so it marks the guide as started, not finished: leaving the
  // app without tapping a button still counts as shown.
  defaults.setBool(kGuideShownKey, true);
  defaults.synchronize();
  // The guide is sized to the full screen, so the bar is hidden for it; the button block below has
  // to bring it back.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  auto guide = RQASLoginGuideView::initWithFrame(uikit::Screen::bounds());
  guideView_ = guide;
  std::weak_ptr<RQASLoginGuideView> weakGuide = guide;
  auto weak = weakSelf();
  // Both captures are weak: the guide owns this block, so a strong pointer to the guide would keep
  // it alive by itself, and one to the controller would do so through guideView_.
  guide->buttonClickBlock = [weak, weakGuide](long index) {
    // Any other index leaves the guide up and the navigation bar hidden.
    if (index != 0 && index != 1) return;
    auto s = weak.lock();
    auto g = weakGuide.lock();
    if (s) {
      if (auto nav = s->navigationController()) nav->setNavigationBarHidden(false, false);
    }
    // Hidden, not removed: the guide stays in the view tree and in guideView_.
    if (g) g->hidden = true;
    // Index 0 just closes the guide. Index 1 restores the bar, hides the guide and then opens the
    // partner panel, in that order.
    if (index == 1 && s) s->thirdPartyAction();
  };
  view()->addSubview(guide);
}

}  // namespace qf::accountkit::ui
