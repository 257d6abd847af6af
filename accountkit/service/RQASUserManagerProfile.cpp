// Profile, avatar, existence checks and the country, region and agreement
// lookups.

#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASNetworkManager.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASUserManagerState.h"
#include "platform/runtime/NotificationCenter.h"

namespace qf::accountkit {
namespace {

// Builds the failure closure handed to the network manager. It holds a shared pointer to the user
// manager, so the manager stays alive until the request has ended, and it lets
// handleNetworkFailure interpret the answer or error before the caller's block is involved.
RQASNetworkManager::Failure mapped(const std::shared_ptr<RQASUserManager>& self, RQASFailureBlock failure) {
  return [self, failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
    self->handleNetworkFailure(answer, error, failure);
  };
}

// An invalid segment is refused before anything is sent.
bool failBadSegment(const RQASFailureBlock& failure) {
  // The failure block runs synchronously here, before the public method returns, with code 0 and
  // the error's own description as the text.
  RQASError error{kRQASNetworkErrorDomain, kRQASErrorBadPath, "The value cannot be sent as a path segment"};
  if (failure) failure(error, 0, error.description);
  return false;
}

// Returns a pointer into `answer`, valid only while that answer lives, or null when the answer is
// no object or lacks the key. An answer of {"bean": null} still yields a non-null pointer to a
// JSON null, so callers must also check the bean's type before reading it.
const nlohmann::json* beanOf(const nlohmann::json& answer) {
  if (!answer.is_object()) return nullptr;
  auto it = answer.find("bean");
  return it == answer.end() ? nullptr : &*it;
}

// Reports a failure found by the kit itself: no error object, code 0 and the text that
// RQAS_kitText returns. It returns void so that a void method or closure can leave with `return
// failWith(...)`; an empty block is skipped.
void failWith(const RQASFailureBlock& failure, const char* text) {
  if (failure) failure(std::nullopt, 0, RQAS_kitText(text));
}

}  // namespace

// Fetches and parses a profile but stores nothing; callers that want it kept save it in their
// success closure. The assertion has to come before `*uid`, which reads the optional without a
// check.
void RQASUserManager::updateUserInfoWithUID(const OptionalText& uid, UserBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(uid);
  auto segment = RQAS_pathSegment(*uid);
  if (!segment) {
    failBadSegment(failure);
    return;
  }
  // The uid travels in the path, not in the parameters: a segment of 42 gives the suffix
  // "/uid/42/dlevel/total".
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kUserByID, nlohmann::json::object(),
      [success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        // An answer that arrived but holds no bean object is a data failure and goes straight to
        // the caller, without passing through handleNetworkFailure.
        if (!bean || !bean->is_object()) return failWith(failure, kTextBadData);
        if (success) success(std::make_shared<RQUserModel>(RQUserModel::initWithDictionary(*bean)));
      },
      mapped(shared_from_this(), failure), "/uid/" + *segment + "/dlevel/total");
}

// Refreshes the current user by fetching the profile and saving it through saveIfStillCurrent.
// Without a current user, or with a blank uid, it fails before any request is made.
void RQASUserManager::updateCurrentUserInfoSuccess(UserBlock success, RQASFailureBlock failure) {
  checkPlatform();
  auto current = currentUser();
  if (!current || RQAS_isBlankString(current->uid)) return failWith(failure, kTextNoCurrentUser);
  auto self = shared_from_this();
  // The tokens are copied before the request starts. A parsed profile has neither token set, so
  // saveIfStillCurrent needs them from here, along with the session they belonged to.
  OptionalText sso = current->ssoToken, tv = current->tvToken;
  updateUserInfoWithUID(
      current->uid,
      [self, sso, tv, success, failure](std::shared_ptr<RQUserModel> user) {
        // The user may have logged out or changed while the request was under way; a refused save
        // is reported as a missing current user and the success block is not run.
        if (!self->saveIfStillCurrent(user, sso, tv)) return failWith(failure, kTextNoCurrentUser);
        if (success) success(user);
      },
      failure);
}

// Works in two requests: the first sends the change, the second fetches the profile again so that
// the held user comes from the service and not from the arguments. Success means that both
// requests and the save went through; a failure in the second request is reported even though the
// change was already answered.
void RQASUserManager::modifyUserInfoWithUid(const OptionalText& uid, const OptionalText& gender,
                                            const OptionalText& birthday, const OptionalText& nickname,
                                            const OptionalText& province, const OptionalText& city,
                                            RQASAnswerBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(uid);
  auto current = currentUser();
  // Without a session there is no `tk` to authorise the change.
  if (!current || !current->ssoToken) return failWith(failure, kTextNoCurrentUser);
  nlohmann::json params = {{"uid", *uid}, {"tk", *current->ssoToken}};
  // Fields that were not given are left out of the request altogether, while an empty string is
  // given and therefore sent.
  if (gender) params["gender"] = *gender;
  if (birthday) params["birthday"] = *birthday;
  if (nickname) params["nickname"] = *nickname;
  if (province) params["province"] = *province;
  if (city) params["city"] = *city;
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kUpdateUserInfo, params,
      [self, success, failure](const nlohmann::json& changeAnswer) {
        // Reads the session again, because it can have changed during the first request. The fetch
        // and the save below use this user and these tokens, not the ones from the start of the
        // method.
        auto now = self->currentUser();
        if (!now) return failWith(failure, kTextNoCurrentUser);
        OptionalText sso = now->ssoToken, tv = now->tvToken;
        self->updateUserInfoWithUID(
            now->uid,
            [self, sso, tv, changeAnswer, success, failure](std::shared_ptr<RQUserModel> user) {
              if (!self->saveIfStillCurrent(user, sso, tv)) return failWith(failure, kTextNoCurrentUser);
              // Observers are told after the save and before the success block, so both find the
              // new profile in place. The success block gets the answer of the change request, not
              // that of the profile fetch.
              platform::NotificationCenter::defaultCenter().post(kRQASDidUpdateInfoNotification, user);
              if (success) success(changeAnswer);
            },
            failure);
      },
      mapped(self, failure));
}

// Uploads the image bytes, then copies the addresses of the four sizes from the answer into the
// user object. The assertion guards the later `*image`.
void RQASUserManager::updateUserHeadImage(const std::optional<std::vector<uint8_t>>& image, RQASAnswerBlock success,
                                          RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(image);
  auto user = currentUser();
  nlohmann::json params = nlohmann::json::object();
  // Unlike modifyUserInfoWithUid, this does not stop when there is no session: the request then
  // goes out without `tk` and the service decides.
  if (user && user->ssoToken) params["tk"] = *user->ssoToken;
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().post(
      RQASRoute::kUploadAvatar, params, *image,
      [self, user, success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        // The check for "result" must stay ahead of the read below: operator[] on a const JSON
        // object does not insert a missing key, and reading one is undefined.
        if (!bean || !bean->is_object() || !bean->contains("result")) {
          self->handleNetworkFailure(answer, std::nullopt, failure);
          return;
        }
        const auto& result = (*bean)["result"];
        // `user` was captured before the upload, so the addresses land in the object that was
        // current then, even if another user has logged in since. For a result of {"size50": "a"},
        // avatar50 becomes "a".
        if (user) {
          user->avatar50 = RQAS_safeStringForKey(result, "size50");
          user->avatar70 = RQAS_safeStringForKey(result, "size70");
          user->avatar200 = RQAS_safeStringForKey(result, "size200");
          user->avatar300 = RQAS_safeStringForKey(result, "size300");
        }
        if (success) success(answer);
      },
      mapped(self, failure));
}

namespace {

// Common path of the phone and email checks, which differ in their route. The value is appended to
// the route as one path segment, and the answer is passed on uninterpreted: the success block
// means that the service answered with an object, not that the account exists.
void existenceCheck(const std::shared_ptr<RQASUserManager>& self, const char* route, const std::string& value,
                    RQASAnswerBlock success, RQASFailureBlock failure) {
  auto segment = RQAS_pathSegment(value);
  if (!segment) {
    failBadSegment(failure);
    return;
  }
  RQASNetworkManager::sharedNetworkManager().get(
      route, nlohmann::json::object(),
      [success, failure](const nlohmann::json& answer) {
        if (!answer.is_object()) return failWith(failure, kTextBadData);
        if (success) success(answer);
      },
      mapped(self, failure), "/" + *segment);
}

}  // namespace

// The number is unwrapped only after the assertion; a value that cannot form a path segment ends
// in the failure block without a request.
void RQASUserManager::checkMobileNumber(const OptionalText& phone, RQASAnswerBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(phone);
  existenceCheck(shared_from_this(), RQASRoute::kMobileExists, *phone, std::move(success), std::move(failure));
}

void RQASUserManager::checkEmail(const OptionalText& email, RQASAnswerBlock success, RQASFailureBlock failure) {
  checkPlatform();
  RQASExceptionManager::assertNonnullArgument(email);
  existenceCheck(shared_from_this(), RQASRoute::kEmailExists, *email, std::move(success), std::move(failure));
}

// Uses the platform passed in, not the stored one, and does not call checkPlatform. Without a
// country the parameter is left out.
void RQASUserManager::requestCountryInfoWithPlatform(const OptionalText& platform, const OptionalText& country,
                                                     RQASAnswerBlock success, RQASFailureBlock failure) {
  RQASExceptionManager::assertNonnullArgument(platform);
  nlohmann::json params = {{"plat", *platform}};
  if (country) params["country"] = *country;
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kCurCountryInfo, params,
      [self, success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        if (!bean || !bean->is_object()) return failWith(failure, kTextBadStructure);
        // The model is filled by position, so these four reads must keep the order of its fields:
        // id, name, code, service address.
        RQASCountryInfoModel info{RQAS_safeStringForKey(*bean, "country_id"), RQAS_safeStringForKey(*bean, "country_name"),
                                  RQAS_safeStringForKey(*bean, "country_code"), RQAS_safeStringForKey(*bean, "sso_url")};
        // An unusable address is logged but is no failure: the model is still stored and the
        // success block still runs.
        if (!RQASNetworkManager::domainFromSsoUrl(info.sso_url))
          RQASLogger::logWithType(RQASLogTypeWarning,
                                  "The current country names no usable service address; requests stay on the default");
        self->setCurrentCountryInfoModel(info);
        if (success) success(answer);
      },
      mapped(self, failure));
}

// Loads the countries grouped by continent, stores the list in the state and hands the same list
// to the caller. The elements are shared pointers, so a change the caller makes to a model also
// shows in the stored list.
void RQASUserManager::requestContinentCountryCodeSuccess(
    std::function<void(const std::vector<std::shared_ptr<RQASContinentCountryCodeModel>>&)> success,
    RQASFailureBlock failure) {
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kCountry, nlohmann::json::object(),
      [self, success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        if (!bean || !bean->is_array()) return failWith(failure, kTextBadStructure);
        std::vector<std::shared_ptr<RQASContinentCountryCodeModel>> list;
        for (const auto& element : *bean) {
          auto continent = std::make_shared<RQASContinentCountryCodeModel>();
          continent->continetName = RQAS_safeStringForKey(element, "continent");
          // A continent without a `contries` array is kept with no countries, and entries in the
          // array that are not objects are skipped, so one bad entry does not lose the rest.
          if (element.is_object() && element.contains("contries") && element["contries"].is_array()) {
            for (const auto& c : element["contries"]) {
              if (!c.is_object()) continue;
              continent->countries.push_back(std::make_shared<RQASCountryCodeModel>(RQASCountryCodeModel{
                  RQAS_safeStringForKey(c, "name"), RQAS_safeStringForKey(c, "code"), RQAS_safeStringForKey(c, "flag_url"),
                  RQAS_safeStringForKey(c, "countryId"), RQAS_safeStringForKey(c, "sso_url")}));
            }
          }
          list.push_back(continent);
        }
        {
          // The list is complete before the lock is taken, and the lock is released before the
          // success block runs. The mutex is not recursive, so a block that led back to code
          // locking it would deadlock if it were still held.
          std::lock_guard<std::mutex> lock(self->mutex_);
          self->state_->continentCountryCodes = list;
        }
        if (success) success(list);
      },
      mapped(self, failure));
}

// Stores the provinces with their cities in the state, but gives the caller the raw answer, not
// the parsed list. A bean that is no array leaves the earlier list untouched.
void RQASUserManager::requestRegionInfoSuccess(RQASAnswerBlock success, RQASFailureBlock failure) {
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kArea, nlohmann::json::object(),
      [self, success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        if (!bean || !bean->is_array()) return failWith(failure, kTextBadStructure);
        std::vector<std::shared_ptr<RQASRegionModel>> list;
        for (const auto& element : *bean) {
          auto region = std::make_shared<RQASRegionModel>();
          region->province = RQAS_safeStringForKey(element, "province");
          if (element.is_object() && element.contains("city") && element["city"].is_array())
            for (const auto& city : element["city"])
              if (city.is_string()) region->cities.push_back(city.get<std::string>());
          list.push_back(region);
        }
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          self->state_->innerRegionArray = list;
        }
        if (success) success(answer);
      },
      mapped(self, failure));
}

void RQASUserManager::requestUserProtocolInfoSuccess(RQASAnswerBlock success, RQASFailureBlock failure) {
  auto self = shared_from_this();
  // The stored region is sent under the name "country"; the three values are read when the call is
  // made, so later changes do not affect this request.
  nlohmann::json params = {{"plat", platform()}, {"lang", language()}, {"country", region()}};
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kProtocol, params,
      [self, success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        if (!bean || !bean->is_object()) return failWith(failure, kTextBadStructure);
        // beanOf has already shown that the answer is an object, which value() requires, as it
        // throws on other types. A missing status counts as 0 and so takes the failure path below.
        if (RQAS_errorCodeValue(answer.value("status", nlohmann::json(0))) == 1) {
          {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->state_->userProtocolUrl = RQAS_safeStringForKey(*bean, "url");
          }
          if (success) success(answer);
          return;
        }
        if (failure)
          failure(RQASError{}, RQAS_errorCodeValue(answer.value("errorCode", nlohmann::json(0))),
                  RQAS_safeStringForKey(answer, "message"));
      },
      mapped(self, failure));
}

// Stores and returns the flat list of country codes. An empty array from the service is stored as
// an empty list, which differs from the unset optional that means nothing was loaded.
void RQASUserManager::requestCountryCodeSuccess(
    std::function<void(const std::vector<std::shared_ptr<RQASCountryCodeModel>>&)> success, RQASFailureBlock failure) {
  auto self = shared_from_this();
  RQASNetworkManager::sharedNetworkManager().get(
      RQASRoute::kCountryArea, nlohmann::json::object(),
      [self, success, failure](const nlohmann::json& answer) {
        const auto* bean = beanOf(answer);
        if (!bean || !bean->is_array()) return failWith(failure, kTextBadStructure);
        std::vector<std::shared_ptr<RQASCountryCodeModel>> list;
        for (const auto& row : *bean) {
          // A row is a pair of strings, code first: ["86", "China"] gives code "86" and
          // countryName "China". The first row of another shape ends the reading, and the rows
          // before it are still stored and returned.
          if (!row.is_array() || row.size() != 2 || !row[0].is_string() || !row[1].is_string()) break;
          auto model = std::make_shared<RQASCountryCodeModel>();
          model->code = row[0].get<std::string>();
          model->countryName = row[1].get<std::string>();
          list.push_back(model);
        }
        {
          std::lock_guard<std::mutex> lock(self->mutex_);
          self->state_->countryCodes = list;
        }
        if (success) success(list);
      },
      mapped(self, failure));
}

}  // namespace qf::accountkit
