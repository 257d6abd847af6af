#include "web/ZQRWebViewUtils.h"

#include <system_error>

#include "network/NSFileManagerZQRFileManager.h"
#include "platform/net/CookieJar.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/Sandbox.h"
#include "session/ZQRWebViewSSOInjector.h"
#include "web/ZQRWebViewController.h"

namespace qf::web {

namespace fs = std::filesystem;

std::shared_ptr<uikit::ViewController> ZQRWebViewUtils::createWebViewWithUrl(const std::string& url,
                                                                             const std::string& title) {
  return std::make_shared<ZQRWebViewController>(url, title);
}

bool ZQRWebViewUtils::isUserStatusReadyForWebView() { return session::ZQRWebViewSSOInjector::share()->isReady(); }

void ZQRWebViewUtils::updateUserStatusForWebView() { session::ZQRWebViewSSOInjector::share()->update(); }

uint64_t ZQRWebViewUtils::getWebViewCacheSize() {
  uint64_t total = 0;
  for (const auto& folder : webDataFolders()) total += network::getDirectorySize(folder);
  for (const auto& entry : localStorageEntries()) total += network::getFileSize(entry);
  return total;
}

void ZQRWebViewUtils::clearWebViewCache() {
  clearWKWebViewCache();
  clearUIWebViewCache();
}

std::vector<fs::path> ZQRWebViewUtils::webDataFolders() {
  const fs::path library = platform::Sandbox::shared().library();
  const fs::path appCaches = library / "Caches" / platform::Bundle::main().bundleIdentifier();
  return {library / "WebKit", library / "Cookies", appCaches / "WebKit", appCaches / "fsCachedData"};
}

std::vector<fs::path> ZQRWebViewUtils::localStorageEntries() {
  std::vector<fs::path> entries;
  std::error_code ec;
  fs::directory_iterator it(platform::Sandbox::shared().caches(), ec);
  if (ec) return entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // The extension without its dot, as the phone's path extension reads.
    const std::string extension = it->path().extension().string();
    if (extension.rfind(".localstorage", 0) == 0) entries.push_back(it->path());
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
  for (const auto& folder : webDataFolders()) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
}

void ZQRWebViewUtils::clearUIWebViewCache() {
  removeAllCachedResponses();
  platform::CookieJar::shared()->clear();
  for (const auto& entry : localStorageEntries()) {
    std::error_code ignored;
    fs::remove_all(entry, ignored);
  }
}

void ZQRWebViewUtils::removeAllWebsiteDataFromStore() {}

void ZQRWebViewUtils::removeAllCachedResponses() {}

}  // namespace qf::web
