#pragma once

#include <memory>
#include <string>

#include "features/holdings/ZQRRedemptionNewModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::holdings {

// A row of the redemption detail, made from its layout: the caption at the
// left, the value at the right (red for a payout) and the card under it.
class ZQRRedemptionInforCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRRedemptionInforCell";

  using uikit::TableViewCell::TableViewCell;
  std::string className() const override { return "ZQRRedemptionInforCell"; }
  static void registerLayout();
  static std::shared_ptr<ZQRRedemptionInforCell> loadFromLayout();

  void setModel(std::shared_ptr<ZQRRedemptionNewModel> model);
  const std::shared_ptr<ZQRRedemptionNewModel>& model() const { return model_; }

  std::shared_ptr<uikit::Label> labelLeft;
  std::shared_ptr<uikit::Label> labelRight;
  std::shared_ptr<uikit::Label> labelRightDown;

 private:
  std::shared_ptr<ZQRRedemptionNewModel> model_;
};

}  // namespace qf::holdings
