#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"

#include "platform/ui/Image.h"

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
  const int64_t row = indexPath.row;
  lineAbove->hidden = row == 0;
  lineBelow->hidden = row == allCount - 1;
  if (row < step) {
    statusIconName = "pay_result_success";
    lineAbove->backgroundColor = kBlue;
    lineBelow->backgroundColor = kBlue;
    titleLabel->textColor = kBlue;
  } else if (row == step) {
    statusIconName = "pay_result_waitfor";
    lineAbove->backgroundColor = kBlue;
    lineBelow->backgroundColor = kGrey;
    titleLabel->textColor = kDarkGrey;
  } else {
    statusIconName = "pay_result_waitfor";
    lineAbove->backgroundColor = kGrey;
    lineBelow->backgroundColor = kGrey;
    titleLabel->textColor = kDarkGrey;
  }
  statusIcon->setImage(uikit::Image::named(statusIconName));
}

}  // namespace qf::buy
