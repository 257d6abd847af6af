/*
 * Holds the formatting and placement rules the product cards share, so that their colours,
 * amounts, rates and sale labels agree. The functions keep no state: they return a value or change
 * the label or view passed in.
 */
#include "features/wealth/WealthCellStyle.h"

#include <algorithm>

#include "features/wealth/models/ZQRSingleProductModel.h"
#include "network/NSStringCommon.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/ZQRSliderdProgressView.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UIColorMyColor.h"
#include "ui/categories/UILabelProperties.h"

namespace qf::wealth::cellstyle {

uikit::Color faded(const uikit::Color& color, bool active) {
  return active ? color : uikit::getColorOpacity(color, 0.25);
}

std::shared_ptr<ZQRSingleProductModel> productOf(const std::any& dataInfo) {
  // The pointer form of any_cast gives null on a mismatch instead of throwing. The type must match
  // exactly, so a shared pointer to a derived or const model yields no product.
  auto* held = std::any_cast<std::shared_ptr<ZQRSingleProductModel>>(&dataInfo);
  return held ? *held : nullptr;
}

bool smallScreen() { return uikit::Screen::height() <= 568; }

std::string trimmedYuan(const std::optional<int64_t>& fen) {
  return fen ? network::moneyFormatTrimWithComma(std::to_string(*fen)) : std::string();
}

std::string numberText(const std::optional<int64_t>& value) { return value ? std::to_string(*value) : std::string(); }

std::string riskLine(const ZQRSingleProductModel& product) {
  return "风险" + product.getRiskDesc() + "  " + trimmedYuan(product.minPurchaseAmount) + "元起投";
}

void showRate(uikit::Label& label, const std::string& rate, const uikit::Color& color) {
  uikit::wearthPercentAttributedString(label, network::scoreFormat(rate), color);
}

void appendFrom(uikit::Label& label, const uikit::Color& color) {
  // Starts from the text already styled, falling back to the plain text, so the rate must be set
  // first.
  uikit::AttributedString text = label.attributedText().value_or(uikit::AttributedString(label.text()));
  uikit::TextAttributes from;
  from.font = uikit::Font::system(14);
  from.color = color;
  text.append("起", from);
  label.setAttributedText(text);
}

double stateLabelConstant(double sold, double barWidth, const uikit::Label& label) {
  // With a 200 pt bar and a 30 pt text, 0.5 gives 70, while 0.1 would give -10 and becomes 0.
  return std::max(sold * barWidth - uikit::stringWidthWithFont(label.text(), label.font, 15), 0.0);
}

void slideIn(uikit::View& label, double constant) {
  ui::ZQRSliderdProgressView::addAnimationOneOnLayer(*label.layer(), ui::ZQRSliderdProgressView::kAnimationSeconds,
                                                     -constant);
}

}  // namespace qf::wealth::cellstyle
