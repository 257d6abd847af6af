#pragma once

#include <cstdint>
#include <string>

#include "AppRequest.pb.h"
#include "tracker/MsgBase.h"

namespace qf::tracker {

class AppMsg : public MsgBase {
 public:
  static const MsgKind kKind;

  // A request read back from the spool: copied as it is, no build step.
  AppMsg(const msg::AppRequest& request, int32_t ext, int32_t pri);

  int sendToServer() override;
  bool saveToLocal() override;
  bool hasRequiredFields() const override;
  const MsgKind& kind() const override { return kKind; }

  const msg::AppRequest& request() const { return request_; }

 protected:
  AppMsg(int32_t ext, int32_t pri) : MsgBase(ext, pri) {}

  msg::AppRequest request_;
  std::string name_ = "AppMsg";
  bool built_ = false;
};

}  // namespace qf::tracker
