#pragma once

#include <cstdint>
#include <string>

#include "EnvironmentRequest.pb.h"
#include "tracker/MsgBase.h"

namespace qf::tracker {

class EnvMsg : public MsgBase {
 public:
  static const MsgKind kKind;

  // A request read back from the spool: copied as it is, no build step.
  EnvMsg(const msg::EnvironmentRequest& request, int32_t ext, int32_t pri);

  int sendToServer() override;
  bool saveToLocal() override;
  bool hasRequiredFields() const override;
  const MsgKind& kind() const override { return kKind; }

  const msg::EnvironmentRequest& request() const { return request_; }

 protected:
  EnvMsg(int32_t ext, int32_t pri) : MsgBase(ext, pri) {}

  msg::EnvironmentRequest request_;
  std::string name_ = "EnvMsg";
  bool built_ = false;
};

}  // namespace qf::tracker
