/*
 * Hands its play request to the base class for sending or saving, and requires the time and the
 * play id.
 */
#include "tracker/VideoPlayMsg.h"

namespace qf::tracker {

const MsgKind VideoPlayMsg::kKind{6, "VideoPlayRequest", "VideoPlayMsg", "%s:vpmsg:%s", "%s,no required fields"};

VideoPlayMsg::VideoPlayMsg(const msg::PlayRequest& request, int32_t ext, int32_t pri) : MsgBase(ext, pri), request_(request) {}

int VideoPlayMsg::sendToServer() { return sendRequest(request_, request_.mutable_props()); }

bool VideoPlayMsg::saveToLocal() { return saveRequest(request_); }

// Tests presence, not content: an id set to "" still counts.
bool VideoPlayMsg::hasRequiredFields() const { return request_.has_current_time() && request_.has_play_id(); }

}  // namespace qf::tracker
