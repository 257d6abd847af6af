#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::mine {
class ZQRTradingRecordModel;
}

namespace qf::holdings {

// A summary of one trading record: name, amount, date and status.
class ZQRRedemptionHeadView : public uikit::View {
 public:
  static std::shared_ptr<ZQRRedemptionHeadView> initWithFrame(uikit::Rect frame);
  using uikit::View::View;
  std::string className() const override { return "ZQRRedemptionHeadView"; }

  // The text of a trading record's status; "交易状态" for one it does not know.
  static std::string strWith(int64_t orderShowStatus);
  void setRecordModel(const mine::ZQRTradingRecordModel& record);

  std::shared_ptr<uikit::Label> labelName;
  std::shared_ptr<uikit::Label> labelRedempitonCount;
  std::shared_ptr<uikit::Label> labelRedemptionDate;
  std::shared_ptr<uikit::Label> labelRedemptionStatus;
};

}  // namespace qf::holdings
