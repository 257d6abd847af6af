#pragma once

#include <any>
#include <memory>
#include <string>

#include "features/wealth/models/ZQRProjectInvestmentModel.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// A row of two texts: a caption on the left, its value on the right.
class ZQRFixedFinacialTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRFixedFinacialTableViewCell";
  // Made through make(): its subviews need the cell shared first.
  ZQRFixedFinacialTableViewCell();
  static std::shared_ptr<ZQRFixedFinacialTableViewCell> make();
  std::string className() const override { return "ZQRFixedFinacialTableViewCell"; }
  void initLeftStr(const std::string& left, const std::string& right, uikit::IndexPath indexPath);

  std::shared_ptr<uikit::Label> leftLabel;
  std::shared_ptr<uikit::Label> rightLable;

 private:
  void build();
};

// A product's description as one wrapped text.
class ZQRProductIntroduction : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRProductIntroduction";
  // Made through make(): its subviews need the cell shared first.
  ZQRProductIntroduction();
  static std::shared_ptr<ZQRProductIntroduction> make();
  std::string className() const override { return "ZQRProductIntroduction"; }
  void setDescription(const std::string& text);
  // max(h + 17, 44) for the text (a std::string) at 12 pt, the screen width less 32.
  static double heightForCellWithData(const std::any& data, int64_t type);

  std::shared_ptr<uikit::Label> describeLabel;

 private:
  void build();
};

// One investment: who, when, how much.
class ZQRIntroductionTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRIntroductionTableViewCell";
  // Made through make(): its subviews need the cell shared first.
  ZQRIntroductionTableViewCell();
  static std::shared_ptr<ZQRIntroductionTableViewCell> make();
  std::string className() const override { return "ZQRIntroductionTableViewCell"; }
  // Data: a ZQRProjectInvestmentModel.
  void updateDisplay() override;
  // The one row shown instead of investment records while there are none:
  // "暂无数据" centred, in a label tagged kNoneLabelTag.
  static constexpr int64_t kNoneLabelTag = 1001;
  static std::shared_ptr<uikit::TableViewCell> noRecordsCell(double width);

  std::shared_ptr<uikit::Label> nameUserLabel;
  std::shared_ptr<uikit::Label> timeLable;
  std::shared_ptr<uikit::Label> moneyLabel;

 private:
  void build();
};

}  // namespace qf::wealth
