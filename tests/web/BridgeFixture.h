#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/NotificationCenter.h"
#include "platform/web/WebPageDriver.h"
#include "tests/session/SessionFixture.h"
#include "web/BridgePayments.h"
#include "web/ZQRWebViewController.h"

namespace qf::web::test {

// A page of the platform shown in the web page, on either web-view kind
// (the parameter: the modern kind's data store there). Its page script is
// the oracle: it defines the callbacks "cb", "SNSShareResult" and "onShare"
// and replaces alert, each recording its calls in `calls`, which the test
// reads back. Requests go through the page's own "native" object, from the
// page script's thread on the older kind. The web host and a trusted host
// are names of their own; the REST host is the loopback backend.
class BridgeFixture : public session::test::SessionFixture, public ::testing::WithParamInterface<bool> {
 public:
  static constexpr const char* kWebHost = "web.platform.example";
  static constexpr const char* kTrustedHost = "trusted.platform.example";
  static constexpr const char* kOracle =
      "var calls = [];"
      "function note(name, args) { calls.push([name].concat(Array.prototype.slice.call(args))); }"
      "function cb() { note('cb', arguments); }"
      "function SNSShareResult() { note('SNSShareResult', arguments); }"
      "function onShare() { note('onShare', arguments); }"
      "alert = function () { note('alert', arguments); };";

 protected:
  void SetUp() override;
  void TearDown() override;

  bool modern() const { return GetParam(); }
  // The page pushed on a tab's stack (Home unless told), showing nothing yet.
  void openPage(size_t tab = 0);
  // Shows a document at `url` with the oracle, and waits for its load.
  void show(const std::string& url);
  std::string webPage(const std::string& path = "/bridge") const { return std::string("https://") + kWebHost + path; }
  uikit::WebPageDriver driver() const { return uikit::WebPageDriver(page->webView()->webView()); }
  // native.webBroswerToApp with the request as a JSON text, then the turns
  // that follow.
  void send(const nlohmann::json& request);
  // Page script run as the page runs it, then the turns that follow.
  void run(const std::string& script);
  void pump();
  // What the oracle recorded since the last read, which clears it.
  nlohmann::json calls();
  // The alerts the page raised since the last read, in order.
  static std::vector<std::string> alertsOf(const nlohmann::json& calls);
  // The tab-switch notifications posted since the test began.
  std::vector<nlohmann::json> tabSwitches;
  size_t bridgeWarnings() const;

  std::string restHost;
  std::shared_ptr<ZQRWebViewController> page;

 private:
  std::shared_ptr<platform::ObserverToken> tabObserver_;
};

}  // namespace qf::web::test
