// Which pages may use the account kit's page bridge: only https pages whose
// host, read as their fetch reads it, is one of the account service's own.
#include <gtest/gtest.h>

#include <string>

#include "accountkit/ui/web/RQASWebviewJavaScriptInjecter.h"
#include "platform/settings/AppSettings.h"

namespace qf::accountkit::ui {
namespace {

class BridgeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared settings are global, so TearDown() puts default ones back for later tests.
    platform::AppSettings settings;
    settings.accountServiceWebHost = "acct.example";
    // Case and port must not matter here: the row for centre.example on port 9 still matches this
    // entry, just as the long form of the IPv6 address matches the trusted [::1]:8443.
    settings.accountCentreHost = "Centre.Example:8443";
    settings.trustedHosts = {"[::1]:8443"};
    platform::AppSettings::setShared(settings);
  }
  void TearDown() override { platform::AppSettings::setShared(platform::AppSettings()); }
};

// A backslash reads as a slash, so in the row with \@ the host ends before the @ and is evil.test.
// Written as %5c it stays part of the user info, and the host is what follows the @. An unreadable
// host gives an empty string; http and file pages are refused although their host is read
// correctly.
TEST_F(BridgeHostTest, OnlyTheAccountServicesOwnHttpsPagesAsTheirFetchReadsThem) {
  struct Row {
    const char* url;
    const char* host;  // as read
    bool platform;
  };
  const Row rows[] = {
      {"https://acct.example/login", "acct.example", true},
      {"HTTPS://ACCT.example:443/login", "acct.example", true},
      {"https://centre.example:9/x", "centre.example", true},
      {"https://[0:0:0:0:0:0:0:1]/x", "[::1]", true},
      {"https:\\\\acct.example/x", "acct.example", true},
      {"http://acct.example/login", "acct.example", false},
      {"https://evil.test\\@acct.example/", "evil.test", false},
      {"https://evil.test%5c@acct.example/", "acct.example", true},
      {"https://acct.example@evil.test/", "evil.test", false},
      {"https://acct.example.evil.test/", "acct.example.evil.test", false},
      {"https://acct$example/", "", false},
      {"file://acct.example/x", "acct.example", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(RQASWebviewJavaScriptInjecter::hostOf(row.url), row.host);
    EXPECT_EQ(RQASWebviewJavaScriptInjecter::isPlatformPage(row.url), row.platform);
  }
}

}  // namespace
}  // namespace qf::accountkit::ui
