// Installs the web container that the session's pages, the routing and the
// start-up open web pages through, what its script bridge pays and starts
// the card flows with, and the pinning of the platform's own web pages.

#include "app/LaunchHooks.h"
#include "features/buy/ZQRBridgePayments.h"
#include "features/cards/ZQRBankCardChangeHandle.h"
#include "network/ZQRNetworkManager.h"
#include "platform/script/ScriptHostProcess.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebContentView.h"
#include "session/WebContainer.h"
#include "web/BridgeCardFlows.h"
#include "web/BridgePayments.h"
#include "web/UIWebViewJavaScriptAlert.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::app {
namespace {

const LaunchHooks::Registrar kWebContainerWiring([] {
  LaunchHooks::registerStartupStep(70, "web container", [](const LaunchContext&) -> std::optional<std::string> {
    // The phone the app runs on has the modern kind's data store, so web
    // views from here on are of the modern kind.
    uikit::WKWebsiteDataStore::setAvailable(true);
    web::UIWebViewJavaScriptAlert::install();
    // Every web view, the web login's hidden ones too, reaches the
    // platform's hosts only under the pins the client's requests use.
    uikit::WebContentView::setConnectionPolicy(&network::ZQRNetworkManager::pinWebPageRequest);
    session::setWebContainer(std::make_shared<web::ZQRWebViewUtils>());
    web::setBridgePayments(std::make_shared<buy::ZQRBridgePayments>());
    web::setBridgeCardFlows(cards::ZQRBankCardChangeHandle::bridgeCardFlows());
    return std::nullopt;
  });
  // First of all: the host comes up while the rest of the start goes on, so
  // the first page or coupon count waits for no host's start.
  LaunchHooks::registerStartupStep(1, "script host started ahead", [](const LaunchContext&) -> std::optional<std::string> {
    platform::script::ScriptHostProcess::startSpare();
    return std::nullopt;
  });
});

}  // namespace
}  // namespace qf::app
