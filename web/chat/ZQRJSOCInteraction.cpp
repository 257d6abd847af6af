#include "web/chat/ZQRJSOCInteraction.h"

#include <algorithm>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/web/WKFrameInfo.h"
#include "web/ZQRWebView.h"
#include "web/chat/ZQRJSObjectManagement.h"

namespace qf::web::chat {

namespace {

std::string eventText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string originText(const uikit::WKSecurityOrigin& origin) {
  return origin.protocol + "://" + origin.host + (origin.port ? ":" + std::to_string(origin.port) : std::string());
}

}  // namespace

const std::vector<std::string>& ZQRJSOCInteraction::eventNames() {
  static const std::vector<std::string> names{"wsOnOpen", "wsOnClose", "onReceivedMessage", "wsOnError"};
  return names;
}

void ZQRJSOCInteraction::setupWithWebView(const std::shared_ptr<ZQRWebView>& webView) {
  if (!webView) return;
  webView_ = webView;
  if (webView->isUIWebView()) {
    // The older kind sets the global after each finished load: only a
    // document of the chat server's origin gets it, whatever address the
    // load started from.
    std::weak_ptr<ZQRJSObjectManagement> engine = manager;
    webView->addNativeInterface(shared_from_this(), kObjectName, [engine](const std::string& document) {
      auto chat = engine.lock();
      return chat && chat->servesOrigin(document);
    });
    return;
  }
  webView->addUserScript({kUserScript, uikit::WKUserScriptInjectionTime::AtDocumentEnd, true});
  for (const auto& name : eventNames()) webView->addScriptMessageHandler(shared_from_this(), name);
}

void ZQRJSOCInteraction::wsOnOpen() {
  if (auto engine = manager.lock()) engine->wsOnOpen();
}

void ZQRJSOCInteraction::wsOnClose() {
  if (auto engine = manager.lock()) engine->wsOnClose();
}

void ZQRJSOCInteraction::onReceivedMessage(const std::string& text) {
  if (auto engine = manager.lock()) engine->onReceivedMessage(text);
}

void ZQRJSOCInteraction::wsOnError() {
  if (auto engine = manager.lock()) engine->wsOnError();
}

std::optional<nlohmann::json> ZQRJSOCInteraction::callFromScript(const std::string& method,
                                                                 const nlohmann::json& arguments) {
  const auto& names = eventNames();
  if (std::find(names.begin(), names.end(), method) == names.end()) return std::nullopt;
  std::string text;
  if (arguments.is_array() && !arguments.empty()) text = eventText(arguments.front());
  auto self = shared_from_this();
  const bool message = method == "onReceivedMessage";
  if (message) {
    // The page's call is refused once the engine has as many messages
    // waiting as it keeps: the page hears so where it called.
    if (postedMessages_.load() + engineWaiting_->load() >= ZQRJSObjectManagement::kMaxReceived) {
      platform::RunLoop::main().post([self] {
        if (auto engine = self->manager.lock()) engine->reportSurplus();
      });
      throw platform::script::PageScriptError{"the chat client has " +
                                              std::to_string(ZQRJSObjectManagement::kMaxReceived) +
                                              " received messages waiting; this one is dropped"};
    }
    ++postedMessages_;
  }
  // The page's script may run on its own thread: the call goes whole to the
  // main loop a turn later, as the modern kind delivers, and the shown
  // document (the older kind has one frame) says there whose page it is.
  platform::RunLoop::main().post([self, method, text, message] {
    if (message) --self->postedMessages_;
    auto view = self->webView_.lock();
    self->dispatch(method, text, true, view ? view->webView()->documentURL() : std::string());
  });
  return std::nullopt;
}

void ZQRJSOCInteraction::userContentControllerDidReceiveScriptMessage(uikit::WKUserContentController&,
                                                                      const uikit::WKScriptMessage& message) {
  dispatch(message.name, eventText(message.body), message.frameInfo.mainFrame,
           originText(message.frameInfo.securityOrigin));
}

void ZQRJSOCInteraction::dispatch(const std::string& name, const std::string& text, bool mainFrame,
                                  const std::string& origin) {
  auto engine = manager.lock();
  // A page of a chat already closed says nothing any more.
  if (!engine || !engine->mWebView() || engine->mWebView() != webView_.lock()) return;
  if (!mainFrame || !engine->servesOrigin(origin)) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "A chat event \"" + name + "\" from " + (mainFrame ? "another site" : "a sub-frame") +
                                  " is ignored");
    return;
  }
  if (name == "wsOnOpen") {
    wsOnOpen();
  } else if (name == "wsOnClose") {
    wsOnClose();
  } else if (name == "onReceivedMessage") {
    onReceivedMessage(text);
  } else if (name == "wsOnError") {
    wsOnError();
  }
}

}  // namespace qf::web::chat
