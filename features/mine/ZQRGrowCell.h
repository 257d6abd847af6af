#pragma once

#include <memory>
#include <optional>
#include <string>

#include "features/mine/GrowVo.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::mine {

// A growth record's row: what earned it and when on the left, "+ value" on
// the right, a bottom line that only the last row runs from the left edge.
class ZQRGrowCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "str";
  static constexpr double kLineInset = 23;

  // The row with its labels and line in place.
  static std::shared_ptr<ZQRGrowCell> initWithStyle(Style style, const std::string& reuseIdentifier);
  using uikit::TableViewCell::TableViewCell;
  std::string className() const override { return "ZQRGrowCell"; }

  const std::optional<GrowVo>& cellModel() const { return cellModel_; }
  void setCellModel(const GrowVo& record);
  void handleLine(bool last);

  std::shared_ptr<uikit::Label> titLab;
  std::shared_ptr<uikit::Label> dateLab;
  std::shared_ptr<uikit::Label> valueLab;
  std::shared_ptr<uikit::View> line;

 private:
  void build();
  std::shared_ptr<uikit::Label> labelWithFrame(uikit::Rect frame, double fontSize, uikit::Color textColor);
  std::optional<GrowVo> cellModel_;
};

}  // namespace qf::mine
