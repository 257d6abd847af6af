#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/AlertView.h"
#include "web/ZQRWebView.h"

namespace qf::uikit {
class View;
}

namespace qf::web::chat {

class ZQRChatAcceptModel;
class ZQRJSOCInteraction;

// The chat's link to customer service: the chat server's page runs in a
// hidden web view and holds the connection; the engine calls its script
// (`Chat`, `KernelCore`), hears its events through "jsObject", turns every
// message into a model, hands the kept ones to the chat page and files
// them in the chat store. One chat page at a time, main thread only.
class ZQRJSObjectManagement : public ZQRWebViewDelegate,
                              public uikit::AlertView::Delegate,
                              public std::enable_shared_from_this<ZQRJSObjectManagement> {
 public:
  using PassModel = std::function<void(const std::shared_ptr<ZQRChatAcceptModel>&)>;

  static constexpr const char* kPagePath = "/appchat/sdk/index.html";
  static constexpr const char* kReconnectTitle = "连接超时，是否重新连接";
  static constexpr const char* kReconnectCancel = "取消";
  static constexpr const char* kReconnect = "重连";
  static constexpr const char* kAcceptedPrompt = "您好，客服%@已经接受了您的请求";

  static std::shared_ptr<ZQRJSObjectManagement> shareJSOCManager();
  // Forgets the engine of this run (a new process starts without one).
  static void resetShared();

  // The hidden web view inside `view`; nothing while one exists.
  void setupChat(const std::shared_ptr<uikit::View>& view);
  void setHtmlUrl(std::optional<std::string> url) { htmlUrl_ = std::move(url); }
  const std::optional<std::string>& htmlUrl() const { return htmlUrl_; }
  void passModel(PassModel receiver) { passModelTool_ = std::move(receiver); }
  void loadURLHtml();
  void connectService();
  // The model of the sent text; none when not connected (the reconnect
  // alert is shown instead).
  std::shared_ptr<ZQRChatAcceptModel> sendMessage(const std::string& text);
  void toResend(const std::shared_ptr<ZQRChatAcceptModel>& model);
  void insertChatAcceptModel(const std::shared_ptr<ZQRChatAcceptModel>& model);
  void closeChat();

  bool isConnect() const { return isConnect_; }
  void setIsConnect(bool connected) { isConnect_ = connected; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }
  void setSessionId(std::optional<std::string> id) { sessionId_ = std::move(id); }
  const std::optional<std::string>& strsessionId() const { return strsessionId_; }
  const std::shared_ptr<ZQRWebView>& mWebView() const { return mWebView_; }

  // The chat server's base address: the one given when it is not empty,
  // else the built-in one (the `chatBaseUrl` setting).
  std::string baseAddress() const;
  // A document or frame of this address's origin is the chat server's.
  bool servesOrigin(const std::string& url) const;

  static std::optional<nlohmann::json> dictionaryWithJsonString(const std::optional<std::string>& text);
  static std::string toJSONData(const nlohmann::json& object);

  // The page's events.
  void wsOnOpen();
  void wsOnClose() {}
  // Messages are handled one at a time in arrival order: one whose text is
  // being decoded holds back those that came after it.
  void onReceivedMessage(const std::string& text);
  void wsOnError() {}

  // ZQRWebViewDelegate
  void webViewDidFinishLoad(ZQRWebView& webView) override;
  // uikit::AlertView::Delegate
  void alertViewClickedButtonAtIndex(uikit::AlertView& alertView, int index) override;

 private:
  // Encodes and sends the model's text; state 2 when the encoder gave
  // nothing or the chat closed meanwhile.
  void send(const std::shared_ptr<ZQRChatAcceptModel>& model, const std::string& text);
  // The encoder's answer when it is a text; none for a script error or any
  // other value.
  static std::optional<std::string> encodedText(ZQRWebView& view, const std::string& script);
  static std::string currentUid();
  // Takes queued messages in turn until one waits for its decoder or none is left.
  void handleReceived();
  void handleReceived(const std::string& text);
  // A kept message once its text is decoded: filed, then handed to the page.
  void finishReceived(const std::shared_ptr<ZQRChatAcceptModel>& model, const std::string& decoded);

  std::shared_ptr<ZQRWebView> mWebView_;
  std::shared_ptr<ZQRJSOCInteraction> interaction_;
  PassModel passModelTool_;
  std::optional<std::string> htmlUrl_;
  std::optional<std::string> strsessionId_;
  bool isConnect_ = false;
  // The page's opening of the connection asked for last was answered.
  bool openAnswered_ = false;
  std::optional<std::string> sessionId_;
  std::deque<std::string> received_;
  bool decoding_ = false;
  bool handling_ = false;
  // Counts the chats closed: a decoder's answer for an earlier one is dropped.
  uint64_t closedChats_ = 0;
};

}  // namespace qf::web::chat
