// Sign-in, registration, codes, captcha and token check.

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASUserManagerState.h"
#include "platform/net/CookieJar.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"

namespace qf::accountkit {
namespace {

bool isImage(const std::vector<uint8_t>& b) {
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  return starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) || starts({0xFF, 0xD8, 0xFF}) ||
         starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'});
}

bool hasCharacters(const std::optional<std::string>& v) { return v && !v->empty(); }

}  // namespace

void RQASUserManager::buildAndSaveFromAnswer(const nlohmann::json& answer, UserBlock success, RQASFailureBlock failure,
                                             bool refresh) {
  auto bean = answer.find("bean");
  if (bean == answer.end() || !bean->is_object()) {
    if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadData));
    return;
  }
  auto self = shared_from_this();
  nlohmann::json record = *bean;
  std::string sso = RQAS_safeStringForKey(answer, "sso_tk");
  std::string tv = RQAS_safeStringForKey(answer, "tv_token");
  // The record is read off the main queue; the session itself only changes on
  // the main queue.
  platform::DispatchQueue::global().async([self, record, sso, tv, success, failure, refresh] {
    auto user = std::make_shared<RQUserModel>(RQUserModel::initWithDictionary(record));
    platform::RunLoop::main().post([self, user, sso, tv, success, failure, refresh] {
      if (RQAS_refusedSessionValues({sso, tv, user->uid}, failure)) return;
      self->saveUser(user, sso, tv);
      if (!refresh) {
        self->finishLogin(user, success);
        return;
      }
      self->updateCurrentUserInfoSuccess(
          [self, user, success](std::shared_ptr<RQUserModel>) { self->finishLogin(user, success); },
          [self, user, success](const std::optional<RQASError>&, const nlohmann::json& code, const std::string& message) {
            // The session saved above stands; only the profile is stale.
            RQASLogger::logWithType(RQASLogTypeWarning, "Profile refresh after SMS login failed (code " +
                                                            std::to_string(RQAS_errorCodeValue(code)) + "): " + message);
            self->finishLogin(user, success);
          });
    });
  });
}

void RQASUserManager::loginWithAccount(const OptionalText& account, const OptionalText& password,
                                       const OptionalText& captchaValue, const OptionalText& captchaId,
                                       UserBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(account);
  RQASExceptionManager::assertNonnullArgument(password);
  nlohmann::json params = {{"loginname", *account}, {"password", RQAS_md5(*password)}, {"md5", "1"},
                           {"plat", platform()},    {"profile", 1}};
  if (!RQAS_isBlankString(captchaValue) && !RQAS_isBlankString(captchaId)) {
    params["verify"] = *captchaValue;
    params["captchaId"] = *captchaId;
  }
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().post(
      RQASRoute::kLogin, params,
      [self, success, failure](const nlohmann::json& answer) { self->buildAndSaveFromAnswer(answer, success, failure, false); },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::regLoginWithPhone(const OptionalText& phone, const OptionalText& smsCode,
                                        const OptionalText& /*captchaValue*/, const OptionalText& /*captchaId*/,
                                        UserBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(phone);
  RQASExceptionManager::assertNonnullArgument(smsCode);
  nlohmann::json params = {{"code", *smsCode}, {"plat", platform()}, {"registService", "shortloginreg"}, {"profile", 1}};
  params[phone->find('@') != std::string::npos ? "email" : "mobile"] = *phone;
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().post(
      RQASRoute::kShortRegAndLogin, params,
      [self, success, failure](const nlohmann::json& answer) { self->buildAndSaveFromAnswer(answer, success, failure, true); },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

namespace {

void registration(const std::shared_ptr<RQASUserManager>& self, const std::string& route, nlohmann::json params,
                  const std::optional<std::string>& code, RQASUserManager::UserBlock success,
                  RQASFailureBlock failure) {
  if (!RQAS_isBlankString(code)) params["code"] = *code;
  RQASNetworkManager::sharedNetworkManager().post(
      route, params,
      [self, success, failure](const nlohmann::json& answer) {
        auto bean = answer.find("bean");
        nlohmann::json record = bean != answer.end() ? *bean : nlohmann::json();
        std::string uid = RQAS_safeStringForKey(record, "ssouid");
        std::string sso = RQAS_safeStringForKey(record, "sso_tk");
        if (RQAS_isBlankString(uid) || RQAS_isBlankString(sso)) {
          if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadData));
          return;
        }
        if (RQAS_refusedSessionValues({uid, sso}, failure)) return;
        self->updateUserInfoWithUID(
            uid,
            [self, sso, success, failure](std::shared_ptr<RQUserModel> user) {
              if (RQAS_refusedSessionValues({user->uid}, failure)) return;
              user->ssoToken = sso;
              self->saveUser(user, sso, std::nullopt);
              platform::RunLoop::main().post([user, success] {
                platform::NotificationCenter::defaultCenter().post(kRQASDidLoginNotification, user);
                if (success) success(user);
              });
            },
            failure);
      },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

}  // namespace

void RQASUserManager::registerWithPhone(const OptionalText& phone, const OptionalText& password, const OptionalText& code,
                                        UserBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(phone);
  RQASExceptionManager::assertNonnullArgument(password);
  registration(shared_from_this(), RQASRoute::kRegByPhone,
               {{"mobile", *phone}, {"password", *password}, {"plat", platform()}}, code, std::move(success),
               std::move(failure));
}

void RQASUserManager::registerWithAccount(const OptionalText& account, const OptionalText& password,
                                          const OptionalText& code, UserBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(account);
  RQASExceptionManager::assertNonnullArgument(password);
  registration(shared_from_this(), RQASRoute::kRegByAccount,
               {{"loginname", *account}, {"password", *password}, {"plat", platform()}}, code, std::move(success),
               std::move(failure));
}

void RQASUserManager::requestSMSCodeWithPhone(const OptionalText& phone, unsigned action, const OptionalText& captchaValue,
                                              const OptionalText& captchaId, RQASAnswerBlock success,
                                              RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(phone);
  static const char* const kActions[] = {"reg", "resetpwd", "bind", "shortloginreg", "clientSendCode"};
  nlohmann::json params = {{"mobile", *phone}, {"plat", platform()}, {"action", action < 5 ? kActions[action] : ""}};
  if (hasCharacters(captchaValue) && hasCharacters(captchaId)) {
    params["captchaValue"] = *captchaValue;
    params["captchaId"] = *captchaId;
  }
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kSendCode, params, [success](const nlohmann::json& answer) { if (success) success(answer); },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::requestActivateCodeWithEmail(const OptionalText& email, unsigned action,
                                                   const OptionalText& captchaValue, const OptionalText& captchaId,
                                                   RQASAnswerBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(email);
  nlohmann::json params = {{"email", *email}, {"plat", platform()}, {"action", action == 0 ? "reg" : ""}};
  if (hasCharacters(captchaValue) && hasCharacters(captchaId)) {
    params["captchaValue"] = *captchaValue;
    params["captchaId"] = *captchaId;
  }
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kSendEmailCode, params, [success](const nlohmann::json& answer) { if (success) success(answer); },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::requestCaptchaSuccess(CaptchaBlock success, RQASFailureBlock failure) {
  auto self = shared_from_this();
  auto& network = RQASNetworkManager::sharedNetworkManager();
  network.get(
      RQASRoute::kCaptcha, nlohmann::json::object(),
      [self, success, failure](const nlohmann::json& answer) {
        auto bean = answer.find("bean");
        if (bean == answer.end() || !bean->is_object()) {
          if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadData));
          return;
        }
        std::string url = RQAS_safeStringForKey(*bean, "url");
        std::string lower = url;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only a web address can name a captcha image.
        if (RQAS_isBlankString(url) || !(lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0)) {
          if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadCaptchaUrl));
          return;
        }
        platform::HttpRequest request;
        request.method = "GET";
        request.url = url;
        request.timeout = 60;
        auto jar = RQASNetworkManager::sharedNetworkManager().cookieJar();
        RQASNetworkManager::sharedNetworkManager().sendPlain(
            std::move(request), [self, url, jar, success, failure](const platform::HttpOutcome& outcome) {
              if (!outcome.ok()) {
                self->handleNetworkFailure(std::nullopt, RQASError{outcome.error->domain, outcome.error->code,
                                                                   outcome.error->description},
                                           failure);
                return;
              }
              if (!isImage(outcome.body)) {
                if (failure) failure(std::nullopt, 0, RQAS_kitText(kTextBadImage));
                return;
              }
              std::optional<std::string> captchaId;
              for (const auto& cookie : jar->cookiesForUrl(url))
                if (cookie.name == "captchaId") captchaId = cookie.value;
              if (success) success(captchaId, outcome.body);
            });
      },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::tokenCheck(const OptionalText& token, nlohmann::json params, RQASAnswerBlock success,
                                 RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(token);
  params["tk"] = *token;
  params["plat"] = platform();
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().post(
      RQASRoute::kCheckTk, params, [success](const nlohmann::json& answer) { if (success) success(answer); },
      [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
        if (answer && answer->is_object() && RQAS_errorCodeValue(answer->value("errorCode", nlohmann::json(0))) ==
                                                 kRQASTokenExpiredCode)
          self->logout();
        self->handleNetworkFailure(answer, error, failure);
      });
}

void RQASUserManager::checkTokenValid(const OptionalText& token, RQASAnswerBlock success, RQASFailureBlock failure) {
  tokenCheck(token, nlohmann::json::object(), std::move(success), std::move(failure));
}

void RQASUserManager::checkTokenValidReturn(const OptionalText& token, RQASAnswerBlock success, RQASFailureBlock failure) {
  tokenCheck(token, {{"need_profile", "1"}, {"all", "1"}}, std::move(success), std::move(failure));
}

}  // namespace qf::accountkit
