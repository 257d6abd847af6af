/*
 * Builds the Home tab's footer in code and offers it as a named layout. loadLayout registers the
 * builder and then loads by name; the builder makes the views and connects the footer's three
 * labels as outlets. refreshWithData later replaces their texts. The labels are null until
 * buildViews has run, so it must come before any refresh.
 */
#include "features/home/ZQRHomeDownView.h"

#include <mutex>

#include "platform/ui/Screen.h"

namespace qf::home {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

namespace {

uikit::LayoutLoad buildHomeDownViews(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto footer = std::make_shared<ZQRHomeDownView>(Rect{0, 0, w, ZQRHomeDownView::kHeight});
  footer->buildViews();
  auto unused = std::make_shared<uikit::View>(Rect{0, 0, w, 10});
  auto emptyFooter = std::make_shared<uikit::View>(Rect{0, 0, w, 10});
  emptyFooter->backgroundColor = Color::rgb(244, 245, 247);
  uikit::LayoutLoad load;
  // The order is the one the header gives for loadLayout, so code that picks views by position
  // depends on it.
  load.topLevelObjects = {footer, unused, emptyFooter};
  // The labels must already exist here, which is why buildViews runs earlier in this function.
  load.connect("topTitleLabel", std::shared_ptr<uikit::View>(footer->topTitleLabel));
  load.connect("hintLabel", std::shared_ptr<uikit::View>(footer->hintLabel));
  load.connect("valueLabel", std::shared_ptr<uikit::View>(footer->valueLabel));
  return load;
}

}  // namespace

uikit::LayoutLoad ZQRHomeDownView::loadLayout() {
  static std::once_flag once;
  // Registration has to finish before the load below. call_once also makes threads that arrive at
  // the same time wait for it, and later calls skip it.
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildHomeDownViews); });
  return uikit::LayoutResources::load(kLayoutName);
}

void ZQRHomeDownView::buildViews() {
  const double w = bounds().width();
  backgroundColor = Color::rgb(244, 245, 247);
  // The three labels stack without overlap inside the height of 90: 15 to 33, 40 to 55 and 60 to
  // 75.
  topTitleLabel = std::make_shared<uikit::Label>(Rect{0, 15, w, 18});
  topTitleLabel->font = Font::system(14);
  topTitleLabel->textColor = Color::rgb(102, 102, 102);
  topTitleLabel->textAlignment = uikit::TextAlignment::Center;
  topTitleLabel->setText("安全保障");
  hintLabel = std::make_shared<uikit::Label>(Rect{0, 40, w, 15});
  hintLabel->font = Font::system(12);
  hintLabel->textColor = Color::rgb(153, 153, 153);
  hintLabel->textAlignment = uikit::TextAlignment::Center;
  hintLabel->setText("资金安全 全程保障");
  // This label gets no text of its own, so it stays blank until refreshWithData brings a content
  // text.
  valueLabel = std::make_shared<uikit::Label>(Rect{0, 60, w, 15});
  valueLabel->font = Font::system(12);
  valueLabel->textColor = Color::rgb(153, 153, 153);
  valueLabel->textAlignment = uikit::TextAlignment::Center;
  for (const auto& label : {topTitleLabel, hintLabel, valueLabel}) addSubview(label);
}

void ZQRHomeDownView::refreshWithData(const std::optional<ZQRSaftyInfoModel>& data) {
  if (!data) return;
  if (!data->mainTitle.empty()) topTitleLabel->setText(data->mainTitle);
  if (!data->subTitle.empty()) hintLabel->setText(data->subTitle);
  if (!data->content.empty()) valueLabel->setText(data->content);
}

}  // namespace qf::home
