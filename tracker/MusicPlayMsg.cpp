/*
 * Binds the generic sending and spooling of MsgBase to the music play request. The object owns its
 * copy of the request, so the caller's may go away after construction.
 */
#include "tracker/MusicPlayMsg.h"

namespace qf::tracker {

const MsgKind MusicPlayMsg::kKind{7, "MusicPlayRequest", "MusicPlayMsg", "%s:mpmsg:%s", "%s,no required fields"};

MusicPlayMsg::MusicPlayMsg(const msg::MusicPlayRequest& request, int32_t ext, int32_t pri) : MsgBase(ext, pri), request_(request) {}

int MusicPlayMsg::sendToServer() { return sendRequest(request_, request_.mutable_props()); }

bool MusicPlayMsg::saveToLocal() { return saveRequest(request_); }

// Tests that the fields are present, not what they hold: a start id explicitly set to 0 still
// counts.
bool MusicPlayMsg::hasRequiredFields() const { return request_.has_current_time() && request_.has_start_id() && request_.has_play_id(); }

}  // namespace qf::tracker
