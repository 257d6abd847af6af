/*
 * Checks the server environment object: how a numbered environment, per-environment host overrides
 * and the certificate switch combine into the REST host, the web host and the base URL, and what
 * of this is saved and reloaded. Loading starts from the settings and clears stored overrides, so
 * a test that needs a stored value with an existing object writes it after construction.
 * Environments 0 to 3 have hosts; other numbers give empty ones. Tests of overrides and of the
 * plain http scheme are built with the developer tools.
 */
#include <gtest/gtest.h>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "network/ZQRNetworkManager.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/UserDefaults.h"
#include "shell/services/ZQRConstant.h"
#include "tests/shell/services/ShellServicesFixture.h"

namespace qf::shell::testing {
namespace {

using platform::UserDefaults;

class ZQRConstantTest : public ShellServicesFixture {
 protected:
  void SetUp() override {
    ShellServicesFixture::SetUp();
    // One test registers a class that decides which web view is used; restoring this snapshot
    // keeps it from leaking into later tests.
    registered = platform::ClassRegistry::shared().snapshot();
  }
  void TearDown() override {
    // The server configuration is global to the request core, so an object installed by a test is
    // dropped here.
    network::setServerConfig(nullptr);
    platform::ClassRegistry::shared().restore(registered);
    ShellServicesFixture::TearDown();
  }
  platform::ClassRegistry::State registered;
};

TEST_F(ZQRConstantTest, StartsFromTheSettings) {
  ZQRConstant production;
  EXPECT_EQ(production.config(), 3);
  EXPECT_TRUE(production.bool_auth_ssl_certificate());
  EXPECT_FALSE(production.bool_safe());
  EXPECT_TRUE(production.bool_wkwebview());
  EXPECT_TRUE(production.bool_chat_wkwebview());
  EXPECT_EQ(production.rest_server_URL(), "w.example");
  EXPECT_EQ(production.h5_server_base_URL(), "https://w.example");

  changeSettings([](platform::AppSettings& s) {
    s.environment = 1;
    s.hosts.test = "test.other.example:8443";
  });
  // Built after the change, because the environment number is taken from the settings when the
  // object loads.
  ZQRConstant test;
  EXPECT_EQ(test.config(), 1);
  EXPECT_EQ(test.rest_server_URL(), "test.other.example:8443");
  EXPECT_EQ(test.h5_server_URL(), "test.other.example:8443");
}

#ifdef QORFINITY_DEVELOPER_TOOLS
TEST_F(ZQRConstantTest, HostsByEnvironmentOverridesAndPinning) {
  struct Case {
    int config;
    bool adsOverride;
    bool h5Override;
    bool pinning;
    const char* rest;
    const char* h5;
    const char* base;
  };
  // The adsOverride column changes the REST host and h5Override the web host, independently: row
  // five keeps d.example for REST while the web host becomes h5-0.example. An unknown environment
  // (7 or -1) gives empty hosts even with overrides set, and the base URL is then just the scheme.
  const Case cases[] = {
      {0, false, false, true, "d.example", "d.example", "https://d.example"},
      {1, false, false, true, "t.example", "t.example", "https://t.example"},
      {2, false, false, false, "p.example", "p.example", "http://p.example"},
      {3, false, false, true, "w.example", "w.example", "https://w.example"},
      {0, false, true, true, "d.example", "h5-0.example", "https://h5-0.example"},
      {1, true, false, false, "ads-1.example", "t.example", "http://t.example"},
      {2, true, true, true, "ads-2.example", "h5-2.example", "https://h5-2.example"},
      {3, true, true, false, "ads-3.example", "h5-3.example", "http://h5-3.example"},
      {7, true, true, true, "", "", "https://"},
      {-1, false, false, true, "", "", "https://"},
  };
  for (const auto& c : cases) {
    ZQRConstant k;
    k.setConfig(c.config);
    k.setBool_auth_ssl_certificate(c.pinning);
    // Overrides are set for all four environments with the number in the name, so picking the
    // wrong slot shows in the host.
    for (int env = 0; env < 4; ++env) {
      if (c.adsOverride) k.setAds(env, "ads-" + std::to_string(env) + ".example");
      if (c.h5Override) k.setH5(env, "h5-" + std::to_string(env) + ".example");
    }
    SCOPED_TRACE(::testing::Message() << "config " << c.config << " pinning " << c.pinning);
    EXPECT_EQ(k.rest_server_URL(), c.rest);
    EXPECT_EQ(k.h5_server_URL(), c.h5);
    // With true, the certificate switch picks the scheme: on gives https, off gives http.
    EXPECT_EQ(k.h5_server_base_URL(true), c.base);
    EXPECT_EQ(k.restServerURL(), c.rest) << "the request core reads the same host";
  }
}

TEST_F(ZQRConstantTest, PlainHttpOnlyInDeveloperBuilds) {
  ZQRConstant k;
  k.setBool_auth_ssl_certificate(false);
  EXPECT_EQ(k.h5_server_base_URL(true), "http://w.example");
  // With false the scheme stays https although the switch is off.
  EXPECT_EQ(k.h5_server_base_URL(false), "https://w.example");
}

TEST_F(ZQRConstantTest, RequestCoreFollowsTheEnvironment) {
  auto k = std::make_shared<ZQRConstant>();
  network::setServerConfig(k);
  // The environment changes after installation, so the request below reaches p.example only if the
  // core reads the installed object and not a host copied earlier.
  k->setConfig(2);
  EXPECT_EQ(network::ZQRNetworkManager::requestUrl("api/x", true), "https://p.example/api/x");
  EXPECT_EQ(network::serverConfig().config(), 2);
}

TEST_F(ZQRConstantTest, SavedTextsPickTheirKeyAndTakeEffect) {
  struct Case {
    int config;
    bool ssl;
    bool h5;
    const char* key;  // nullptr: nothing written
  };
  // The ssl flag outranks the other two inputs: {3, true, true} goes to ssl_ads and not
  // produce_h5, and environment 7 can still save an SSL text. Without ssl, environment 7 has no
  // key, so nothing is written.
  const Case cases[] = {
      {0, false, false, "dev_ads"},         {1, false, false, "test_ads"},
      {2, false, false, "pre_produce_ads"}, {3, false, false, "produce_ads"},
      {0, false, true, "dev_h5"},           {1, false, true, "test_h5"},
      {2, false, true, "pre_produce_h5"},   {3, false, true, "produce_h5"},
      {0, true, false, "ssl_ads"},          {3, true, true, "ssl_ads"},
      {7, true, false, "ssl_ads"},          {7, false, false, nullptr},
      {7, false, true, nullptr},
  };
  const char* allKeys[] = {"dev_ads", "test_ads", "pre_produce_ads", "produce_ads", "dev_h5",
                           "test_h5", "pre_produce_h5", "produce_h5", "ssl_ads"};
  for (const auto& c : cases) {
    ZQRConstant k;  // loading clears what the previous row stored
    k.setConfig(c.config);
    k.cacheTxt("saved.example", c.ssl, c.h5);
    SCOPED_TRACE(::testing::Message() << "config " << c.config << " ssl " << c.ssl << " h5 " << c.h5);
    for (const char* key : allKeys) {
      // The null check comes first because building a std::string from a null pointer is
      // undefined.
      bool expected = c.key && std::string(key) == c.key;
      EXPECT_EQ(UserDefaults::standard().stringForKey(key).has_value(), expected) << key;
    }
    if (c.ssl) {
      EXPECT_EQ(k.ads_ssl(), "saved.example");
      EXPECT_TRUE(k.bool_auth_ssl_certificate()) << "the SSL row changes no switch";
    } else if (c.key) {
      // No reload is needed: the saved text is the active host as soon as cacheTxt returns.
      EXPECT_EQ(c.h5 ? k.h5_server_URL() : k.rest_server_URL(), "saved.example");
    }
  }
}

TEST_F(ZQRConstantTest, ReloadKeepsFieldsWhoseKeyIsEmpty) {
  ZQRConstant k;
  // Set in memory alone, with nothing under dev_h5. A reload that assigned missing keys as well
  // would wipe this value.
  k.setH5(0, "kept.example");
  // Stored once k exists, since constructing it would have cleared the key.
  UserDefaults::standard().setString("dev_ads", "stored.example");
  k.reloadTxts();
  EXPECT_EQ(k.ads(0), "stored.example");
  EXPECT_EQ(k.h5(0), "kept.example");
}

TEST_F(ZQRConstantTest, CacheWritesTheEnvironmentAndThreeSwitches) {
  ZQRConstant k;
  k.setConfig(1);
  k.setBool_safe(true);
  // The chat switch is changed to show that it is not saved: the whole-dictionary comparison below
  // has no entry for it.
  k.setBool_chat_wkwebview(false);
  k.cache();
  auto stored = UserDefaults::standard().dictionaryForKey("adrsConfig");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (nlohmann::json{{"config", 1u}, {"certificate", true}, {"safe", true}, {"wkwebview", true}}));
  // The JSON library compares numbers by value, so 1 and 1u are equal above; the unsigned type
  // needs a check of its own.
  EXPECT_TRUE((*stored)["config"].is_number_unsigned());
}

TEST_F(ZQRConstantTest, ANewStartWipesEveryOverride) {
  auto k = ZQRConstant::share();
  k->setConfig(1);
  // In environment 1 the three texts land under test_h5, test_ads and ssl_ads, and cache() adds
  // adrsConfig. Together with the payment keys below, every kind of stored override is present
  // before the restart.
  k->cacheTxt("dev-web.example", false, true);
  k->cacheTxt("dev-rest.example", false, false);
  k->cacheTxt("ssl text", true, false);
  k->cache();
  buy::ZQRBasicParamsModel pay;
  pay.cacheUrl("https://pay.example");
  pay.cachePartnerId("p");
  pay.cacheAppId("a");
  ASSERT_EQ(k->h5_server_URL(), "dev-web.example");

  // Simulates a new launch. The shared object is reset in place, so code that already holds a
  // pointer to it sees the production hosts again.
  restart();
  EXPECT_EQ(ZQRConstant::share(), k) << "the installed environment stays the same object";
  EXPECT_EQ(k->config(), 3);
  EXPECT_EQ(k->rest_server_URL(), "w.example");
  EXPECT_EQ(k->h5_server_URL(), "w.example");
  EXPECT_FALSE(k->ads_ssl());
  for (const char* key : {"adrsConfig", "dev_ads", "test_ads", "pre_produce_ads", "produce_ads", "dev_h5", "test_h5",
                          "pre_produce_h5", "produce_h5", "ssl_ads", "x_url", "x_partnerId", "x_appId"}) {
    EXPECT_FALSE(UserDefaults::standard().hasKey(key)) << key;
  }
}
#endif

TEST_F(ZQRConstantTest, ModernWebViewNeedsTheDataStoreClass) {
  ZQRConstant k;
  // The web view switch is on by default, so the missing class is what makes this false.
  EXPECT_FALSE(k.usingWKWebView());
  platform::ClassRegistry::shared().registerAbstract("WKWebsiteDataStore", "");
  EXPECT_TRUE(k.usingWKWebView());
#ifdef QORFINITY_DEVELOPER_TOOLS
  // Both conditions are needed: with the class registered, turning the switch off is enough to
  // give false.
  k.setBool_wkwebview(false);
  EXPECT_FALSE(k.usingWKWebView());
#endif
}

TEST_F(ZQRConstantTest, StoredSwitchesNeverSurviveALoad) {
  // What `cache` left at termination never survives the next load.
  UserDefaults::standard().setDictionary("adrsConfig", {{"config", 0}, {"certificate", false}, {"safe", true}});
  // Built after the dictionary is stored, so loading meets environment 0 with the certificate
  // check off and must still come up with 3 and the check on.
  ZQRConstant k;
  EXPECT_EQ(k.config(), 3);
  EXPECT_TRUE(k.bool_auth_ssl_certificate());
  EXPECT_FALSE(k.bool_safe());
}

}  // namespace
}  // namespace qf::shell::testing
