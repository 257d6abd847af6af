#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace qf::uikit {
class Label;
class View;
}  // namespace qf::uikit

namespace qf::wealth {

class ZQRSingleProductModel;

// The colours and texts the product cards share.
namespace cellstyle {

inline uikit::Color nameGrey() { return uikit::Color::rgb(163, 176, 186); }
inline uikit::Color detailGrey() { return uikit::Color::rgb(148, 166, 179); }
inline uikit::Color rateRed() { return uikit::Color::rgb(254, 78, 78); }
inline uikit::Color flagOrange() { return uikit::Color::rgb(245, 147, 77); }
inline uikit::Color progressBlue() { return uikit::Color::rgb(37, 145, 255); }
inline uikit::Color trackGrey() { return uikit::Color::rgb(210, 210, 210); }
inline uikit::Color darkText() { return uikit::Color::rgb(51, 51, 51); }
inline uikit::Color soldOutGrey() { return uikit::Color::rgb(203, 203, 203); }
inline uikit::Color tagGold() { return uikit::Color::rgb(198, 165, 99); }
// Off-sale cards keep their colours, faded.
uikit::Color faded(const uikit::Color& color, bool active);

// The product a list page handed the cell, or none.
std::shared_ptr<ZQRSingleProductModel> productOf(const std::any& dataInfo);

// The screens of 568 pt and less get tighter cards.
bool smallScreen();

// An amount in fen as yuan with grouping, a final ".00" cut; "" when absent.
std::string trimmedYuan(const std::optional<int64_t>& fen);
// A whole number's decimal text; "" when absent.
std::string numberText(const std::optional<int64_t>& value);
// "风险%@  %@元起投".
std::string riskLine(const ZQRSingleProductModel& product);
// The rate with "%" drawn by the cards' rate style (a 16 pt "%").
void showRate(uikit::Label& label, const std::string& rate, const uikit::Color& color);
// Appends "起" in the 14 pt system font of that colour.
void appendFrom(uikit::Label& label, const uikit::Color& color);

// The sale-state label's place along the bar: where the progress head is,
// less the text's width at a height of 15, never left of the bar's start.
double stateLabelConstant(double sold, double barWidth, const uikit::Label& label);
// The state label slides from the bar's start to its place.
void slideIn(uikit::View& label, double constant);

}  // namespace cellstyle
}  // namespace qf::wealth
