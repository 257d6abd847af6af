/*
 * Holds the session's user state: identity comes live from the account kit, the backend's user
 * info is cached in userModel, and eyeClose is kept per user id in the user defaults. Two listener
 * lists hang off it, both weak, so listeners need not unregister. Reload targets are told about a
 * new model through posts to the main run loop, while change targets have closures that run
 * directly when eyeClose is set. Requests and loading of eyeClose do nothing while nobody is
 * logged in.
 */
#include "session/ZQRUserInfoCenter.h"

#include <algorithm>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "foundation/NSObjectBlockParam.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "session/SharedInstance.h"
#include "session/ZQRUserCenterNetWork.h"

namespace qf::session {

namespace {

template <class T>
void pruneExpired(std::vector<std::weak_ptr<T>>& list) {
  std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

// Compares ownership instead of addresses, so pointers to different bases of one object match and
// no lock is needed. The expired check keeps a dead entry from counting as present.
template <class T>
bool containsObject(const std::vector<std::weak_ptr<T>>& list, const std::shared_ptr<T>& object) {
  return std::any_of(list.begin(), list.end(), [&](const std::weak_ptr<T>& w) {
    return !w.owner_before(object) && !object.owner_before(w) && !w.expired();
  });
}

accountkit::RQASUserManager& accountKitManager() { return accountkit::RQASUserManager::defaultUserManager(); }

}  // namespace

std::shared_ptr<ZQRUserInfoCenter> ZQRUserInfoCenter::share() {
  // loadEyeClose runs here and not in the constructor because it can reach shared_from_this, which
  // needs an object already owned by a shared_ptr.
  return SharedInstance<ZQRUserInfoCenter>::get("session.userInfoCenter",
                                                [](ZQRUserInfoCenter& center) { center.loadEyeClose(); });
}

ZQRUserInfoCenter::ZQRUserInfoCenter() : eyeQueue_(platform::DispatchQueue::makeSerial("session.eye_close")) {}

bool ZQRUserInfoCenter::isUserLogin() const { return accountKitManager().isUserLogin(); }

// Distinguishes a logged-out session with nullopt; ssoToken() flattens that to an empty string.
std::optional<std::string> ZQRUserInfoCenter::token() const {
  if (!isUserLogin()) return std::nullopt;
  return accountKitManager().ssoToken();
}

std::shared_ptr<accountkit::RQUserModel> ZQRUserInfoCenter::RQUser() const { return accountKitManager().currentUser(); }

std::string ZQRUserInfoCenter::ssoToken() const { return token().value_or(""); }

std::string ZQRUserInfoCenter::userId() const {
  auto user = isUserLogin() ? RQUser() : nullptr;
  return user ? user->uid : "";
}

std::string ZQRUserInfoCenter::avatar200() const {
  auto user = isUserLogin() ? RQUser() : nullptr;
  return user && user->avatar200 ? *user->avatar200 : "";
}

bool ZQRUserInfoCenter::hasTradePassword() const { return userModel && userModel->hasTradePassword(); }

bool ZQRUserInfoCenter::isRiskTested() const { return userModel && userModel->isRiskTested(); }

void ZQRUserInfoCenter::requestData() { requestDataWithBlock(nullptr, nullptr); }

// Neither block is called when nobody is logged in or when the center is gone before the reply. On
// success the model is stored first, then the success block runs, then the reload targets are
// notified. A failure leaves the previous model and hasData untouched.
void ZQRUserInfoCenter::requestDataWithBlock(SuccessBlock success, ErrorBlock error) {
  if (!isUserLogin()) return;
  std::weak_ptr<ZQRUserInfoCenter> weak = weak_from_this();
  ZQRUserCenterNetWork::fetchUserInfoWithComlete(
      [weak, success = std::move(success), error = std::move(error)](bool ok,
                                                                     std::shared_ptr<model::ZQRNetworkModel> object) {
        auto self = weak.lock();
        if (!self) return;
        auto model = std::dynamic_pointer_cast<ZQRUserInfoModel>(object);
        if (ok && model) {
          self->hasData = true;
          self->userModel = model;
          if (success) success(self->userModel);
          self->fanOutReload();
          return;
        }
        if (error) {
          auto failure = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object);
          // Covers a reply reported as successful but without a user info model, so the error
          // block still gets an error object.
          if (!failure) failure = network::ZQRNetworkErrorModel::modelResponseFormatError(std::nullopt);
          error(failure);
        }
      });
}

void ZQRUserInfoCenter::fanOutReload() {
  pruneExpired(reloadTargets_);
  // Every post carries this same model, even if another load replaces userModel before the posts
  // run. The targets stay weak and are locked only then.
  auto model = userModel;
  for (const auto& target : reloadTargets_) {
    platform::RunLoop::main().post([target, model] {
      if (auto live = target.lock()) live->userReload(model);
    });
  }
}

void ZQRUserInfoCenter::addReloadTarget(const std::shared_ptr<shell::UserReloadTarget>& target) {
  if (!target) return;
  pruneExpired(reloadTargets_);
  if (!containsObject(reloadTargets_, target)) reloadTargets_.push_back(target);
  // A target that joins after a load gets its own post, with whatever model is current when it
  // runs. Adding a target twice keeps one list entry but posts again.
  if (!hasData) return;
  std::weak_ptr<shell::UserReloadTarget> weakTarget = target;
  std::weak_ptr<ZQRUserInfoCenter> weak = weak_from_this();
  platform::RunLoop::main().post([weakTarget, weak] {
    auto live = weakTarget.lock();
    auto self = weak.lock();
    if (live && self) live->userReload(self->userModel);
  });
}

bool ZQRUserInfoCenter::hasReloadTarget(const std::shared_ptr<shell::UserReloadTarget>& target) const {
  return target && containsObject(reloadTargets_, target);
}

void ZQRUserInfoCenter::addTarget(const std::shared_ptr<const void>& object, ChangeBlock changeBlock) {
  if (!object) return;
  // The closure is attached to the object and the center keeps just a weak reference. It is not
  // called on registration, only at the next eyeClose change.
  foundation::setZqr_info_block(object, [changeBlock = std::move(changeBlock)](const std::any& argument) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the type
    // here must match the shared_ptr that giveEyeClose wraps.
    auto center = std::any_cast<std::shared_ptr<ZQRUserInfoCenter>>(&argument);
    if (changeBlock && center && *center) changeBlock(**center);
  });
  pruneExpired(changeTargets_);
  if (!containsObject(changeTargets_, object)) changeTargets_.push_back(object);
}

void ZQRUserInfoCenter::setEyeClose(bool close) {
  if (!isUserLogin()) return;
  auto user = RQUser();
  if (user) setEyeClose(close, user->uid);
}

void ZQRUserInfoCenter::setEyeClose(bool close, const std::string& uid) {
  // Without an id there is no entry to store under, so eyeClose and the listeners are left alone
  // too.
  if (uid.empty()) return;
  // Memory and listeners change at once, and storage follows on the queue.
  giveEyeClose(close);
  // One serial queue, so the stored value ends as the last switch.
  eyeQueue_->async([close, uid] {
    auto& defaults = platform::UserDefaults::standard();
    // Rewrites the whole dictionary from its stored form, which preserves the entries of other
    // user ids.
    auto dic = defaults.dictionaryForKey(kEyeCloseKey).value_or(nlohmann::json::object());
    dic[uid] = close;
    defaults.setDictionary(kEyeCloseKey, dic);
    defaults.synchronize();
  });
}

void ZQRUserInfoCenter::giveEyeClose(bool close) {
  // Set before the closures run, since they receive the center and read the new value from it.
  // Nothing is stored here, so loadEyeClose can use this without writing back.
  eyeClose = close;
  pruneExpired(changeTargets_);
  auto self = shared_from_this();
  // A copy: a closure may register or free targets.
  auto targets = changeTargets_;
  for (const auto& weakTarget : targets) {
    // The lock keeps the target alive during its closure, and targets freed by an earlier closure
    // are skipped.
    auto target = weakTarget.lock();
    if (!target) continue;
    if (auto block = foundation::zqr_info_block(target)) block(std::any(self));
  }
}

void ZQRUserInfoCenter::loadEyeClose() {
  auto dic = eye_close_dic();
  // With no stored dictionary or no login, eyeClose stays as it is and no listener is told.
  if (!dic || !isUserLogin()) return;
  auto user = RQUser();
  if (!user) return;
  auto it = dic->find(user->uid);
  // A user without an entry gets false, and listeners are still told. Booleans and numbers both
  // count, so a stored 1 reads as true and 0 as false, while other types read as false.
  bool close = false;
  if (it != dic->end() && it->is_boolean()) close = it->get<bool>();
  if (it != dic->end() && it->is_number()) close = it->get<double>() != 0;
  giveEyeClose(close);
}

std::optional<nlohmann::json> ZQRUserInfoCenter::eye_close_dic() const {
  return platform::UserDefaults::standard().dictionaryForKey(kEyeCloseKey);
}

std::optional<shell::HelpInfoDic> ZQRUserInfoCenter::helpInfoDic() const {
  // The help info lives in HelpInfoStore; this getter and the setter below only forward, so the
  // center holds no copy to keep in step.
  return shell::HelpInfoStore::shared().helpInfoDic();
}

void ZQRUserInfoCenter::setHelpInfoDic(std::optional<shell::HelpInfoDic> dic) {
  shell::HelpInfoStore::shared().setHelpInfoDic(std::move(dic));
}

}  // namespace qf::session
