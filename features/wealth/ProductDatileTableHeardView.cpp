/*
 * Builds the fixed-term product header in code, serves it as a registered layout and fills it from
 * a product model. A refresh turns the stock figures into one sold share, which then drives the
 * bar, the state text and the place of that text along the bar. The views are created only by the
 * layout builder, so a header has to come from loadFromLayout before it is refreshed; the refresh
 * uses its labels and slider unchecked.
 */
#include "features/wealth/ProductDatileTableHeardView.h"

#include <algorithm>
#include <utility>

#include "features/wealth/PageLabels.h"
#include "network/NSNumberAmount.h"
#include "network/NSStringCommon.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

const Color kHeaderBlue = Color::rgb(17, 123, 206);
const Color kHeaderCaption = Color::white(0.7);

// Lays the header out by fixed offsets from the screen width. At a width of 375 the three figures
// of the second row span 16 to 125, 125 to 250 and 250 to 359. The gradient view is added before
// the background view and so lies beneath it.
uikit::LayoutLoad buildHeader(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto header = std::make_shared<ProductDatileTableHeardView>(Rect{0, 0, w, ProductDatileTableHeardView::kHeight});
  header->gradientBackGroudView = std::make_shared<uikit::View>(Rect{0, 0, w, ProductDatileTableHeardView::kHeight});
  header->addSubview(header->gradientBackGroudView);
  header->backGroundView = std::make_shared<uikit::View>(Rect{0, 0, w, ProductDatileTableHeardView::kHeight});
  header->backGroundView->backgroundColor = kHeaderBlue;
  header->backGroundView->setClipsToBounds(true);
  header->addSubview(header->backGroundView);
  const auto centre = uikit::TextAlignment::Center;
  header->yearRateLable = pageLabel({16, 80, w - 32, 50}, 40, Color::white(), centre);
  header->limitDateFinancial = pageLabel({16, 152, w / 3 - 16, 20}, 14, Color::white(), centre);
  header->beginningAmountLable = pageLabel({w / 3, 152, w / 3, 20}, 14, Color::white(), centre);
  header->raskLabel = pageLabel({2 * w / 3, 152, w / 3 - 16, 20}, 14, Color::white(), centre);
  header->sliderView = std::make_shared<ZQRSliderdView>(Rect{0, 205, w, 10});
  header->showStatueLable = pageLabel({0, 220, 80, 20}, 12, Color::white());
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{
           header->yearRateLable, header->limitDateFinancial, header->beginningAmountLable, header->raskLabel,
           header->sliderView, header->showStatueLable})
    header->addSubview(v);
  // Each figure says what it is, as the product lists' captions do.
  for (const auto& [value, caption] : {std::pair{header->yearRateLable, "预期年化"},
                                       std::pair{header->limitDateFinancial, "理财期限(天)"},
                                       std::pair{header->beginningAmountLable, "起投金额(元)"},
                                       std::pair{header->raskLabel, "风险等级"}}) {
    // Captions sit 2 pt below their figure: the rate ends at 130, so its caption fills 132 to 148,
    // clear of the row at 152; that row's captions fill 174 to 190, above the bar at 205.
    const Rect under = value->frame();
    header->addSubview(
        pageLabel({under.x(), under.maxY() + 2, under.width(), 16}, 12, kHeaderCaption, centre, caption));
  }
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(header);
  return load;
}

}  // namespace

// Registers the builder on each call before loading, so no separate setup is needed; the result is
// null if the layout's first object is not this class.
std::shared_ptr<ProductDatileTableHeardView> ProductDatileTableHeardView::loadFromLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, buildHeader);
  return std::dynamic_pointer_cast<ProductDatileTableHeardView>(uikit::LayoutResources::load(kLayoutName).first());
}

// With 1000 in total and 250 usable the share is 0.75. An absent buy flag counts as off sale and
// gives 1, while an absent usable stock counts as 0 and also gives 1.
float ProductDatileTableHeardView::saleProgress(const ZQRProjectDetailModel& product) {
  if (product.buyFlag.value_or(0) != 1) return 1.0f;
  const int64_t total = product.totalAmount.value_or(0);
  if (total < 1) return 0.0f;
  return 1.0f - static_cast<float>(product.usableStock.value_or(0)) / static_cast<float>(total);
}

// An absent flag becomes -1 and reads as sold out whatever the share. Flag 0 passes the first
// check but gets the same text through the share of 1 that saleProgress returns for it. The extra
// 0.0001 keeps a share of 0.3 or 0.8 in the lower band when single precision rounds it slightly
// up.
std::string ProductDatileTableHeardView::saleStateText(const ZQRProjectDetailModel& product, float progress) {
  const int64_t flag = product.buyFlag.value_or(-1);
  if (flag != 0 && flag != 1) return "抢光了";
  if (progress < 0.3001f) return "火热开抢";
  if (progress < 0.8001f) return "热卖中";
  if (progress < 1.0f) return "最后抢购";
  return "抢光了";
}

// A null product leaves the header showing what it had. The state text must be set before its
// width is measured, and the share must be known before either.
void ProductDatileTableHeardView::refreshTableViewHeardWithSouce(const std::shared_ptr<ZQRProjectDetailModel>& product) {
  if (!product) return;
  product_ = product;
  const double w = uikit::Screen::width();
  uikit::topYieldAttributedString(*yearRateLable, network::scoreFormat(product->userAnnualRate),
                                    yearRateLable->textColor);
  limitDateFinancial->setText(product->period ? std::to_string(*product->period) : "");
  raskLabel->setText(product->riskRankDescribe().value_or(""));
  beginningAmountLable->setText(
      network::getAmoutYuan(product->minPurchaseAmount ? nlohmann::json(*product->minPurchaseAmount) : nlohmann::json()));
  backGroundView->backgroundColor = kHeaderBlue;
  sliderView->setTineColor(kHeaderBlue);
  const float progress = saleProgress(*product);
  sliderView->showProgressPercen(progress, Color::white(0.3), Color::white());
  showStatueLable->setText(saleStateText(*product, progress));
  const double labelWidth = uikit::stringWidthWithFont(showStatueLable->text(), showStatueLable->font, 20);
  // Puts the text's right edge at the progress head, kept on screen: at width 375 with a 50 pt
  // text, 0.6 gives 225 - 50 = 175, 0.1 would give -12.5 and becomes 0, and 1 gives 325. The inner
  // max keeps the upper bound from falling below the lower one, which std::clamp requires.
  constraintLabel = std::clamp(static_cast<double>(progress) * w - labelWidth, 0.0, std::max(w - labelWidth, 0.0));
  auto frame = showStatueLable->frame();
  showStatueLable->setFrame({constraintLabel, frame.origin.y, labelWidth, frame.size.height});
  ZQRSliderdView::addAnimationOneOnLayer(*showStatueLable->layer(), 1.5, -constraintLabel);
}

// The layer is created once and reused, so repeated calls don't stack gradients; its frame is read
// again each time to follow the view's current bounds.
void ProductDatileTableHeardView::detailBackGoundBeganColor(const Color& began, const Color& end) {
  if (!gradientBackGroudView) return;
  if (!gradient_) {
    gradient_ = std::make_shared<uikit::GradientLayer>();
    gradientBackGroudView->layer()->insertSublayer(gradient_, 0);
  }
  gradient_->frame = gradientBackGroudView->bounds();
  gradient_->colors = {began, end};
  gradient_->startPoint = {0.5, 0};
  gradient_->endPoint = {0.5, 1};
}

}  // namespace qf::wealth
