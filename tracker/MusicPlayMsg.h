#pragma once

#include <cstdint>
#include <string>

#include "MusicPlayRequest.pb.h"
#include "tracker/MsgBase.h"

namespace qf::tracker {

class MusicPlayMsg : public MsgBase {
 public:
  static const MsgKind kKind;

  // A request read back from the spool: copied as it is, no build step.
  MusicPlayMsg(const msg::MusicPlayRequest& request, int32_t ext, int32_t pri);

  int sendToServer() override;
  bool saveToLocal() override;
  bool hasRequiredFields() const override;
  const MsgKind& kind() const override { return kKind; }

  const msg::MusicPlayRequest& request() const { return request_; }

 protected:
  MusicPlayMsg(int32_t ext, int32_t pri) : MsgBase(ext, pri) {}

  msg::MusicPlayRequest request_;
  std::string name_ = "MusicPlayMsg";
  bool built_ = false;
};

}  // namespace qf::tracker
