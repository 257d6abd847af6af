/*
 * Copies chat messages field by field between the live model and its database row. The two
 * functions mirror each other, so a field added to only one of them is lost over a save and
 * reload.
 */
#include "web/chat/ZQRChatAcceptEntity.h"

#include "web/chat/ZQRChatAcceptModel.h"

namespace qf::web::chat {

ZQRChatAcceptEntity ZQRChatAcceptEntity::fromModel(const ZQRChatAcceptModel& model) {
  ZQRChatAcceptEntity row;
  row.id = model.storeId;
  row.agentId = model.agentId;
  row.agentName = model.agentName;
  row.channelConnectId = model.channelConnectId;
  row.channelType = model.channelType;
  row.consumerId = model.consumerId;
  row.consumerName = model.consumerName;
  // The reader gives " " for an empty text, so the row can't tell an empty message from a single
  // blank.
  row.content = model.content();
  row.dealWithHeight = static_cast<float>(model.dealWithHeight);
  row.imageIsShu = model.iamgeIsShu;
  row.isPrompt = model.isPrompt();
  row.number = model.number;
  row.originlwdith = static_cast<float>(model.originlwdith);
  row.param = model.param;
  row.sendSucessState = model.sendSucessState();
  row.sessionId = model.sessionId;
  row.strURl = model.strURl;
  row.time = model.time;
  row.type = model.type;
  row.uid = model.uid;
  row.undecoded = model.undecoded;
  return row;
}

std::shared_ptr<ZQRChatAcceptModel> ZQRChatAcceptEntity::toModel() const {
  auto model = ZQRChatAcceptModel::make();
  model->storeId = id;
  model->uid = uid;
  model->type = type;
  model->number = number;
  model->consumerId = consumerId;
  model->consumerName = consumerName;
  model->setContent(content);
  model->sessionId = sessionId;
  model->channelConnectId = channelConnectId;
  model->param = param;
  model->agentName = agentName;
  model->time = time;
  model->channelType = channelType;
  model->agentId = agentId;
  model->originlwdith = originlwdith;
  model->dealWithHeight = dealWithHeight;
  // Written past setSendSucessState: with state 0 and no seconds left, that setter starts the
  // 15-step countdown, and a message merely reloaded from the store would turn to state 2 and post
  // the time-out notification.
  model->sendSucessState_ = sendSucessState;
  model->setIsPrompt(isPrompt);
  model->strURl = strURl;
  model->iamgeIsShu = imageIsShu;
  model->undecoded = undecoded;
  return model;
}

}  // namespace qf::web::chat
