#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::buy {

// One step after a purchase: done, pending or later, with connector lines
// above and below its icon. Made from its layout.
class ZQRSuccessPayResultTbleViewCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRSuccessPayResultTbleViewCell";

  ZQRSuccessPayResultTbleViewCell();
  std::string className() const override { return "ZQRSuccessPayResultTbleViewCell"; }
  static void registerLayout();
  static std::shared_ptr<ZQRSuccessPayResultTbleViewCell> loadFromLayout();

  // `step`: the number of steps done; the row at that index is pending.
  void tableViewCellTitle(const std::string& title, const std::string& subtitle, int64_t step, int64_t allCount,
                          const uikit::IndexPath& indexPath);

  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::Label> subtitleLabel;
  std::shared_ptr<uikit::ImageView> statusIcon;
  std::shared_ptr<uikit::View> lineAbove;
  std::shared_ptr<uikit::View> lineBelow;
  // The icon asked for, by name (placeholders may have no pixels).
  std::string statusIconName;

  // Colours one step row (`row` of `allCount`, `step` of them done): the
  // lines above and below its mark and its title. Gives the mark's image
  // name. The transfer application's steps look the same.
  static std::string paintStep(int64_t row, int64_t step, int64_t allCount, uikit::Label& title, uikit::View& above,
                               uikit::View& below);
  // A step row's height: the subtitle wrapped in 12-point text to the screen
  // width less 148, plus 61, at most 71.
  static double stepHeight(const std::string& subtitle);
};

}  // namespace qf::buy
