/*
 * Hands its widget request to the base class for sending or saving, and requires the time and the
 * widget id.
 */
#include "tracker/WidgetMsg.h"

namespace qf::tracker {

const MsgKind WidgetMsg::kKind{8, "WidgetRequest", "WidgetMsg", "%s:wdgmsg:%s", "%s,no required fields"};

WidgetMsg::WidgetMsg(const msg::WidgetRequest& request, int32_t ext, int32_t pri) : MsgBase(ext, pri), request_(request) {}

int WidgetMsg::sendToServer() { return sendRequest(request_, request_.mutable_props()); }

bool WidgetMsg::saveToLocal() { return saveRequest(request_); }

// Tests presence, not content: a time set to 0 counts.
bool WidgetMsg::hasRequiredFields() const { return request_.has_current_time() && request_.has_widget_id(); }

}  // namespace qf::tracker
