#include "tests/web/BridgeFixture.h"

#include <any>

#include "network/ServerConfig.h"
#include "network/UiComponents.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebContentView.h"
#include "session/WebContainer.h"
#include "shell/services/ZQRConstant.h"
#include "tests/support/net/PumpUntil.h"
#include "ui/ZQRUiComponents.h"
#include "web/BridgeCardFlows.h"
#include "web/ScriptLiteral.h"
#include "web/ZQRWebViewInterface.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::web::test {
namespace {

// The environment with a web host apart from the REST host.
class SplitHosts : public network::ServerConfig {
 public:
  explicit SplitHosts(std::shared_ptr<network::ServerConfig> inner) : inner_(std::move(inner)) {}
  std::string restServerURL() const override { return inner_->restServerURL(); }
  std::string h5ServerURL() const override { return BridgeFixture::kWebHost; }
  bool boolAuthSslCertificate() const override { return inner_->boolAuthSslCertificate(); }
  int config() const override { return inner_->config(); }

 private:
  std::shared_ptr<network::ServerConfig> inner_;
};

}  // namespace

void BridgeFixture::SetUp() {
  SessionFixture::SetUp();
  uikit::WKWebsiteDataStore::setAvailable(GetParam());
  session::setWebContainer(std::make_shared<ZQRWebViewUtils>());
  network::setUiComponents(std::make_shared<ui::ZQRUiComponents>());
  makeTabs();
  gate();
  settle();
  network::setServerConfig(std::make_shared<SplitHosts>(shell::ZQRConstant::share()));
  auto settings = platform::AppSettings::shared();
  settings.trustedHosts = {kTrustedHost};
  platform::AppSettings::setShared(settings);
  restHost = network::serverConfig().restServerURL();
  tabObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      ZQRWebViewInterface::kTabSwitchNotification, nullptr, [this](const platform::Notification& note) {
        auto* object = std::any_cast<nlohmann::json>(&note.object);
        tabSwitches.push_back(object ? *object : nlohmann::json("not a dictionary"));
      });
  platform::Runtime::clearReports();
}

void BridgeFixture::TearDown() {
  tabObserver_.reset();
  page.reset();
  settle();
  setBridgePayments(nullptr);
  setBridgeCardFlows({});
  uikit::WebContentView::clearPageScripts();
  network::setUiComponents(nullptr);
  session::setWebContainer(nullptr);
  SessionFixture::TearDown();
}

void BridgeFixture::openPage(size_t tab) {
  page = std::make_shared<ZQRWebViewController>();
  page->postWebViewWithUrl("", "页面");
  navs.at(tab)->push(page, false);
  advance(0.01);
  ASSERT_TRUE(page->webView());
}

void BridgeFixture::show(const std::string& url) {
  if (!page) {
    ASSERT_NO_FATAL_FAILURE(openPage());
  }
  uikit::WebContentView::attachPageScript(url, kOracle);
  page->webView()->loadHTMLString("<html><body>page</body></html>", url);
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return !page->webView()->isLoading(); }));
  pump();
  ASSERT_EQ(page->webView()->webView()->documentURL(), url);
}

void BridgeFixture::send(const nlohmann::json& request) { run("native.webBroswerToApp(" + jsStringLiteral(request.dump()) + ")"); }

void BridgeFixture::run(const std::string& script) {
  auto result = driver().runScript(script, modern() ? uikit::WebPageDriver::ScriptThread::Main
                                                    : uikit::WebPageDriver::ScriptThread::Worker);
  EXPECT_TRUE(result.ok()) << script << ": " << result.error;
  pump();
}

void BridgeFixture::pump() {
  settle();
  advance(0.01);
  settle();
}

nlohmann::json BridgeFixture::calls() {
  auto result = driver().runScript("var seen = JSON.stringify(calls); calls = []; seen");
  if (!result.ok()) {
    ADD_FAILURE() << "the oracle is not on the page: " << result.error;
    return nlohmann::json::array();
  }
  return nlohmann::json::parse(result.text);
}

std::vector<std::string> BridgeFixture::alertsOf(const nlohmann::json& calls) {
  std::vector<std::string> alerts;
  for (const auto& call : calls) {
    if (call.size() == 2 && call[0] == "alert" && call[1].is_string()) alerts.push_back(call[1].get<std::string>());
  }
  return alerts;
}

size_t BridgeFixture::bridgeWarnings() const {
  size_t count = 0;
  for (const auto& report : platform::Runtime::reports()) {
    if (report.severity == platform::Runtime::Severity::Warning &&
        report.message.find("script bridge") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

}  // namespace qf::web::test
