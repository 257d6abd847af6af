/*
 * Carries an AppRequest as a message, leaving sending and saving to the base class helpers.
 */
#include "tracker/AppMsg.h"

namespace qf::tracker {

const MsgKind AppMsg::kKind{4, "AppRequest", "AppMsg", "%s:appmsg:%s", "%s,no required fields"};

AppMsg::AppMsg(const msg::AppRequest& request, int32_t ext, int32_t pri) : MsgBase(ext, pri), request_(request) {}

int AppMsg::sendToServer() { return sendRequest(request_, request_.mutable_props()); }

bool AppMsg::saveToLocal() { return saveRequest(request_); }

// Tests that both fields are present, not what they contain.
bool AppMsg::hasRequiredFields() const { return request_.has_current_time() && request_.has_app_id(); }

}  // namespace qf::tracker
