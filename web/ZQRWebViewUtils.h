#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "session/WebContainer.h"

namespace qf::web {

// The web container the app installs: it makes the web pages and forwards
// the web-session pair to the session's synchroniser. Measuring and clearing
// what web views keep on disk needs no instance.
class ZQRWebViewUtils : public session::WebContainer {
 public:
  std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string& url,
                                                              const std::string& title) override;
  // Registers the agent web views send: the system's, then the app's
  // " QorfinityTradeIOS/<short version>"; the account kit appends its own
  // after it, whichever of the two registers first.
  void resetWebViewUserAgent() override;
  bool isUserStatusReadyForWebView() override;
  void updateUserStatusForWebView() override;

  // Bytes of web data on disk: the web views' folders and the local-storage
  // files directly in Caches.
  static uint64_t getWebViewCacheSize();
  // Removes the web data and every cookie of the shared jar (the web login's
  // too: the caller brings the web session up to date afterwards).
  static void clearWebViewCache();

 private:
  // The folders web views keep their data, cookies and cached loads in.
  static std::vector<std::filesystem::path> webDataFolders();
  // Entries directly in Caches whose extension begins with "localstorage".
  static std::vector<std::filesystem::path> localStorageEntries();
  static bool hasWebsiteDataStore();
  static void clearWKWebViewCache();
  static void clearUIWebViewCache();
  static void resetWKWebViewUserAgent();
  static void resetUIWebViewUserAgent();
  // The system agent followed by the app's part.
  static std::string appUserAgent(const std::string& systemAgent);
  static void removeAllWebsiteDataFromStore();
  static void removeAllCachedResponses();
};

}  // namespace qf::web
