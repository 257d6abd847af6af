#include "web/ZQRWebViewUtils.h"

#include <optional>
#include <string>
#include <system_error>

#include "foundation/NSFileManagerZQRFileManager.h"
#include "network/Functions.h"
#include "platform/net/CookieJar.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/web/URLCache.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebView.h"
#include "session/ZQRWebViewSSOInjector.h"
#include "shell/services/ZQRConstant.h"
#include "web/ZQRWebViewController.h"

namespace qf::web {

namespace fs = std::filesystem;

namespace {

// The extension without its dot begins with "localstorage", as the phone's
// path extension reads it.
bool isLocalStorageName(const std::string& name) {
  return fs::path(name).extension().string().rfind(".localstorage", 0) == 0;
}

// The library's Caches, looked at as it is: asking the sandbox for its
// caches folder makes it, through a link at Library should one stand there.
fs::path cachesFolder() { return platform::Sandbox::shared().library() / "Caches"; }

}  // namespace

std::shared_ptr<uikit::ViewController> ZQRWebViewUtils::createWebViewWithUrl(const std::string& url,
                                                                             const std::string& title) {
  return std::make_shared<ZQRWebViewController>(url, title);
}

bool ZQRWebViewUtils::isUserStatusReadyForWebView() { return session::ZQRWebViewSSOInjector::share()->isReady(); }

void ZQRWebViewUtils::updateUserStatusForWebView() { session::ZQRWebViewSSOInjector::share()->update(); }

uint64_t ZQRWebViewUtils::getWebViewCacheSize() {
  uint64_t total = 0;
  for (const auto& folder : webDataFolders()) total += foundation::getDirectorySize(folder);
  for (const auto& entry : localStorageEntries()) total += foundation::getFileSize(entry);
  return total;
}

void ZQRWebViewUtils::clearWebViewCache() {
  clearWKWebViewCache();
  clearUIWebViewCache();
}

std::vector<fs::path> ZQRWebViewUtils::webDataFolders() {
  const fs::path library = platform::Sandbox::shared().library();
  const fs::path appCaches = cachesFolder() / platform::Bundle::main().bundleIdentifier();
  return {library / "WebKit", library / "Cookies", appCaches / "WebKit", appCaches / "fsCachedData"};
}

std::vector<fs::path> ZQRWebViewUtils::localStorageEntries() {
  std::vector<fs::path> entries;
  std::error_code ec;
  fs::directory_iterator it(cachesFolder(), ec);
  if (ec) return entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (isLocalStorageName(it->path().filename().string())) entries.push_back(it->path());
  }
  return entries;
}

bool ZQRWebViewUtils::hasWebsiteDataStore() {
  return platform::ClassRegistry::shared().isRegistered("WKWebsiteDataStore");
}

void ZQRWebViewUtils::clearWKWebViewCache() {
  if (hasWebsiteDataStore()) {
    removeAllWebsiteDataFromStore();
    return;
  }
  // These are the web engine's own stores in the app's private folders,
  // which only the engine writes and nothing of a person's belongs in, so
  // each goes whole; but by name from its folder opened without following
  // a link, so a link at its name or inside it goes as a link and what it
  // points at stays.
  for (const auto& folder : webDataFolders()) {
    if (auto parent = platform::OwnFolder::inSandbox(folder.parent_path(), platform::OwnFolder::Open::kExisting)) {
      parent->removeTree(folder.filename().string());
    }
  }
}

void ZQRWebViewUtils::clearUIWebViewCache() {
  removeAllCachedResponses();
  platform::CookieJar::shared()->clear();
  // The engine's files and folders by the names it gives them; a link at
  // one goes as a link.
  auto caches = platform::OwnFolder::inSandbox(cachesFolder(), platform::OwnFolder::Open::kExisting);
  if (!caches) return;
  for (const auto& name : caches->names()) {
    if (isLocalStorageName(name)) caches->removeTree(name);
  }
}

void ZQRWebViewUtils::removeAllWebsiteDataFromStore() {
  auto store = uikit::WKWebsiteDataStore::defaultDataStore();
  // Everything since 1970: the removal ends later, and nobody waits for it.
  store->removeDataOfTypes(uikit::WKWebsiteDataStore::allWebsiteDataTypes(), 0, [] {});
}

void ZQRWebViewUtils::removeAllCachedResponses() { uikit::URLCache::shared().removeAllCachedResponses(); }

void ZQRWebViewUtils::resetWebViewUserAgent() {
  if (shell::ZQRConstant::share()->usingWKWebView())
    resetWKWebViewUserAgent();
  else
    resetUIWebViewUserAgent();
}

std::string ZQRWebViewUtils::appUserAgent(const std::string& systemAgent) {
  return systemAgent + " QorfinityTradeIOS/" + network::Functions::appShortVersion();
}

void ZQRWebViewUtils::resetUIWebViewUserAgent() {
  auto probe = std::make_shared<uikit::WebView>();
  const std::string agent = appUserAgent(probe->stringByEvaluatingJavaScript("navigator.userAgent"));
  platform::UserDefaults::standard().registerDefaults({{uikit::WebContentView::kUserAgentDefaultsKey, agent}});
}

void ZQRWebViewUtils::resetWKWebViewUserAgent() {
  auto probe = std::make_shared<uikit::WKWebView>();
  // The view lives until its answer came.
  probe->evaluateJavaScript("navigator.userAgent", [probe](const std::optional<nlohmann::json>& result,
                                                           const std::optional<platform::HttpError>& error) mutable {
    auto done = std::move(probe);
    if (error || !result || !result->is_string()) return;
    const std::string system = result->get<std::string>();
    const std::string app = appUserAgent(system);
    std::string agent = app;
    // The account kit may have registered first, appending its part to the
    // system agent; the app's part still goes right after the system's.
    const auto registered =
        platform::UserDefaults::standard().stringForKey(uikit::WebContentView::kUserAgentDefaultsKey);
    if (registered && registered->starts_with(app)) {
      agent = *registered;
    } else if (registered && registered->size() > system.size() && registered->starts_with(system)) {
      agent = app + registered->substr(system.size());
    }
    platform::UserDefaults::standard().registerDefaults({{uikit::WebContentView::kUserAgentDefaultsKey, agent}});
  });
}

}  // namespace qf::web
