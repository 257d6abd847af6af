#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::mine {

class ZQRTradingRecordModel;

// A row of the trading records: product, amount, order date and the state
// as the server words and colours it; an order awaiting payment shows its
// state in an outlined badge instead. Made from the layout
// "ZQRTradingRecordCell"; the page hands it a shared ZQRTradingRecordModel.
class ZQRTradingRecordCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRTradingRecordCell";
  static constexpr double kRowHeight = 72;

  explicit ZQRTradingRecordCell(std::string reuseIdentifier = kLayoutName);
  std::string className() const override { return "ZQRTradingRecordCell"; }

  // The first object of the layout (registered on first use).
  static std::shared_ptr<ZQRTradingRecordCell> loadFromLayout();

  void awakeFromNib();
  void updateDisplay() override;

  std::shared_ptr<uikit::Label> labelName;
  std::shared_ptr<uikit::Label> labelSumNumber;
  std::shared_ptr<uikit::Label> labelDate;
  std::shared_ptr<uikit::Label> labelStatue;
  std::shared_ptr<uikit::Label> labelWaitPay;
  std::shared_ptr<uikit::LayoutConstraint> labelWidth;
  std::shared_ptr<ZQRTradingRecordModel> model;
};

}  // namespace qf::mine
