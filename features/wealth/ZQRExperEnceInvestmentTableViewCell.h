#pragma once

#include <memory>
#include <string>

#include "features/wealth/models/ZQRExperienceOrderModel.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The experience order's product card: the name, the expected earnings and
// the day they arrive, each value highlighted at the end of its text.
class ZQRExperEnceInvestmentTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRExperEnceInvestmentTableViewCell";
  // Made through make(): its subviews need the cell shared first.
  ZQRExperEnceInvestmentTableViewCell();
  static std::shared_ptr<ZQRExperEnceInvestmentTableViewCell> make();
  std::string className() const override { return "ZQRExperEnceInvestmentTableViewCell"; }

  void setExperienceItemName(std::string name) { experienceItemName_ = std::move(name); }
  const std::string& experienceItemName() const { return experienceItemName_; }
  // Data: a std::shared_ptr<ZQRExperienceOrderModel>.
  void updateDisplay() override;
  static double heightForCell() { return 149; }

  std::shared_ptr<uikit::View> boxView;
  std::shared_ptr<uikit::Label> nameLbel;
  std::shared_ptr<uikit::Label> expectedEaringView;
  std::shared_ptr<uikit::Label> timeLable;

 private:
  void build();
  std::string experienceItemName_;
};

}  // namespace qf::wealth
