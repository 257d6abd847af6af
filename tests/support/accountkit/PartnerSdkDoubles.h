#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/partners/PartnerSdks.h"

namespace qf::accountkit::test {

using namespace qf::platform::partners;

// SDKs as a device with every partner app installed would present them. Each
// records what the kit asked; the test plays the SDK's answer by calling the
// kit's delegate operations.
struct WeiboDouble : WeiboSdk {
  bool registerApp(const std::string& key) override { calls.push_back("register:" + key); return true; }
  void enableDebugMode(bool) override { calls.push_back("debug"); }
  bool isAppInstalled() override { return installed; }
  bool canAuthorizeInApp() override { return installed; }
  // True means only that the request was taken, not that the user agreed. The delegate is not
  // kept, so a test must reach it some other way to answer. Scope "a" with redirect "b" is
  // recorded as "authorize:a:b".
  bool sendAuthorizeRequest(const std::string& scope, const std::string& redirect, bool, std::weak_ptr<PartnerSdkDelegate>) override {
    calls.push_back("authorize:" + scope + ":" + redirect);
    return true;
  }
  bool handleOpenURL(const std::string& url, std::weak_ptr<PartnerSdkDelegate>) override { calls.push_back("open:" + url); return true; }
  // Drives both isAppInstalled() and canAuthorizeInApp(), so setting it to false takes away the
  // app and in-app authorization together.
  bool installed = true;
  std::vector<std::string> calls;
};

// Has no `installed` switch: the app is present in every test that uses this double.
struct WechatDouble : WechatSdk {
  bool registerApp(const std::string& key) override { calls.push_back("register:" + key); return true; }
  bool isAppInstalled() override { return true; }
  bool sendAuthRequest(const std::string& scope, void*, std::weak_ptr<PartnerSdkDelegate>) override {
    calls.push_back("auth:" + scope);
    return true;
  }
  bool handleOpenURL(const std::string& url, std::weak_ptr<PartnerSdkDelegate>) override { calls.push_back("open:" + url); return true; }
  std::vector<std::string> calls;
};

struct QQDouble : QQSdk {
  void createOAuth(const std::string& key, std::weak_ptr<PartnerSdkDelegate>) override { calls.push_back("oauth:" + key); }
  bool isAppInstalled() override { return installed; }
  // The permission list is not recorded, so a test can see that authorization was asked for but
  // not with which permissions.
  bool authorize(const std::vector<std::string>&) override { calls.push_back("authorize"); return true; }
  bool handleOpenURL(const std::string& url) override { calls.push_back("open:" + url); return true; }
  bool installed = true;
  std::vector<std::string> calls;
};

struct FacebookDouble : FacebookSdk {
  // The setters and activateApp() leave no entry, so `calls` holds only logins and opened urls.
  void setAppID(const std::string&) override {}
  void setDisplayName(const std::string&) override {}
  bool didFinishLaunching(const nlohmann::json&) override { return true; }
  void logIn(const std::vector<std::string>& permissions, int, void*, std::weak_ptr<PartnerSdkDelegate>) override {
    // Only the first permission is kept. at() throws std::out_of_range on an empty list, so a
    // login without permissions does not pass unnoticed.
    calls.push_back("login:" + permissions.at(0));
  }
  bool handleOpenURL(const std::string& url, const std::string&, const nlohmann::json&) override { calls.push_back("open:" + url); return true; }
  void activateApp() override {}
  std::vector<std::string> calls;
};

struct GoogleDouble : GoogleSdk {
  void setClientID(const std::string&) override {}
  // Stays true even after signOut() or disconnect(), which only add their entries.
  bool hasAuthorization() override { return true; }
  void signOut() override { calls.push_back("signOut"); }
  void signIn(void*, std::weak_ptr<PartnerSdkDelegate>) override { calls.push_back("signIn"); }
  void disconnect() override { calls.push_back("disconnect"); }
  bool handleURL(const std::string& url, const std::string&, const nlohmann::json&) override { calls.push_back("open:" + url); return true; }
  std::vector<std::string> calls;
};

// Keeps typed lists instead of text entries, and is the one double that remembers a delegate.
struct SuperIDDouble : SuperIDSdk {
  void registerApp(const std::string&, const std::string&) override {}
  void setLanguageMode(int mode) override { modes.push_back(mode); }
  void removeThemeColor() override {}
  void setDelegate(std::weak_ptr<PartnerSdkDelegate>) override {}
  void createUserWithSsoToken(const std::string& ssoToken, std::weak_ptr<PartnerSdkDelegate> delegate) override {
    createdFor.push_back(ssoToken);
    // Each call replaces the delegate while `createdFor` keeps every token, so with two calls
    // pending only the second caller can be answered through `creator`.
    creator = std::move(delegate);
  }
  std::vector<int> modes;
  // The SSO tokens users were made for, and who to answer.
  std::vector<std::string> createdFor;
  // Weak, so the double does not keep the kit's object alive. A test must lock() it and gets null
  // if that object is gone or no user was ever requested.
  std::weak_ptr<PartnerSdkDelegate> creator;
};

struct AllPartnerDoubles {
  std::shared_ptr<WeiboDouble> weibo = std::make_shared<WeiboDouble>();
  std::shared_ptr<WechatDouble> wechat = std::make_shared<WechatDouble>();
  std::shared_ptr<QQDouble> qq = std::make_shared<QQDouble>();
  std::shared_ptr<FacebookDouble> facebook = std::make_shared<FacebookDouble>();
  std::shared_ptr<GoogleDouble> google = std::make_shared<GoogleDouble>();
  std::shared_ptr<SuperIDDouble> superID = std::make_shared<SuperIDDouble>();

  // The order is positional and must match what PartnerSdks::install takes. The fifth place is
  // null because there is no double for it here. Installing again hands over the same objects with
  // their earlier entries still in them.
  void install() { PartnerSdks::install({weibo, wechat, qq, facebook, nullptr, google, superID}); }
};

}  // namespace qf::accountkit::test
