#pragma once

#include "platform/net/HttpTransport.h"
#include "platform/web/WKNavigationAction.h"

namespace qf::uikit {

class WKWebView;

// Main-frame navigation events of a modern view; all optional.
class WKNavigationDelegate {
 public:
  virtual ~WKNavigationDelegate() = default;
  // Asked for each load, redirect and page navigation.
  virtual WKNavigationActionPolicy decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction&) {
    return WKNavigationActionPolicy::Allow;
  }
  virtual void didStartProvisionalNavigation(WKWebView&) {}
  virtual void didFinishNavigation(WKWebView&) {}
  // Before any document arrived (no connection, a refused redirect...).
  virtual void didFailProvisionalNavigation(WKWebView&, const platform::HttpError&) {}
  // After the document arrived.
  virtual void didFailNavigation(WKWebView&, const platform::HttpError&) {}
};

}  // namespace qf::uikit
