/*
 * Builds and fills one row of the transfer steps list. The layout is made in code: its builder is
 * registered once under kLayoutName, loadFromLayout registers before it loads, and
 * tableViewCellTitle fills the row afterwards. The look of a step and its base height come from
 * the pay-result cell of the buy feature, so a change there shows here too.
 */
#include "features/holdings/ZQRTransferApplySuccessCell.h"

#include <mutex>

#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {

// The mark at the left with its two lines, the title and the subtitle
// beside it.
uikit::LayoutLoad buildApplyStepCell(const std::shared_ptr<uikit::Responder>&) {
  auto cell = std::make_shared<ZQRTransferApplySuccessCell>();
  const double width = uikit::Screen::width();
  // The joining lines meet the mark: the upper one ends at y 12, where the mark begins, and the
  // lower one starts at 28, which is 12 + 16. The lower one ends at 91, the tallest row
  // heightForCellWithData gives.
  cell->upperLineView = std::make_shared<uikit::View>(Rect{31, 0, 1, 12});
  cell->payResultImgView = std::make_shared<uikit::ImageView>(Rect{24, 12, 16, 16});
  cell->bottomLineView = std::make_shared<uikit::View>(Rect{31, 28, 1, 63});
  cell->titleLabel = std::make_shared<uikit::Label>(Rect{60, 10, width - 76, 20});
  cell->titleLabel->font = uikit::Font::system(15);
  cell->subtitleLabel = std::make_shared<uikit::Label>(Rect{60, 34, width - 148, 40});
  cell->subtitleLabel->font = uikit::Font::system(12);
  cell->subtitleLabel->textColor = Color::rgb(153, 153, 153);
  cell->subtitleLabel->numberOfLines = 0;
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{
           cell->upperLineView, cell->payResultImgView, cell->bottomLineView, cell->titleLabel, cell->subtitleLabel}) {
    cell->contentView()->addSubview(v);
  }
  // Called by hand since the cell is built in code, after its views are set and added.
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  load.connect("upperLineView", cell->upperLineView);
  load.connect("bottomLineView", cell->bottomLineView);
  load.connect("payResultImgView", cell->payResultImgView);
  load.connect("titleLabel", cell->titleLabel);
  load.connect("subtitleLabel", cell->subtitleLabel);
  return load;
}

}  // namespace

ZQRTransferApplySuccessCell::ZQRTransferApplySuccessCell()
    : ZRQBaseTableViewCell(Style::Default, kReuseIdentifier) {}

void ZQRTransferApplySuccessCell::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildApplyStepCell); });
}

std::shared_ptr<ZQRTransferApplySuccessCell> ZQRTransferApplySuccessCell::loadFromLayout() {
  // Registering first lets callers load a cell without any setup of their own.
  registerLayout();
  return std::dynamic_pointer_cast<ZQRTransferApplySuccessCell>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRTransferApplySuccessCell::tableViewCellTitle(const std::string& title, const std::string& subtitle,
                                                     int64_t step, int64_t allCount,
                                                     const uikit::IndexPath& indexPath) {
  titleLabel->setText(title);
  subtitleLabel->setText(subtitle);
  // The mark's image name depends on the row's place among the steps; it is kept in markName.
  markName = buy::ZQRSuccessPayResultTbleViewCell::paintStep(indexPath.row, step, allCount, *titleLabel,
                                                             *upperLineView, *bottomLineView);
  payResultImgView->setImage(uikit::Image::named(markName));
}

double ZQRTransferApplySuccessCell::heightForCellWithData(const std::string& subtitle, int64_t) {
  // Added outside stepHeight's cap, so a subtitle already at 71 that holds a line break gives 91.
  const double extra = subtitle.find('\n') != std::string::npos ? 20 : 0;
  return buy::ZQRSuccessPayResultTbleViewCell::stepHeight(subtitle) + extra;
}

}  // namespace qf::holdings
