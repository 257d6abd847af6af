/*
 * Sends, spools and checks an EnvironmentRequest by handing it to the routines of MsgBase.
 */
#include "tracker/EnvMsg.h"

namespace qf::tracker {

const MsgKind EnvMsg::kKind{3, "EnvironmentRequest", "EnvMsg", nullptr, "%s,no requried fields"};

EnvMsg::EnvMsg(const msg::EnvironmentRequest& request, int32_t ext, int32_t pri) : MsgBase(ext, pri), request_(request) {}

int EnvMsg::sendToServer() { return sendRequest(request_, request_.mutable_props()); }

bool EnvMsg::saveToLocal() { return saveRequest(request_); }

// Tests presence, not content: a current time explicitly set to 0 still counts.
bool EnvMsg::hasRequiredFields() const { return request_.has_start_id() && request_.has_current_time(); }

}  // namespace qf::tracker
