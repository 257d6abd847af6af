#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/ScriptNativeObject.h"
#include "platform/web/WKScriptMessageHandler.h"

namespace qf::web {
class ZQRWebView;
}

namespace qf::web::chat {

class ZQRJSObjectManagement;

// The chat page's "jsObject": its four events, handed to the engine. The
// web view it is installed in keeps it; the engine is held weakly. Events
// count only from the main frame of a document of the chat server's origin.
class ZQRJSOCInteraction : public uikit::ScriptNativeObject,
                           public uikit::WKScriptMessageHandler,
                           public std::enable_shared_from_this<ZQRJSOCInteraction> {
 public:
  static constexpr const char* kObjectName = "jsObject";
  static constexpr const char* kUserScript =
      "window.jsObject=(function(){var obj=new Object();obj.wsOnOpen=function(){window.webkit.messageHandlers."
      "wsOnOpen.postMessage({});};obj.wsOnClose=function(){window.webkit.messageHandlers.wsOnClose.postMessage({});"
      "};obj.onReceivedMessage=function(param){window.webkit.messageHandlers.onReceivedMessage.postMessage(param);};"
      "obj.wsOnError=function(){window.webkit.messageHandlers.wsOnError.postMessage({});};return obj;})()";
  static const std::vector<std::string>& eventNames();

  std::weak_ptr<ZQRJSObjectManagement> manager;

  // The object as a script global (older kind) or the user script and the
  // four message handlers (modern kind).
  void setupWithWebView(const std::shared_ptr<ZQRWebView>& webView);

  // How many received messages the engine holds, as it last said.
  const std::shared_ptr<std::atomic<size_t>>& engineWaiting() const { return engineWaiting_; }

  void wsOnOpen();
  void wsOnClose();
  void onReceivedMessage(const std::string& text);
  void wsOnError();

  // uikit::ScriptNativeObject (older kind)
  std::vector<std::string> scriptMethods() const override { return eventNames(); }
  std::optional<nlohmann::json> callFromScript(const std::string& method, const nlohmann::json& arguments) override;
  // uikit::WKScriptMessageHandler (modern kind)
  void userContentControllerDidReceiveScriptMessage(uikit::WKUserContentController& controller,
                                                    const uikit::WKScriptMessage& message) override;

 private:
  // An event from the main frame of a chat-server document reaches the
  // engine; any other is ignored with a Warning.
  void dispatch(const std::string& name, const std::string& text, bool mainFrame, const std::string& origin);

  std::weak_ptr<ZQRWebView> webView_;
  std::shared_ptr<std::atomic<size_t>> engineWaiting_ = std::make_shared<std::atomic<size_t>>(0);
  // Messages of the older kind's page on their way to the main loop.
  std::atomic<size_t> postedMessages_{0};
};

}  // namespace qf::web::chat
