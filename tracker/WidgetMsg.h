#pragma once

#include <cstdint>
#include <string>

#include "WidgetRequest.pb.h"
#include "tracker/MsgBase.h"

namespace qf::tracker {

class WidgetMsg : public MsgBase {
 public:
  static const MsgKind kKind;

  // A request read back from the spool: copied as it is, no build step.
  WidgetMsg(const msg::WidgetRequest& request, int32_t ext, int32_t pri);

  int sendToServer() override;
  bool saveToLocal() override;
  bool hasRequiredFields() const override;
  const MsgKind& kind() const override { return kKind; }

  const msg::WidgetRequest& request() const { return request_; }

 protected:
  WidgetMsg(int32_t ext, int32_t pri) : MsgBase(ext, pri) {}

  msg::WidgetRequest request_;
  std::string name_ = "WidgetMsg";
  bool built_ = false;
};

}  // namespace qf::tracker
