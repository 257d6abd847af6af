#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/RunLoop.h"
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
//
// No received message is lost, to a limit or to the process ending: each
// kept one is handed to the store undecoded with the text as it came (a
// burst's rows committed in short batches; what the store refuses waits in
// it) before its decoding starts, and its row takes the decoded text in
// place. A decoding the page's script window refuses is
// asked again once the page may run (the messages after it wait); one that
// fails (an error, the run's limit) leaves the row undecoded, shown as
// such, and the store's undecoded rows are decoded again when a chat next
// opens. A message over the size cap is filed and shown as a row that says
// it was too large (kTooLargeText), with one Warning.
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
  // The row of a message over the size cap.
  static constexpr const char* kTooLargeText = "此消息过大，无法显示";
  // Received messages not yet handed to the page: a page that sends more
  // at once loses the surplus (one Warning per burst; on the older kind its
  // call throws).
  static constexpr size_t kMaxReceived = 1000;
  // How often a decoding the page's window refused is asked again.
  static constexpr double kRefusedRetrySeconds = 1;

  static std::shared_ptr<ZQRJSObjectManagement> shareJSOCManager();
  // Forgets the engine of this run (a new process starts without one).
  static void resetShared();

  // The hidden web view inside `view`; nothing while one exists. Answers
  // the chat's id, which closes it and no later one.
  uint64_t setupChat(const std::shared_ptr<uikit::View>& view);
  void setHtmlUrl(std::optional<std::string> url) { htmlUrl_ = std::move(url); }
  const std::optional<std::string>& htmlUrl() const { return htmlUrl_; }
  void passModel(PassModel receiver) { passModelTool_ = std::move(receiver); }
  void loadURLHtml();
  void connectService();
  // The model of the text being sent (state 0); none when not connected
  // (the reconnect alert is shown instead). The encoder answers on a later
  // turn, also after a panel it raised was answered (the model's time-out
  // stands still until then); then the text goes out, or the model turns
  // failed (state 2) and kTimeOutNotification is posted so that the page
  // shows it. A model failed meanwhile is not sent.
  std::shared_ptr<ZQRChatAcceptModel> sendMessage(const std::string& text);
  void toResend(const std::shared_ptr<ZQRChatAcceptModel>& model);
  void insertChatAcceptModel(const std::shared_ptr<ZQRChatAcceptModel>& model);
  void closeChat();
  // Closes the chat of that id if it is still the open one.
  void closeChat(uint64_t chat);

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
  // Each message is read and filed as it arrives, and its decoding asked
  // for once the rows of its turn are committed; the page gets them in
  // arrival order, one whose text is being decoded holding back those that
  // came after it. False when the message was dropped (kMaxReceived wait
  // already).
  bool onReceivedMessage(const std::string& text);
  // Received messages not yet handed to the page.
  size_t receivedWaiting() const { return received_.size(); }
  // Warns that a message beyond the bound was refused by its caller (once a
  // burst); drops nothing itself.
  void reportSurplus();
  void wsOnError() {}

  // ZQRWebViewDelegate
  void webViewDidFinishLoad(ZQRWebView& webView) override;
  // uikit::AlertView::Delegate
  void alertViewClickedButtonAtIndex(uikit::AlertView& alertView, int index) override;

 private:
  // A received message waiting for its turn: a kept one once its decoder
  // answered, the acceptance prompt and a message too large at once.
  struct Received {
    std::shared_ptr<ZQRChatAcceptModel> model;
    // The text as it came, for the decoder.
    std::string received;
    bool ready = false;
    // The page's window refused the decoding: asked again later.
    bool refused = false;
    // False for a stored undecoded row decoded again: its row is updated,
    // the page is not told.
    bool toPage = true;
  };

  // Asks the encoder for the model's text; the text goes out when it
  // answers, else the model turns failed.
  void send(const std::shared_ptr<ZQRChatAcceptModel>& model, const std::string& text);
  void sendEncoded(const std::shared_ptr<ZQRChatAcceptModel>& model, uint64_t attempt, const std::string& text,
                   const std::shared_ptr<ZQRWebView>& view, const std::optional<std::string>& encoded);
  // The encoder's answer when it is a text, none for a script error or any
  // other value, given to `done` on a later turn.
  static void encodedText(ZQRWebView& view, const std::string& script,
                          std::function<void(const std::optional<std::string>&)> done);
  static std::string currentUid();
  // Reads the message; a kept one is filed and waits in turn for its
  // decoder.
  void handleReceived(const std::string& text);
  // Files and hands on the row that stands for a message over the cap.
  void keepTooLarge(size_t bytes);
  // The entry's decoding is asked for once its row is committed.
  void decodeOnceFiled(const std::shared_ptr<Received>& entry);
  // Asks the decoder for the entry's text.
  void askDecoder(const std::shared_ptr<Received>& entry);
  void decoderAnswered(const std::shared_ptr<Received>& entry, const ZQRWebView::ScriptOutcome& outcome);
  // Asks again for the decodings the window refused, in order.
  void askRefusedAgain();
  // The store's undecoded rows, each waiting in turn for its decoder.
  void decodeStoredAgain();
  // Hands the messages at the front that are ready, in arrival order.
  void handOver();
  // Tells the bridge object how many received messages wait.
  void publishWaiting();

  std::shared_ptr<ZQRWebView> mWebView_;
  std::shared_ptr<ZQRJSOCInteraction> interaction_;
  PassModel passModelTool_;
  std::optional<std::string> htmlUrl_;
  std::optional<std::string> strsessionId_;
  bool isConnect_ = false;
  // The page's opening of the connection asked for last was answered.
  bool openAnswered_ = false;
  std::optional<std::string> sessionId_;
  std::deque<std::shared_ptr<Received>> received_;
  // Filed in this turn, their decodings not asked for yet.
  std::vector<std::shared_ptr<Received>> toDecode_;
  // received_'s length, for the bridge object, which may be called on the
  // page script's thread.
  std::shared_ptr<std::atomic<size_t>> waiting_;
  bool handingOver_ = false;
  // The surplus of the burst under way was reported.
  bool surplusReported_ = false;
  // Counts the chats closed: a decoder's answer for an earlier one is
  // dropped. The open chat's id.
  uint64_t closedChats_ = 0;
  // The store's undecoded rows are asked for once the chat's page loaded.
  bool decodeStored_ = false;
  std::shared_ptr<platform::Timer> refusedRetry_;
};

}  // namespace qf::web::chat
