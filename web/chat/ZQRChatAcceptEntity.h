#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qf::web::chat {

class ZQRChatAcceptModel;

// One stored message: a row of the table "ZQRChatAcceptEntity" in
// "chat.db". The client message id is not kept.
struct ZQRChatAcceptEntity {
  static constexpr const char* kTable = "ZQRChatAcceptEntity";

  std::optional<int64_t> id;  // row id, in store order
  std::optional<std::string> agentId;
  std::optional<std::string> agentName;
  std::optional<std::string> channelConnectId;
  std::optional<std::string> channelType;
  std::optional<std::string> consumerId;
  std::optional<std::string> consumerName;
  std::optional<std::string> content;
  float dealWithHeight = 0;
  bool imageIsShu = false;
  bool isPrompt = false;
  std::optional<int64_t> number;
  float originlwdith = 0;
  std::optional<std::string> param;
  int64_t sendSucessState = 0;
  std::optional<std::string> sessionId;
  std::optional<std::string> strURl;
  std::optional<std::string> time;
  std::optional<int64_t> type;
  std::optional<std::string> uid;
  // NULL in rows filed before the column was added: those were decoded.
  bool undecoded = false;

  // Through the model's readers: content " " for an empty text, isPrompt
  // from the type.
  static ZQRChatAcceptEntity fromModel(const ZQRChatAcceptModel& model);
  // A new plain model (no time-out) carrying the row and its id.
  std::shared_ptr<ZQRChatAcceptModel> toModel() const;
};

}  // namespace qf::web::chat
