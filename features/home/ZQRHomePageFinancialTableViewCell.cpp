/*
 * Builds and fills a product row. loadFromLayout registers the builder once and loads a new cell,
 * whose views come from buildViews and are then adjusted by awakeFromNib for small screens.
 * Filling a row sets the texts by product type, then the colours by buy flag, and last the smaller
 * font of the yield's unit. That order matters, because the last step copies the label's current
 * text, font and colour.
 */
#include "features/home/ZQRHomePageFinancialTableViewCell.h"

#include <mutex>

#include "features/wealth/models/ZQRProjectModel.h"
#include "foundation/NSDateCommon.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/Device.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"

namespace qf::home {

using uikit::Color;
using uikit::Font;
using uikit::LayoutAttribute;
using uikit::Rect;

namespace {

const Color kYieldRed = Color::rgb(254, 78, 78);
const Color kNameGrey = Color::rgb(51, 51, 51);
const Color kCaptionGrey = Color::rgb(148, 166, 179);
constexpr double kYieldFontSize = 36;
// Taken off the yield's own font size, so the unit follows the screen variant: 36 gives 18, and
// the small-screen 30 gives 12.
constexpr double kUnitShrink = 18;

uikit::LayoutLoad buildFinancialRow(const std::shared_ptr<uikit::Responder>&) {
  auto cell = std::make_shared<ZQRHomePageFinancialTableViewCell>(uikit::TableViewCell::Style::Default,
                                                                  ZQRHomePageFinancialTableViewCell::kLayoutName);
  cell->buildViews();
  // Must follow buildViews, since it changes constraints and a font that buildViews creates.
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects = {cell};
  return load;
}

// The minimum in yuan without a trailing ".00"; nothing for none.
std::string minimumText(const std::optional<int64_t>& fen) {
  return fen ? network::moneyFormatTrimWithComma(std::to_string(*fen)) : std::string();
}

// An empty rate stays empty instead of going through the formatter.
std::string percentForm(const std::string& rate) { return rate.empty() ? std::string() : network::scoreFormat(rate); }

}  // namespace

std::shared_ptr<ZQRHomePageFinancialTableViewCell> ZQRHomePageFinancialTableViewCell::loadFromLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildFinancialRow); });
  auto load = uikit::LayoutResources::load(kLayoutName);
  // The result is null if the layout's first object is not of this cell type.
  return std::dynamic_pointer_cast<ZQRHomePageFinancialTableViewCell>(load.first());
}

void ZQRHomePageFinancialTableViewCell::buildViews() {
  const double w = uikit::Screen::width();
  setFrame({0, 0, w, kRowHeight});
  const auto& content = contentView();
  content->setFrame({0, 0, w, kRowHeight});
  yieldTitleLabel = std::make_shared<uikit::Label>(Rect{15, 12, 110, 14});
  yieldTitleLabel->font = Font::system(12);
  yieldTitleLabel->textColor = kCaptionGrey;
  yieldTitleLabel->setText("预期年化");
  yieldLabel = std::make_shared<uikit::Label>(Rect{15, 32, 110, 44});
  yieldLabel->font = Font::system(kYieldFontSize);
  yieldLabel->textColor = kYieldRed;
  middleLineView = std::make_shared<uikit::View>(Rect{125, 20, 0.5, 60});
  middleLineView->backgroundColor = Color::rgb(226, 226, 226);
  productNameLabel = std::make_shared<uikit::Label>(Rect{140, 28, 150, 18});
  productNameLabel->font = Font::system(15);
  productNameLabel->textColor = kNameGrey;
  basicInfoLabel = std::make_shared<uikit::Label>(Rect{140, 54, 150, 16});
  basicInfoLabel->font = Font::system(12);
  basicInfoLabel->textColor = kCaptionGrey;
  activityLabel = std::make_shared<uikit::Label>(Rect{140, 6, 150, 16});
  activityLabel->font = Font::system(10);
  activityLabel->textColor = Color::white();
  activityLabel->backgroundColor = kYieldRed;
  activityLabel->hidden = true;
  soldOutImageView = std::make_shared<uikit::ImageView>(Rect{w - 85, 15, 70, 70},
                                                        uikit::Image::named("financing_sold_out"));
  soldOutImageView->hidden = true;
  buyBtn = std::make_shared<uikit::Button>(Rect{w - 85, 35, 70, 30});
  // With interaction off, a touch on the button is not taken by it and can reach the row, as is
  // usual in UIKit.
  buyBtn->userInteractionEnabled = false;
  sepLineView = std::make_shared<uikit::View>(Rect{15, kRowHeight - 0.5, w - 15, 0.5});
  sepLineView->backgroundColor = Color::rgb(226, 226, 226);
  for (const std::shared_ptr<uikit::View>& sub : std::initializer_list<std::shared_ptr<uikit::View>>{
           yieldTitleLabel, yieldLabel, middleLineView, productNameLabel, basicInfoLabel, activityLabel, buyBtn,
           soldOutImageView, sepLineView}) {
    content->addSubview(sub);
  }
  // The constraints repeat the positions given as frames above, so change both together. For
  // example, the yield caption ends at 12 + 14 = 26, and 6 more gives the yield label's top of 32.
  middleLineViewConstraint = middleLineView->pin(LayoutAttribute::Leading, content, LayoutAttribute::Leading, 125);
  middleLineViewConstraint->identifier = "middleLineViewConstraint";
  yieldLabelLeadingConstraint = yieldLabel->pin(LayoutAttribute::Leading, content, LayoutAttribute::Leading, 15);
  yieldLabelLeadingConstraint->identifier = "yieldLabelLeadingConstraint";
  yieldLabelConstraint = yieldLabel->pin(LayoutAttribute::Top, yieldTitleLabel, LayoutAttribute::Bottom, 6);
  yieldLabelConstraint->identifier = "yieldLabelConstraint";
  // Pinned to the divider and not to the content's edge, so the product name moves along when
  // awakeFromNib shifts the divider.
  productNameLabelConstraint =
      productNameLabel->pin(LayoutAttribute::Leading, middleLineView, LayoutAttribute::Trailing, 15);
  productNameLabelConstraint->identifier = "productNameLabelConstraint";
}

void ZQRHomePageFinancialTableViewCell::awakeFromNib() {
  // The limit is inclusive: a screen exactly 568 high gets the narrow layout.
  if (platform::Device::current().screen.height > 568) return;
  // Moves the divider from 125 to 110, and the product name follows to 110 + 0.5 + 15 = 125.5.
  middleLineViewConstraint->setConstant(110);
  yieldLabelLeadingConstraint->setConstant(3);
  yieldLabelConstraint->setConstant(1);
  yieldLabel->font = Font::system(30);
}

void ZQRHomePageFinancialTableViewCell::loadHomePageFinancialTableViewCell(
    const std::shared_ptr<wealth::ZQRProjectModel>& product) {
  if (!product) return;
  const int64_t type = product->projectType;
  // A missing flag counts as 0, which leaves the row in its buyable look.
  const int64_t flag = product->buyFlag.value_or(0);
  const std::string riskLine =
      "风险" + product->getRiskDesc() + " " + minimumText(product->minPurchaseAmount) + "元起投";
  if (type == 1) {
    yieldTitleLabel->setText("预期年化");
    yieldLabel->setText(percentForm(product->userAnnualRate));
    productNameLabel->setText("理财期限 " + (product->period ? std::to_string(*product->period) : std::string()) + "天");
    basicInfoLabel->setText(riskLine);
  } else if (type == 4) {
    yieldTitleLabel->setText("昨日年化");
    // The suffix is added even when the rate is empty, so this text always has at least one
    // character.
    yieldLabel->setText(percentForm(product->minLast7AnnualRate) + "起");
    productNameLabel->setText(product->productDesc.empty() ? "灵活存取" : product->productDesc);
    // Flag 2 shows when the sale starts in place of the risk and minimum; without a start time
    // only the suffix remains.
    if (flag == 2) {
      const std::string start =
          product->startTime ? foundation::stringWithDateFormat(*product->startTime, "yyyy-MM-dd HH:mm:ss") : "";
      basicInfoLabel->setText(start + "开售");
    } else {
      basicInfoLabel->setText(riskLine);
    }
  } else {
    yieldLabel->setText("");
    productNameLabel->setText("");
    basicInfoLabel->setText("");
  }
  // Both branches set the hidden state, because a reused row may still show or hide the badge for
  // its previous product.
  if (product->activityName.empty()) {
    activityLabel->hidden = true;
  } else {
    // The spaces widen the coloured background on both sides of the name.
    activityLabel->setText("    " + product->activityName + "    ");
    activityLabel->hidden = false;
  }
  // Has to run before the next call, which copies the yield label's colour into the attributed
  // text. The other way round, a dimmed row would keep the earlier colour in its yield.
  updateUIWithBuyFlagResult(flag, type);
  changeYieldInfoTextAttributesWithProductType(type);
}

void ZQRHomePageFinancialTableViewCell::applyBuyColors(double alpha) {
  yieldLabel->textColor = kYieldRed.withAlpha(alpha);
  productNameLabel->textColor = kNameGrey.withAlpha(alpha);
  yieldTitleLabel->textColor = kCaptionGrey.withAlpha(alpha);
  // Reuses the caption colour set just above, so the caption line has to come first.
  basicInfoLabel->textColor = yieldTitleLabel->textColor;
}

void ZQRHomePageFinancialTableViewCell::updateUIWithBuyFlagResult(int64_t buyFlag, int64_t productType) {
  // A reused row starts from the buyable look, so a combination that sets
  // nothing never shows the previous product's state.
  applyBuyColors(1);
  soldOutImageView->hidden = true;
  // Flag 2 dims the row for every type but adds the sold-out mark for type 1 alone; a type 4 row
  // shows its start of sale instead. Flag 3 dims and marks only type 4, and leaves type 1 in the
  // buyable look.
  if (buyFlag == 2) {
    applyBuyColors(0.25);
    if (productType == 1) soldOutImageView->hidden = false;
  } else if (buyFlag == 3 && productType == 4) {
    applyBuyColors(0.25);
    soldOutImageView->hidden = false;
  }
}

void ZQRHomePageFinancialTableViewCell::changeYieldInfoTextAttributesWithProductType(int64_t productType) {
  const std::string text = yieldLabel->text();
  // Ranges are counted in UTF-16 units, not bytes: "起" is three bytes in UTF-8 but one unit here.
  const size_t length = uikit::utf16::length(text);
  uikit::TextRange unit;
  if (productType == 1) {
    if (length == 0) return;
    // The last character is the unit: in "3.50%", five units long, the range is {4, 1}. An empty
    // text has returned above, so the subtraction cannot wrap around.
    unit = {length - 1, 1};
  } else if (productType == 4) {
    // The last two characters shrink: "3.50%起" has six units, so the range is {4, 2}. A shorter
    // text shrinks as a whole, such as a lone "起" with {0, 1}.
    unit = length >= 3 ? uikit::TextRange{length - 2, 2} : uikit::TextRange{0, length};
  } else {
    return;
  }
  // The attributed text carries its own font and colour, so the label's present ones are copied to
  // the whole text before the unit's font is laid over them.
  uikit::TextAttributes whole;
  whole.font = yieldLabel->font;
  whole.color = yieldLabel->textColor;
  uikit::AttributedString styled(text, whole);
  styled.addFont(unit, Font::system(yieldLabel->font.size - kUnitShrink));
  yieldLabel->setAttributedText(styled);
}

}  // namespace qf::home
