/*
 * Prepares the partner side of the kit for tests of the entrance view. PartnerRegistration
 * installs one double per partner SDK and then registers the chosen keys with RQASUserManager. It
 * holds the doubles by shared_ptr and hands the same objects to the platform, so a test can still
 * change a double, or read what it recorded, after the installation.
 */
#pragma once

#include <memory>
#include <set>
#include <string>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/ui/login/RQASIntegratedThirdPartyEntranceView.h"
#include "tests/support/accountkit/AccountKitFixture.h"
#include "tests/support/accountkit/PartnerSdkDoubles.h"

namespace qf::accountkit::ui::test {

using accountkit::test::AllPartnerDoubles;

// Accepts a start and does nothing, which is enough to let the Twitter key be registered and
// listed.
struct TwitterDouble : platform::partners::TwitterSdk {
  void start(const std::string&, const std::string&) override {}
};

struct WechatMaybeInstalled : accountkit::test::WechatDouble {
  bool isAppInstalled() override { return installed; }
  bool sendAuthRequest(const std::string& scope, void* viewController,
                       std::weak_ptr<platform::partners::PartnerSdkDelegate> delegate) override {
    page = viewController;
    // Only the page is noted here; the base double still handles the request, so whatever it does
    // for a login keeps working.
    return WechatDouble::sendAuthRequest(scope, viewController, std::move(delegate));
  }
  bool installed = true;
  void* page = nullptr;  // the page the login was started from
};

// The face-login SDK with a login screen and an error the test chooses.
struct SuperIDScreenDouble : accountkit::test::SuperIDDouble {
  platform::partners::SuperIDLoginView obtainLoginViewController() override {
    // Counts the requests for a login screen, while the answer stays whatever the test stored
    // beforehand.
    ++asked;
    return answer;
  }
  platform::partners::SuperIDLoginView answer;
  int asked = 0;
};

// Installs every partner SDK and registers the host keys named in `keys`
// (partner keys of the entrance view) for the kit's region `region`.
struct PartnerRegistration {
  AllPartnerDoubles doubles;
  std::shared_ptr<WechatMaybeInstalled> wechat = std::make_shared<WechatMaybeInstalled>();
  std::shared_ptr<SuperIDScreenDouble> superID = std::make_shared<SuperIDScreenDouble>();
  std::shared_ptr<TwitterDouble> twitter = std::make_shared<TwitterDouble>();

  void install() {
    // Takes WeChat, Twitter and the face login from the members below, and the other four from the
    // shared set of doubles.
    platform::partners::PartnerSdks::install(
        {doubles.weibo, wechat, doubles.qq, doubles.facebook, twitter, doubles.google, superID});
  }

  static void setRegion(const std::string& region) {
    RQASUserManager::registerWithPlatform(std::string(accountkit::test::kPlatform), region, "zh-cn");
  }

  // Installs the SDKs and sets the WeChat flag before the first registration, so that a
  // registration already meets the doubles. Keys add up over several calls, since nothing is
  // unregistered here; a test that needs a clean list resets the manager first. The region is left
  // alone.
  void registerKeys(const std::set<std::string>& keys, bool wechatInstalled = true) {
    install();
    wechat->installed = wechatInstalled;
    auto has = [&keys](const char* key) { return keys.count(key) > 0; };
    if (has(kThirdLoginSuperID)) RQASUserManager::registerSuerIDWithAppId(std::string("sid-app"), std::string("sid-secret"), std::string("sid-sign"));
    if (has(kThirdLoginQQ)) RQASUserManager::registerQQWithAppKey(std::string("qq-key"), {});
    if (has(kThirdLoginWechat)) RQASUserManager::registerWechatWithAppKey(std::string("wx-key"), std::string("wx-secret"), {});
    if (has(kThirdLoginWeibo)) RQASUserManager::registerWeiboWithAppKey(std::string("wb-key"), std::string(""), {});
    if (has(kThirdLoginFacebook)) RQASUserManager::registerFacebookWithAppID(std::string("fb-app"), std::string("Fb"), nlohmann::json::object(), {});
    if (has(kThirdLoginTwitter)) RQASUserManager::registerTwitterWithConsumerKey(std::string("tw-key"), std::string("tw-secret"), {});
    if (has(kThirdLoginGoogle)) RQASUserManager::registerGoogleWithClientID(std::string("g-client"), {});
  }
};

}  // namespace qf::accountkit::ui::test
