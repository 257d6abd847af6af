#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/ScriptNativeObject.h"
#include "platform/web/WKScriptMessageHandler.h"

namespace qf::uikit {
class Image;
}

namespace qf::web {

class ZQRWebView;
class ZQRWebViewController;

// The native side of the script object "native" on the platform's web
// pages: requests of one JSON text naming an action (webBroswerToApp) and
// shares (SNSShare). It serves only the main frame of an https page on a
// platform host, and answers by evaluating short scripts that call the
// function the page named; request errors show as page alerts. Everything it
// does runs on the main thread; the older kind's calls are handed there
// whole. It holds the page and the web view weakly, so a reply due after the
// page has gone is dropped.
class ZQRWebViewInterface : public uikit::ScriptNativeObject,
                            public uikit::WKScriptMessageHandler,
                            public std::enable_shared_from_this<ZQRWebViewInterface> {
 public:
  static constexpr const char* kObjectName = "native";
  static constexpr const char* kRequestHandler = "webBroswerToApp";
  static constexpr const char* kShareHandler = "SNSShare";
  static constexpr const char* kShareReplyFunction = "SNSShareResult";
  // The object the modern kind's pages get at document end.
  static constexpr const char* kUserScript =
      "window.native=(function(){var obj=new Object();obj.webBroswerToApp=function(param){window.webkit."
      "messageHandlers.webBroswerToApp.postMessage(param);};obj.SNSShare=function(type,json,param){window.webkit."
      "messageHandlers.SNSShare.postMessage([type,json,param]);};return obj;})()";
  static constexpr const char* kTabSwitchNotification = "NoticeFicationSelectIndePushName";
  static constexpr const char* kCurrentDepositPage = "ZQRMyCurrentDepositVCViewController";
  static constexpr const char* kRegularPage = "ZQRRegularViewController";
  static constexpr const char* kDefaultShareImage = "public_default_pic";
  static constexpr const char* kTestDisplayCode = "847127243698";
  static constexpr const char* kTestVenderCode = "374652925139";

  // Nothing unless both are given. Installs "native" on the web view, which
  // then keeps this object alive.
  void setupWithWebView(const std::shared_ptr<ZQRWebView>& webView,
                        const std::shared_ptr<ZQRWebViewController>& viewController);

  // Whether a page at this address may use the bridge: https on the REST
  // host, the web host or a trusted host.
  static bool servesPage(const std::string& url);

  // uikit::ScriptNativeObject (older kind, on the page script's thread)
  std::vector<std::string> scriptMethods() const override { return {kRequestHandler, kShareHandler}; }
  std::optional<nlohmann::json> callFromScript(const std::string& method, const nlohmann::json& arguments) override;
  // uikit::WKScriptMessageHandler (modern kind)
  void userContentControllerDidReceiveScriptMessage(uikit::WKUserContentController& controller,
                                                    const uikit::WKScriptMessage& message) override;

  // --- requests, on the main thread, from a page already found served
  // Arguments the page left out are null pointers.
  void webBroswerToApp(const nlohmann::json* request);
  void SNSShare(const nlohmann::json* type, const nlohmann::json* json, const nlohmann::json* param);
  void showJSErrorMessage(const std::string& text);
  bool checkWebBroswerToAppParams(const nlohmann::json* params);
  bool checkWebBroswerToAppCallback(const nlohmann::json* callback);

  // --- navigation, account and cards
  void setNavigationBarStatusWithParams(const nlohmann::json* params, const nlohmann::json* callback);
  void routeWithParams(const nlohmann::json* params, const nlohmann::json* callback);
  void backTotoPrevPage();
  void buyTest();

  // --- pay, pay parameters and share
  void getPayParamesWithParams(const nlohmann::json* params, const nlohmann::json* callback);
  void payWithParams(const nlohmann::json* params, const nlohmann::json* callback);
  void implPayWithParams(const nlohmann::json& payParams, bool repay, const std::string& callback);
  void shareWithParams(const nlohmann::json* params, const nlohmann::json* callback);
  void shareConfigWithParams(const nlohmann::json* params, const nlohmann::json* callback);

  // The most characters of a refused value an error echoes.
  static constexpr size_t kEchoCharacters = 100;
  // The text a value shows in an error: the text itself, "(null)" when
  // absent, else its compact form; cut after kEchoCharacters.
  static std::string describe(const nlohmann::json* value);

 private:
  friend struct ZQRWebViewInterfaceActions;
  // Where a request came from; refused ones run nothing.
  bool mayServe(bool mainFrame, const std::string& pageURL) const;
  void receive(const std::string& name, const nlohmann::json& arguments);
  void toAuthPage(const nlohmann::json& request);
  void toBrowser(const nlohmann::json& request);
  void switchTab(int index, const std::string& className);
  // Evaluates a reply or alert on a later main-queue turn, while the web
  // view still shows a page the bridge serves.
  void evaluate(std::string script);
  void reply(const std::string& callback, const std::string& arguments);
  // Runs UI work on a later main-queue turn while this object lives.
  void onMain(std::function<void(ZQRWebViewInterface& self)> work);
  void postShare(int64_t platform, const nlohmann::json& params, const std::string& callback,
                 std::shared_ptr<uikit::Image> image);

  std::weak_ptr<ZQRWebViewController> container_;
  std::weak_ptr<ZQRWebView> webView_;
};

}  // namespace qf::web
