/*
 * Builds a blue header whose four title labels are created by the first titleArray() call, which
 * initWithFrame() makes itself. The column width comes from the bounds at that moment and is not
 * recomputed later.
 */
#include "features/holdings/ZQRsectionHeaderView.h"

#include <cmath>

namespace qf::holdings {

std::shared_ptr<ZQRsectionHeaderView> ZQRsectionHeaderView::initWithFrame(const uikit::Rect& frame,
                                                                           const std::vector<std::string>& titles) {
  auto header = std::shared_ptr<ZQRsectionHeaderView>(new ZQRsectionHeaderView(frame));
  header->backgroundColor = uikit::Color::rgb(95, 174, 251);
  const auto& labels = header->titleArray();
  // Titles beyond the fourth are ignored; with fewer, the remaining labels get no text.
  for (size_t i = 0; i < labels.size() && i < titles.size(); ++i) labels[i]->setText(titles[i]);
  return header;
}

const std::vector<std::shared_ptr<uikit::Label>>& ZQRsectionHeaderView::titleArray() {
  if (!titleArray_.empty()) return titleArray_;
  // Rounding down keeps the columns on whole points: a width of 375 gives 93 each, leaving 3
  // points free at the right.
  const double width = std::floor(bounds().width() / 4);
  for (int i = 0; i < 4; ++i) {
    auto label = std::make_shared<uikit::Label>(uikit::Rect{width * i, 0, width, kHeight});
    label->textColor = uikit::Color::white();
    label->font = uikit::Font::system(12);
    label->textAlignment = uikit::TextAlignment::Center;
    label->tag = kFirstTag + i;
    addSubview(label);
    titleArray_.push_back(label);
  }
  return titleArray_;
}

}  // namespace qf::holdings
