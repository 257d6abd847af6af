#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/CookieJar.h"
#include "platform/settings/AppSettings.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebView.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"

namespace qf::uikit::test {

// A TLS web server on loopback the views trust, a known agent setting, a
// script host start wait a loaded machine's start never reaches (no case
// here is about it unless it sets its own), page-script limits on a clock that moves per check (a runaway page ends
// without a real second), and the stand-in's misuse reports collected: a
// test that expects none fails on any.
class WebStandInFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    certificate_ = qf::testing::CertificateFactory::selfSigned();
    qf::testing::CertificateFactory::write(certificate_, sandboxRoot(), "web");
    server_ = qf::testing::LoopbackServer::tls(certificate_);
    WebContentView::setTrustedCaBundle(certificate_.certFile);
    platform::AppSettings settings;
    settings.webUserAgent = "SettingsAgent/1.0";
    settings.scriptHostStart = std::chrono::minutes(1);
    platform::AppSettings::setShared(settings);
    platform::CookieJar::shared()->clear();
    auto ticks = std::make_shared<std::atomic<int64_t>>(0);
    platform::script::PageLimits limits;
    limits.memoryCap = size_t{4} << 20;
    limits.timeLimit = std::chrono::milliseconds(20);
    limits.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
    limits.hostClock.step = std::chrono::milliseconds(1);
    limits.grace = std::chrono::minutes(10);
    WebContentView::setScriptLimits(limits);
    WebContentView::setMisuseHandler([this](const std::string& message) { misuse_.push_back(message); });
  }
  void TearDown() override {
    WebContentView::clearPageScripts();
    WebContentView::setScriptLimits({});
    WebContentView::setDefaultTimeoutInterval(WebContentView::kDefaultTimeoutInterval);
    WebContentView::setTrustedCaBundle(std::nullopt);
    WKWebView::setFileReadAccessSupported(true);
    WebView::setAlertHook(nullptr);
    platform::CookieJar::shared()->clear();
    platform::AppSettings::setShared(platform::AppSettings());
    server_.reset();
    UiFixture::TearDown();
    WebContentView::setMisuseHandler(nullptr);
    EXPECT_TRUE(misuse_.empty()) << misuse_.front();
  }

  std::string url(const std::string& path) const { return server_->baseUrl() + path; }
  platform::HttpRequest get(const std::string& path) const {
    platform::HttpRequest r;
    r.url = url(path);
    return r;
  }
  bool settled(const WebContentView& view) {
    return qf::testing::pumpUntil([&] { return !view.isLoading(); });
  }
  // A view made under `limits` (a view takes its limits when it is made),
  // with a plain page loaded; the caller checks it is no longer loading.
  std::shared_ptr<WKWebView> plainPageUnder(const platform::script::PageLimits& limits) {
    WebContentView::setScriptLimits(limits);
    auto web = std::make_shared<WKWebView>();
    server_->route("/page", qf::testing::Reply::text("<html><body>page</body></html>", "text/html"));
    web->loadRequest(get("/page"));
    settled(*web);
    return web;
  }

  qf::testing::TestCertificate certificate_;
  std::unique_ptr<qf::testing::LoopbackServer> server_;
  std::vector<std::string> misuse_;
};

}  // namespace qf::uikit::test
