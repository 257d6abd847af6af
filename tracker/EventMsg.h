#pragma once

#include <cstdint>
#include <string>

#include "EventRequest.pb.h"
#include "tracker/MsgBase.h"

namespace qf::tracker {

class EventMsg : public MsgBase {
 public:
  static const MsgKind kKind;

  // A request read back from the spool: copied as it is, no build step.
  EventMsg(const msg::EventRequest& request, int32_t ext, int32_t pri);

  int sendToServer() override;
  bool saveToLocal() override;
  bool hasRequiredFields() const override;
  const MsgKind& kind() const override { return kKind; }

  const msg::EventRequest& request() const { return request_; }

 protected:
  EventMsg(int32_t ext, int32_t pri) : MsgBase(ext, pri) {}

  msg::EventRequest request_;
  std::string name_ = "EventMsg";
  bool built_ = false;
};

}  // namespace qf::tracker
