#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Sandbox.h"
#include "platform/web/WebPageDriver.h"
#include "tests/platform/web/WebStandInFixture.h"

namespace qf::uikit {
namespace {

using qf::testing::Reply;

enum class AddressKind { Legacy, Modern };

// What the policy was asked, for both kinds.
struct AskedPolicy : WebViewDelegate, WKNavigationDelegate {
  bool webViewShouldStartLoad(WebView&, const WebNavigation& n) override { return ask(n.request.url); }
  void webViewDidFailLoad(WebView&, const platform::HttpError& e) override { failures.push_back(e.code); }
  WKNavigationActionPolicy decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& a) override {
    return ask(a.request.url) ? WKNavigationActionPolicy::Allow : WKNavigationActionPolicy::Cancel;
  }
  void didFailProvisionalNavigation(WKWebView&, const platform::HttpError& e) override { failures.push_back(e.code); }
  bool ask(const std::string& url) {
    asked.push_back(url);
    return true;
  }
  std::vector<std::string> asked;
  std::vector<int> failures;
};

// The page's server is the platform's loopback TLS server at 127.0.0.1; the
// "other" server, at localhost, must never hear from a page.
class AddressesTest : public test::WebStandInFixture, public ::testing::WithParamInterface<AddressKind> {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    other_ = qf::testing::LoopbackServer::tls(certificate_);
    other_->route("/steal", Reply::text("<title>stolen</title>", "text/html"));
    if (GetParam() == AddressKind::Legacy) {
      auto legacy = std::make_shared<WebView>();
      legacy->setDelegate(std::static_pointer_cast<WebViewDelegate>(policy_));
      web_ = legacy;
    } else {
      auto modern = std::make_shared<WKWebView>();
      modern->setNavigationDelegate(std::static_pointer_cast<WKNavigationDelegate>(policy_));
      web_ = modern;
    }
  }
  void TearDown() override {
    WebContentView::setConnectionPolicy(nullptr);
    web_.reset();
    other_.reset();
    WebStandInFixture::TearDown();
  }
  void open(const std::string& address) {
    platform::HttpRequest request;
    request.url = address;
    web_->loadRequest(request);
    ASSERT_TRUE(settled(*web_));
    runUntilIdle();
  }
  std::string platformHost() const { return server_->hostAndPort("127.0.0.1"); }
  std::string otherHost() const { return other_->hostAndPort("localhost"); }

  std::unique_ptr<qf::testing::LoopbackServer> other_;
  std::shared_ptr<AskedPolicy> policy_ = std::make_shared<AskedPolicy>();
  std::shared_ptr<WebContentView> web_;
};

// Each hostile spelling is fetched from the host a browser reads in it, the
// one every check of the client reads too; an address nobody can read is
// fetched from nowhere.
TEST_P(AddressesTest, TheFetchGoesToTheHostEveryCheckReads) {
  struct Row {
    const char* name;
    std::string address;
    std::string path;  // what the platform's server is asked; "" nothing
    std::string shown;
  };
  const std::string p = platformHost();
  const std::string q = otherHost();
  Reply hop = Reply::text("", "text/html", 302);
  hop.headers.emplace_back("Location", "https://" + p + "\\@" + q + "/steal");
  server_->route("/hop", hop);
  // The page's own scheme with fewer than two slashes names no host.
  Reply oneSlash = Reply::text("", "text/html", 302);
  oneSlash.headers.emplace_back("Location", "https:/" + q + "/steal");
  server_->route("/hop-one-slash", oneSlash);
  Reply noSlash = Reply::text("", "text/html", 302);
  noSlash.headers.emplace_back("Location", "HTTPS:" + q + "/steal");
  server_->route("/hop-no-slash", noSlash);
  Reply userInfo = Reply::text("", "text/html", 302);
  userInfo.headers.emplace_back("Location", "https://u:p@" + p + "/steal");
  server_->route("/hop-user-info", userInfo);
  const Row rows[] = {
      {"backslash then @", "https://" + p + "\\@" + q + "/steal", "/@" + q + "/steal",
       "https://" + p + "/@" + q + "/steal"},
      {"backslashes", "https:\\\\" + p + "\\steal", "/steal", "https://" + p + "/steal"},
      {"user info holding the other host", "https://" + q + "%5C@" + p + "/steal", "/steal",
       "https://" + q + "%5C@" + p + "/steal"},
      {"percent-encoded host", "https://127%2E0%2E0%2E1:" + p.substr(p.find(':') + 1) + "/steal", "/steal",
       "https://" + p + "/steal"},
      {"numeric host", "https://2130706433:" + p.substr(p.find(':') + 1) + "/steal", "/steal",
       "https://" + p + "/steal"},
      {"redirect to backslash then @", "https://" + p + "/hop", "/@" + q + "/steal",
       "https://" + p + "/@" + q + "/steal"},
      {"redirect to own scheme and one slash", "https://" + p + "/hop-one-slash", "/" + q + "/steal",
       "https://" + p + "/" + q + "/steal"},
      {"redirect to own scheme and no slash", "https://" + p + "/hop-no-slash", "/" + q + "/steal",
       "https://" + p + "/" + q + "/steal"},
      {"redirect with user info", "https://" + p + "/hop-user-info", "/steal", "https://" + p + "/steal"},
      {"unreadable", "https://" + p + "%40" + q + "/steal", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = server_->requestCount();
    policy_->failures.clear();
    ASSERT_NO_FATAL_FAILURE(open(row.address));
    EXPECT_EQ(other_->requestCount(), 0u) << "the other server heard nothing";
    if (row.path.empty()) {
      EXPECT_EQ(server_->requestCount(), before);
      EXPECT_EQ(policy_->failures, std::vector<int>{platform::kHttpErrorBadURL});
      continue;
    }
    ASSERT_GT(server_->requestCount(), before);
    EXPECT_EQ(server_->lastRequest()->path, row.path);
    EXPECT_EQ(web_->documentURL(), row.shown);
    EXPECT_EQ(web_->loads().back().url, row.shown) << "the record holds what was fetched";
    EXPECT_EQ(policy_->asked.back(), web_->loads().back().url) << "the policy was asked what was fetched";
  }
}

// The deployment's connection policy sees each load and redirect as read,
// and what it refuses is never sent.
TEST_P(AddressesTest, TheConnectionPolicyDecidesEachLoadAndRedirect) {
  std::vector<std::string> hosts;
  WebContentView::setConnectionPolicy(
      [&hosts](platform::HttpRequest&, const platform::UrlParts& address) -> std::optional<platform::HttpError> {
        hosts.push_back(address.host);
        if (address.host != "localhost") return std::nullopt;
        return platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorCertificateRefused, "not pinned"};
      });
  Reply away = Reply::text("", "text/html", 302);
  away.headers.emplace_back("Location", "https://" + otherHost() + "/steal");
  server_->route("/away", away);
  ASSERT_NO_FATAL_FAILURE(open("https://" + platformHost() + "/away"));
  EXPECT_EQ(hosts, (std::vector<std::string>{"127.0.0.1", "localhost"}));
  EXPECT_EQ(policy_->failures, std::vector<int>{platform::kHttpErrorCertificateRefused});
  EXPECT_EQ(other_->requestCount(), 0u);

  // A policy's pins replace the trusted bundle: a pin the server does not
  // present refuses the connection.
  auto stranger = qf::testing::CertificateFactory::selfSigned();
  WebContentView::setConnectionPolicy(
      [stranger](platform::HttpRequest& request, const platform::UrlParts&) -> std::optional<platform::HttpError> {
        request.pins = {stranger.der};
        return std::nullopt;
      });
  const size_t before = server_->requestCount();
  policy_->failures.clear();
  ASSERT_NO_FATAL_FAILURE(open("https://" + platformHost() + "/p"));
  EXPECT_EQ(server_->requestCount(), before);
  ASSERT_EQ(policy_->failures.size(), 1u);
  EXPECT_EQ(web_->documentURL(), "") << "no page was ever shown";
}

// A page on the web reaches no local file, in no frame; a page the view
// itself opened from a file may.
TEST_P(AddressesTest, AWebPageNeverNavigatesToAFile) {
  const auto folder = platform::Sandbox::shared().documents();
  std::ofstream(folder / "secret.html") << "<title>secret</title>";
  std::ofstream(folder / "bundle.html") << "<title>bundle</title>";
  const std::string secret = "file://" + (folder / "secret.html").string();
  server_->route("/page", Reply::text("<title>page</title>", "text/html"));
  ASSERT_NO_FATAL_FAILURE(open(url("/page")));
  WebPageDriver driver(web_);
  for (const std::string& address : {secret, "FILE://" + (folder / "secret.html").string(), " " + secret,
                                     "fi\tle://" + (folder / "secret.html").string()}) {
    for (auto frame : {WebPageDriver::TargetFrame::Main, WebPageDriver::TargetFrame::Sub}) {
      SCOPED_TRACE(address + (frame == WebPageDriver::TargetFrame::Main ? " main" : " sub"));
      const size_t asked = policy_->asked.size();
      const size_t loads = web_->loads().size();
      EXPECT_FALSE(driver.navigate(address, WebViewNavigationType::LinkClicked, frame));
      runUntilIdle();
      EXPECT_EQ(policy_->asked.size(), asked) << "refused before the policy is asked";
      EXPECT_EQ(web_->loads().size(), loads);
      EXPECT_TRUE(web_->subFrameNavigations().empty());
      EXPECT_EQ(web_->documentURL(), url("/page"));
    }
  }
  // A web address is still a navigation of the page.
  server_->route("/next", Reply::text("<title>next</title>", "text/html"));
  EXPECT_TRUE(driver.navigate(url("/next")));
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(web_->documentURL(), url("/next"));

  // The view's own file page, and a file page's own link to another file.
  ASSERT_NO_FATAL_FAILURE(open("file://" + (folder / "bundle.html").string()));
  EXPECT_EQ(web_->documentURL(), "file://" + (folder / "bundle.html").string());
  EXPECT_TRUE(driver.navigate(secret));
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(web_->documentURL(), secret);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, AddressesTest, ::testing::Values(AddressKind::Legacy, AddressKind::Modern),
                         [](const ::testing::TestParamInfo<AddressKind>& info) {
                           return info.param == AddressKind::Legacy ? std::string("Legacy") : std::string("Modern");
                         });

}  // namespace
}  // namespace qf::uikit
