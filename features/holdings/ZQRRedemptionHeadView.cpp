/*
 * Builds a small header of four labels and fills it from one trading record. initWithFrame is the
 * way to make it: the inherited constructor leaves the label pointers null, and setRecordModel
 * writes through them unchecked. strWith needs no view, and the redemption detail page takes its
 * status text from it too, so a changed wording shows in both places.
 */
#include "features/holdings/ZQRRedemptionHeadView.h"

#include "features/mine/models/ZQRTradingRecordModel.h"
#include "foundation/NSDateCommon.h"
#include "network/NSStringCommon.h"

namespace qf::holdings {

using uikit::Rect;

std::shared_ptr<ZQRRedemptionHeadView> ZQRRedemptionHeadView::initWithFrame(Rect frame) {
  auto view = std::make_shared<ZQRRedemptionHeadView>(frame);
  const double width = frame.width();
  // Amount and status share a line, split at half the width with a margin of 16 outside: at width
  // 320 the amount spans 16 to 160 and the status 160 to 304.
  view->labelName = std::make_shared<uikit::Label>(Rect{16, 12, width - 32, 20});
  view->labelRedempitonCount = std::make_shared<uikit::Label>(Rect{16, 38, width / 2 - 16, 20});
  view->labelRedemptionDate = std::make_shared<uikit::Label>(Rect{16, 64, width / 2 - 16, 18});
  view->labelRedemptionStatus = std::make_shared<uikit::Label>(Rect{width / 2, 38, width / 2 - 16, 20});
  view->labelRedemptionStatus->textAlignment = uikit::TextAlignment::Right;
  for (const auto& label : {view->labelName, view->labelRedempitonCount, view->labelRedemptionDate,
                            view->labelRedemptionStatus}) {
    view->addSubview(label);
  }
  return view;
}

std::string ZQRRedemptionHeadView::strWith(int64_t status) {
  switch (status) {
    case 1: return "支付成功";
    case 2: return "支付失败";
    case 3: return "订单超时";
    case 4: return "已退款";
    case 5: return "已回款";
    case 6: return "申购成功";
    case 7: return "申购失败";
    case 8: return "赎回中";
    case 9: return "已赎回";
    case 10: return "赎回失败";
    default: return "交易状态";
  }
}

void ZQRRedemptionHeadView::setRecordModel(const mine::ZQRTradingRecordModel& record) {
  labelName->setText(record.projectName);
  labelRedempitonCount->setText(network::moneyFormatPointChange(std::to_string(record.orderFeeAmount.value_or(0))));
  // An absent time clears the label, so a view given a second record does not keep the first one's
  // date.
  labelRedemptionDate->setText(record.orderTime ? foundation::serverDateText(*record.orderTime, "yyyy/MM/dd") : "");
  labelRedemptionStatus->setText(strWith(record.orderShowStatus));
}

}  // namespace qf::holdings
