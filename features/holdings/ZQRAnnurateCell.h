#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRAnnualRateStepVoModel.h"
#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::holdings {

// One step of the rate ladder: holding days (tag 1000), yesterday's rate
// (1001), the interest-bearing amount (1002) and yesterday's income (1003);
// a step where the user holds money carries a light blue overlay.
class ZQRAnnurateCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "AnnurateCellID";
  static constexpr int64_t kFirstTag = 1000;
  static constexpr double kHeight = 30;

  // The width is not used: the columns follow the cell's own width.
  static std::shared_ptr<ZQRAnnurateCell> initWithReuseIdentifier(const std::string& reuseIdentifier,
                                                                   double cellWidth);
  explicit ZQRAnnurateCell(const std::string& reuseIdentifier);
  std::string className() const override { return "ZQRAnnurateCell"; }

  // Fills the four columns; `step` none is a placeholder row.
  void setAnnurateModel(const std::optional<ZQRAnnualRateStepVoModel>& step, uikit::IndexPath indexPath,
                        const std::shared_ptr<ZQRcurrentDepositDetailModel>& account);
  // Shows the overlay when the row's own step holds money, hides it otherwise.
  void dealWithShowAnnurateLogic(const std::optional<std::vector<ZQRAnnualRateStepVoModel>>& steps,
                                 uikit::IndexPath indexPath);

  void layoutSubviews() override;

  std::vector<std::shared_ptr<uikit::Label>> lableArray;
  // The highlight overlay, once a row with money needed it.
  std::shared_ptr<uikit::View> view;

  // The texts of one row, as the columns show them.
  static std::vector<std::string> rowTexts(const std::optional<ZQRAnnualRateStepVoModel>& step, size_t index,
                                           size_t stepCount);
};

}  // namespace qf::holdings
