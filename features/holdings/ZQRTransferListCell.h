#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

namespace qf::holdings {

class ZQRSingleTransferModel;

// One claim offered for transfer: its product, yield, remaining term, the
// three amounts and the time left to buy it, which the list redraws every
// second. Made from the layout "ZQRTransferListCell".
class ZQRTransferListCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRTransferListCell";
  static constexpr double kRowHeight = 145;

  explicit ZQRTransferListCell(std::string reuseIdentifier = kLayoutName);
  std::string className() const override { return "ZQRTransferListCell"; }

  // A cell from the layout (registered on first use).
  static std::shared_ptr<ZQRTransferListCell> loadFromLayout();

  void refreshWithModel(const ZQRSingleTransferModel& model);
  // Milliseconds left: 0 or less (or unknown) is "已结束"; otherwise
  // hours:minutes:seconds of the whole seconds, hours uncapped.
  void loadResuableTime(std::optional<int64_t> milliseconds);
  static std::string residualTimeText(std::optional<int64_t> milliseconds);

  std::shared_ptr<uikit::Label> residualTimeLab;
  std::shared_ptr<uikit::Label> nameLab;
  std::shared_ptr<uikit::Label> yieldValueLab;
  std::shared_ptr<uikit::Label> leftDaysLab;
  std::shared_ptr<uikit::Label> transMoneyLab;
  std::shared_ptr<uikit::Label> originalMoneyLab;
  std::shared_ptr<uikit::Label> proceedsLab;
  std::shared_ptr<uikit::LayoutConstraint> lineLeadingCons;
  std::shared_ptr<uikit::LayoutConstraint> yieldLeadingCons;
};

}  // namespace qf::holdings
