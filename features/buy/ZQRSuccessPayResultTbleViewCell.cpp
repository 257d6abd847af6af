#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace qf::buy {

namespace {
const uikit::Color kBlue{37 / 255.0, 145 / 255.0, 1, 1};
const uikit::Color kGrey{153 / 255.0, 153 / 255.0, 153 / 255.0, 1};
const uikit::Color kDarkGrey{102 / 255.0, 102 / 255.0, 102 / 255.0, 1};
}  // namespace

ZQRSuccessPayResultTbleViewCell::ZQRSuccessPayResultTbleViewCell()
    : ZRQBaseTableViewCell(Style::Default, "ZQRSuccessPayResultTbleViewCell") {}

void ZQRSuccessPayResultTbleViewCell::buildOnce() {
  if (titleLabel) return;
  titleLabel = std::make_shared<uikit::Label>(uikit::Rect{60, 10, 260, 20});
  subtitleLabel = std::make_shared<uikit::Label>(uikit::Rect{60, 34, 227, 20});
  subtitleLabel->font = uikit::Font::system(12);
  subtitleLabel->numberOfLines = 0;
  statusIcon = std::make_shared<uikit::ImageView>(uikit::Rect{24, 12, 16, 16});
  lineAbove = std::make_shared<uikit::View>(uikit::Rect{31, 0, 1, 12});
  lineBelow = std::make_shared<uikit::View>(uikit::Rect{31, 28, 1, 43});
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{titleLabel, subtitleLabel, statusIcon,
                                                                          lineAbove, lineBelow}) {
    contentView()->addSubview(v);
  }
}

void ZQRSuccessPayResultTbleViewCell::tableViewCellTitle(const std::string& title, const std::string& subtitle,
                                                         int64_t step, int64_t allCount,
                                                         const uikit::IndexPath& indexPath) {
  buildOnce();
  titleLabel->setText(title);
  subtitleLabel->setText(subtitle);
  statusIconName = paintStep(indexPath.row, step, allCount, *titleLabel, *lineAbove, *lineBelow);
  statusIcon->setImage(uikit::Image::named(statusIconName));
}

std::string ZQRSuccessPayResultTbleViewCell::paintStep(int64_t row, int64_t step, int64_t allCount,
                                                       uikit::Label& title, uikit::View& above, uikit::View& below) {
  above.hidden = row == 0;
  below.hidden = row == allCount - 1;
  if (row < step) {
    above.backgroundColor = kBlue;
    below.backgroundColor = kBlue;
    title.textColor = kBlue;
    return "pay_result_success";
  }
  above.backgroundColor = row == step ? kBlue : kGrey;
  below.backgroundColor = kGrey;
  title.textColor = kDarkGrey;
  return "pay_result_waitfor";
}

double ZQRSuccessPayResultTbleViewCell::stepHeight(const std::string& subtitle) {
  uikit::Label measure;
  measure.font = uikit::Font::system(12);
  measure.numberOfLines = 0;
  measure.setText(subtitle);
  const double width = uikit::Screen::bounds().size.width - 148;
  return std::min(measure.sizeThatFits({width, 1e6}).height + 61, 71.0);
}

}  // namespace qf::buy
