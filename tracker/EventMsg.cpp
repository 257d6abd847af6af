/*
 * Sends, spools and checks an EventRequest through the same MsgBase routines that EnvMsg uses.
 */
#include "tracker/EventMsg.h"

namespace qf::tracker {

const MsgKind EventMsg::kKind{5, "EventRequest", "EventMsg", "%s:evtmsg:%s", "%s,no required fields"};

EventMsg::EventMsg(const msg::EventRequest& request, int32_t ext, int32_t pri) : MsgBase(ext, pri), request_(request) {}

int EventMsg::sendToServer() { return sendRequest(request_, request_.mutable_props()); }

bool EventMsg::saveToLocal() { return saveRequest(request_); }

// Both fields count as present once set, even to 0 or an empty string.
bool EventMsg::hasRequiredFields() const { return request_.has_current_time() && request_.has_app_id(); }

}  // namespace qf::tracker
