// Addresses handed to the request core under pinning: each read once, by
// platform::parseUrl, and that reading decides where the request goes, which
// pin it carries and whether the session goes along.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/ZQRGHUser.h"
#include "network/ZQRNetworkManager.h"
#include "platform/net/CookieJar.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::network {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::RecordedRequest;
using testing::NetworkCoreFixture;
using testing::Result;

enum class Lands { Platform, Other, Refused, Nowhere };

// What a transfer's completion received.
struct TransferResult {
  int calls = 0;
  bool success = false;
  std::optional<ZQRError> error;
  ZQRTransferCompletion completion() {
    return [this](bool ok, const std::string&, const std::string&, const std::optional<ZQRError>& e) {
      ++calls;
      success = ok;
      error = e;
    };
  }
};

class ZQRNetworkManagerAddressTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    config_->pinning = true;
    restServer();
    // Somebody else's picture host at localhost, holding a certificate that
    // passes the pin: only the address decides what it receives.
    other_ = &addServer(LoopbackServer::tls(cert_));
    setSettings([&](platform::AppSettings& s) { s.hostPins["localhost"] = cert_.derFile.string(); });
    session_->loggedIn = true;
    session_->token = "secret-token";
    session_->uid = "42";
    platform::Cookie session;
    session.name = "sid";
    session.value = "platform-session";
    session.domain = "127.0.0.1";
    platform::CookieJar::shared()->setCookie(session);
  }

  std::string filled(std::string text) const {
    for (const auto& [mark, port] : {std::pair{std::string("{P}"), rest_->port()}, std::pair{std::string("{O}"), other_->port()}}) {
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), std::to_string(port));
    }
    return text;
  }

  // Whether the play ended as the row says; `failure` holds its error when it failed.
  void expectLanding(Lands lands, size_t platformBefore, size_t otherBefore, bool success,
                     const std::optional<ZQRError>& failure) {
    const auto toPlatform = rest_->requests();
    const auto toOther = other_->requests();
    for (const auto& seen : toPlatform) EXPECT_TRUE(seen.tls) << "sent in clear: " << seen.target;
    for (const auto& seen : toOther) {
      EXPECT_TRUE(seen.tls) << "sent in clear: " << seen.target;
      for (const char* secret : {"Extensions", "Authorization", "Cookie"}) EXPECT_FALSE(seen.hasHeader(secret)) << secret;
      EXPECT_EQ(seen.target.find("secret-token"), std::string::npos);
    }
    switch (lands) {
      case Lands::Platform:
        EXPECT_TRUE(success) << (failure ? failure->description : "");
        ASSERT_EQ(toPlatform.size(), platformBefore + 1);
        EXPECT_EQ(toPlatform.back().header("Extensions"), "token=secret-token&uid=42");
        EXPECT_EQ(toOther.size(), otherBefore);
        break;
      case Lands::Other:
        EXPECT_TRUE(success) << (failure ? failure->description : "");
        EXPECT_EQ(toOther.size(), otherBefore + 1);
        EXPECT_EQ(toPlatform.size(), platformBefore);
        break;
      case Lands::Refused:
        EXPECT_FALSE(success);
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->description.find("not"), std::string::npos) << failure->description;
        EXPECT_EQ(toPlatform.size(), platformBefore);
        EXPECT_EQ(toOther.size(), otherBefore);
        break;
      case Lands::Nowhere:
        EXPECT_FALSE(success);
        EXPECT_EQ(toPlatform.size(), platformBefore);
        EXPECT_EQ(toOther.size(), otherBefore);
        break;
    }
  }

  LoopbackServer* other_ = nullptr;
};

TEST_F(ZQRNetworkManagerAddressTest, RequestsDownloadsAndUploadsGoWhereTheOneReadingSays) {
  struct Row {
    const char* cause;
    std::string url;
    Lands lands;
  };
  const Row rows[] = {
      {"backslash before @", "https://127.0.0.1:{P}\\@localhost:{O}/x", Lands::Platform},
      {"backslash before :", "https://127.0.0.1:{P}\\:{O}/x", Lands::Platform},
      {"%5c before @", "https://127.0.0.1:{P}%5c@localhost:{O}/x", Lands::Other},
      {"empty authority", "https:///localhost:{O}/x", Lands::Other},
      {"one slash", "https:/localhost:{O}/x", Lands::Other},
      {"backslashes for slashes", "https:\\\\localhost:{O}/x", Lands::Other},
      {"upper-case scheme", "HTTP://localhost:{O}/x", Lands::Other},
      {"mixed-case scheme", "Http://127.0.0.1:{P}/x", Lands::Platform},
      {"plain http, one slash", "http:/127.0.0.1:{P}/x", Lands::Platform},
      {"percent-escaped name", "https://%6c%6fcalhost:{O}/x", Lands::Other},
      {"hexadecimal IPv4", "https://0x7f.1:{P}/x", Lands::Platform},
      {"one-number IPv4", "https://2130706433:{P}/x", Lands::Platform},
      {"IPv6 written long", "https://[0:0:0:0:0:0:0:1]:{O}/x", Lands::Nowhere},
      {"IPv6 not an address", "https://[::1::2]:{O}/x", Lands::Refused},
      {"NUL in the host", "https://local" + std::string(1, '\0') + "host:{O}/x", Lands::Refused},
      {"mark in the host", "https://local{host}:{O}/x", Lands::Refused},
      {"space in the fragment", "https://127.0.0.1:{P}/x#f a", Lands::Platform},
      {"another scheme", "ftp://localhost:{O}/x", Lands::Refused},
  };
  int download = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cause);
    const std::string url = filled(row.url);
    // A request's address without an http(s) scheme is a path on the REST host.
    if (url.rfind("ftp", 0) != 0) {
      SCOPED_TRACE("request");
      const size_t platformBefore = rest_->requestCount(), otherBefore = other_->requestCount();
      Result result;
      ZQRNetworkManager::getRequestWithUrl(url, nullptr, false, model::ZQRModelClass::of<model::ZQRGHUser>(),
                                           result.completion());
      ASSERT_TRUE(waitFor(result));
      std::optional<ZQRError> failure;
      if (auto error = result.error()) failure = error->error();
      expectLanding(row.lands, platformBefore, otherBefore, result.success, failure);
    }
    for (const bool upload : {false, true}) {
      SCOPED_TRACE(upload ? "upload" : "download");
      const size_t platformBefore = rest_->requestCount(), otherBefore = other_->requestCount();
      TransferResult result;
      if (upload) {
        ZQRNetworkManager::uploadFileToUrl(url, nullptr, std::vector<uint8_t>{'j', 'p', 'g'}, nullptr, result.completion());
      } else {
        ZQRNetworkManager::downloadFileFromUrl(url, nullptr, sandboxRoot() / ("picture-" + std::to_string(++download)),
                                               nullptr, result.completion());
      }
      ASSERT_TRUE(qf::testing::pumpUntil([&] { return result.calls > 0; }));
      runUntilIdle();
      // The upload's reply holds no "success", so a delivered upload reports none.
      const bool delivered = upload ? !result.error.has_value() : result.success;
      expectLanding(row.lands, platformBefore, otherBefore, delivered, result.error);
    }
  }
}

TEST_F(ZQRNetworkManagerAddressTest, TheFileServerIsThePlatformsOwnAndOtherHostsGetNoSessionHeader) {
  setSettings([&](platform::AppSettings& s) { s.fileServer = "https://LOCALHOST:" + std::to_string(other_->port()) + "/"; });
  const auto toFiles = ZQRNetworkManager::buildTransferRequest(ZQRNetworkManager::Transfer::DataUpload,
                                                               other_->baseUrl("localhost") + "/fdfs/", nullptr);
  const auto toOther = ZQRNetworkManager::buildTransferRequest(ZQRNetworkManager::Transfer::Download,
                                                               "https://pictures.example/a.jpg", nullptr);
  const auto hasSession = [](const ZQRNetworkManager::Built& built) {
    for (const auto& [name, value] : built.http.headers) {
      if (name == "Extensions") return true;
    }
    return false;
  };
  EXPECT_TRUE(hasSession(toFiles));
  EXPECT_FALSE(hasSession(toOther));
  EXPECT_EQ(toOther.pinHost, "pictures.example");
}

}  // namespace
}  // namespace qf::network
