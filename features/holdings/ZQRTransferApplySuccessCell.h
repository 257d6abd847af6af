#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::holdings {

// One step of a transfer application: its mark, the lines that join it to
// the steps above and below, title and subtitle. Made from its layout.
class ZQRTransferApplySuccessCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRTransferApplySuccessCell";
  static constexpr const char* kReuseIdentifier = "ZQRTransferApplySuccessCelll";

  ZQRTransferApplySuccessCell();
  std::string className() const override { return "ZQRTransferApplySuccessCell"; }

  static void registerLayout();
  static std::shared_ptr<ZQRTransferApplySuccessCell> loadFromLayout();

  // Row `indexPath.row` of `allCount`; the rows before `step` are done.
  void tableViewCellTitle(const std::string& title, const std::string& subtitle, int64_t step, int64_t allCount,
                          const uikit::IndexPath& indexPath);
  // The row height for a step's subtitle: the wrapped text plus 61, at most
  // 71, and 20 more when the subtitle breaks its line itself.
  static double heightForCellWithData(const std::string& subtitle, int64_t type);

  std::shared_ptr<uikit::View> upperLineView;
  std::shared_ptr<uikit::View> bottomLineView;
  std::shared_ptr<uikit::ImageView> payResultImgView;
  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::Label> subtitleLabel;
  std::string markName;
};

}  // namespace qf::holdings
