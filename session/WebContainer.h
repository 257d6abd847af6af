#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace qf::uikit {
class ViewController;
}

namespace qf::session {

// The web pages the session's pages, the routing and the start-up open. The
// web container sits above them all; the app installs it at start-up. Until
// then no web page is made and the web session never reads as ready.
class WebContainer {
 public:
  virtual ~WebContainer() = default;
  // A new page that shows the address under the title, not yet shown; the
  // caller pushes it. Nothing when no page can be made.
  virtual std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string& url,
                                                                      const std::string& title) = 0;
  // Registers the app's web user agent; once, at start-up.
  virtual void resetWebViewUserAgent() = 0;
  // Whether the user's web session is up to date.
  virtual bool isUserStatusReadyForWebView() = 0;
  // Brings the user's web session up to date.
  virtual void updateUserStatusForWebView() = 0;
};

namespace detail {

class NoWebContainer : public WebContainer {
 public:
  std::shared_ptr<uikit::ViewController> createWebViewWithUrl(const std::string&, const std::string&) override {
    return nullptr;
  }
  void resetWebViewUserAgent() override {}
  bool isUserStatusReadyForWebView() override { return false; }
  void updateUserStatusForWebView() override {}
};

struct WebContainerSlot {
  std::mutex mutex;
  std::shared_ptr<WebContainer> installed = std::make_shared<NoWebContainer>();
};

inline WebContainerSlot& webContainerSlot() {
  static WebContainerSlot slot;
  return slot;
}

}  // namespace detail

// Installs the container (none: back to the default).
inline void setWebContainer(std::shared_ptr<WebContainer> container) {
  auto& slot = detail::webContainerSlot();
  std::lock_guard lock(slot.mutex);
  slot.installed = container ? std::move(container) : std::make_shared<detail::NoWebContainer>();
}

inline std::shared_ptr<WebContainer> webContainer() {
  auto& slot = detail::webContainerSlot();
  std::lock_guard lock(slot.mutex);
  return slot.installed;
}

}  // namespace qf::session
