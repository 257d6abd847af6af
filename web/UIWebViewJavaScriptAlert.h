#pragma once

#include <string>

namespace qf::uikit {
class WebView;
}

namespace qf::web {

// Gives every web view of the older kind in the process the client's alert
// panel: inside a ZQRWebView (where the system has alert controllers) an
// alert presented from the wrapper's page, elsewhere the older alert view,
// both with the client's title and one "确定" button.
class UIWebViewJavaScriptAlert {
 public:
  UIWebViewJavaScriptAlert() = delete;
  // Replaces the older kind's alert hook; installing again changes nothing.
  static void install();
  static void runJavaScriptAlertPanel(uikit::WebView& webView, const std::string& message);
};

}  // namespace qf::web
