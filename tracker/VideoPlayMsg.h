#pragma once

#include <cstdint>
#include <string>

#include "PlayRequest.pb.h"
#include "tracker/MsgBase.h"

namespace qf::tracker {

class VideoPlayMsg : public MsgBase {
 public:
  static const MsgKind kKind;

  // A request read back from the spool: copied as it is, no build step.
  VideoPlayMsg(const msg::PlayRequest& request, int32_t ext, int32_t pri);

  int sendToServer() override;
  bool saveToLocal() override;
  bool hasRequiredFields() const override;
  const MsgKind& kind() const override { return kKind; }

  const msg::PlayRequest& request() const { return request_; }

 protected:
  VideoPlayMsg(int32_t ext, int32_t pri) : MsgBase(ext, pri) {}

  msg::PlayRequest request_;
  std::string name_ = "VideoPlayMsg";
  bool built_ = false;
};

}  // namespace qf::tracker
