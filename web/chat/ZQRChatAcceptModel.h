#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "web/chat/ZQRChatModel.h"

namespace qf::uikit {
class Image;
}

namespace qf::web::chat {

// One chat message, sent or received. Made only through the shared makers
// below: a running send time-out holds its model, so a model must be shared.
class ZQRChatAcceptModel : public ZQRChatModel, public std::enable_shared_from_this<ZQRChatAcceptModel> {
 public:
  static constexpr const char* kTimeOutNotification = "ZQRChatAcceptModel_TimeOut";
  static constexpr const char* kImageFolder = "dataImage";
  // Message types the chat tells apart.
  static constexpr int64_t kTypeCustomer = 1005;
  static constexpr int64_t kTypeService = 2007;
  static constexpr int64_t kTypePrompt = 20141;
  static constexpr int64_t kTypeEnded = 1008;
  static constexpr int64_t kTypeEndedToo = 1024;
  // What a row shows for a message its decoder could not read.
  static constexpr const char* kUndecodedText = "此消息暂时无法读取";

  // Only the server's own keys set fields; any other key, null or value of
  // a kind the field cannot take is ignored. No time-out starts.
  static std::shared_ptr<ZQRChatAcceptModel> initWithDic(const nlohmann::json& dictionary);
  // An empty model whose send time-out has started.
  static std::shared_ptr<ZQRChatAcceptModel> initWithTiming();
  // An empty model without time-out.
  static std::shared_ptr<ZQRChatAcceptModel> make();

  ZQRChatAcceptModel() = default;

  std::optional<std::string> uid;
  std::optional<int64_t> type;
  std::optional<int64_t> number;
  std::optional<std::string> consumerId;
  std::optional<std::string> consumerName;
  std::optional<std::string> sessionId;
  std::optional<std::string> channelConnectId;
  std::optional<std::string> param;
  std::optional<std::string> agentName;
  std::optional<std::string> time;
  std::optional<std::string> channelType;
  std::optional<std::string> agentId;
  std::optional<std::string> clientMsgId;
  double originlwdith = 0;
  double dealWithHeight = 0;
  std::optional<std::string> strURl;
  bool iamgeIsShu = false;
  // The store's row, once the message is filed or read back from it.
  std::optional<int64_t> storeId;
  // A received message the decoder could not read: its content is the text
  // as it came, kept for a later decoding.
  bool undecoded = false;

  // An empty text reads as one blank, for the server and the cells alike.
  std::optional<std::string> content() const;
  void setContent(std::optional<std::string> text) { content_ = std::move(text); }
  // What a row shows: the content, or kUndecodedText for an undecoded one.
  std::string shownText() const { return undecoded ? kUndecodedText : content().value_or(""); }

  bool isPrompt() const { return type == kTypePrompt; }
  void setIsPrompt(bool prompt) { promptSet_ = prompt; }

  int64_t sendSucessState() const { return sendSucessState_; }
  // Back to 0 (a resend) starts a fresh time-out unless one is running.
  void setSendSucessState(int64_t state);

  // The one-line JSON text of an outgoing text message.
  std::string getJsonString() const;

  // One step of the send time-out; the model schedules it itself.
  void timingWithSeconds();
  // While held the time-out stands still: the encoder's answer waits, maybe
  // for a panel the person has not answered yet.
  void holdTimeOut(bool held) { timeOutHeld_ = held; }
  // Each send of the message starts an attempt; an encoder's answer for an
  // earlier one is stale.
  uint64_t startSendAttempt() { return ++sendAttempts_; }
  uint64_t sendAttempt() const { return sendAttempts_; }

  // Keeps the picture in the caches folder under a new name.
  void saveData(const std::shared_ptr<uikit::Image>& picture);
  std::shared_ptr<uikit::Image> cacheData() const;
  static void removeImageData(const std::string& fileName);
  // The picture folder's file of that name; none for a name that is not a
  // plain file name (a stored row could name anything).
  static std::optional<std::string> imagePath(const std::string& fileName);

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  // A row read back keeps its state without starting a time-out.
  friend struct ZQRChatAcceptEntity;

  std::optional<std::string> content_;
  int64_t sendSucessState_ = 0;
  bool promptSet_ = false;
  int64_t countSeconds_ = 0;
  bool timeOutHeld_ = false;
  uint64_t sendAttempts_ = 0;
};

}  // namespace qf::web::chat
