#pragma once

#include <cstdint>
#include <optional>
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

// "1,234.56元" for 123456 fen, "0.00元" for none.
std::string yuanText(const std::optional<int64_t>& fen);

}  // namespace qf::holdings
