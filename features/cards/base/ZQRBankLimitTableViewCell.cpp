/*
 * Builds one table row whose labels show a bank and its limits, turning fen text into units of ten
 * thousand yuan by moving the decimal point within the string, so no floating-point rounding
 * occurs. refreshCellWithData() stores the column count, fills the labels and places them;
 * layoutSubviews() places them again from the stored count. Both go through layoutColumns(), which
 * first attaches the views.
 */
#include "features/cards/base/ZQRBankLimitTableViewCell.h"

#include <algorithm>
#include <cctype>

#include "platform/runtime/Bundle.h"

namespace qf::cards {
namespace {

using uikit::Color;
using uikit::Rect;

const Color kTextColor = Color::rgb(102, 102, 102);
const Color kLineColor = Color::rgb(226, 226, 226);
constexpr double kMargin = 16;
// Ten thousand yuan is 1,000,000 fen, so the decimal point moves six digits.
constexpr size_t kFenPerWanDigits = 6;

std::shared_ptr<uikit::Label> makeLabel() {
  auto label = std::make_shared<uikit::Label>();
  label->font = uikit::Font::system(16);
  label->textColor = kTextColor;
  return label;
}

}  // namespace

ZQRBankLimitTableViewCell::ZQRBankLimitTableViewCell(Style style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  createViews();
}

void ZQRBankLimitTableViewCell::createViews() {
  nameLabel = makeLabel();
  singleLabel = makeLabel();
  dayLabel = makeLabel();
  line = std::make_shared<uikit::View>();
  line->backgroundColor = kLineColor;
}

// The line is added last, so its having a parent means all four views are attached and repeated
// layouts add nothing.
void ZQRBankLimitTableViewCell::attachViews() {
  // Views join the content view once the cell is owned (not while it is built).
  if (line->superview()) return;
  for (const auto& view : {std::static_pointer_cast<uikit::View>(nameLabel),
                           std::static_pointer_cast<uikit::View>(singleLabel),
                           std::static_pointer_cast<uikit::View>(dayLabel), line}) {
    contentView()->addSubview(view);
  }
}

std::string ZQRBankLimitTableViewCell::changeToWan(const std::string& fen) {
  // The unsigned char parameter keeps isdigit() defined for bytes of non-ASCII text. A sign, blank
  // or point gives "--", while empty text passes and ends as "0".
  if (!std::all_of(fen.begin(), fen.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return "--";
  std::string digits = fen;
  // Leading zeros would survive as "05" otherwise.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  std::string text;
  if (digits.size() > kFenPerWanDigits) {
    const auto whole = digits.size() - kFenPerWanDigits;
    text = digits.substr(0, whole) + "." + digits.substr(whole);
  } else {
    // Padding keeps the place value: "50000" becomes "0.050000", trimmed below to "0.05".
    text = "0." + std::string(kFenPerWanDigits - digits.size(), '0') + digits;
  }
  while (!text.empty() && text.back() == '0') text.pop_back();
  // The point stopped the zero trimming, so "10.000000" ends as "10" and an all-zero amount as
  // "0".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? "--" : text;
}

std::string ZQRBankLimitTableViewCell::limitText(const std::string& fen) {
  std::string format = platform::Bundle::main().localizedString(kLimitFormatKey);
  const std::string value = changeToWan(fen.empty() ? "0" : fen);
  const auto at = format.find("%@");
  // A text without the placeholder yields the bare amount rather than losing it.
  if (at == std::string::npos) return value;
  return format.replace(at, 2, value);
}

void ZQRBankLimitTableViewCell::refreshCellWithData(const ZQRSingleBankLimitModel& data, int64_t columnNumbers) {
  columnNumbers_ = columnNumbers;
  nameLabel->setText(data.bankName);
  singleLabel->setText(limitText(data.singleLimit));
  dayLabel->setText(limitText(data.dayLimit));
  layoutColumns();
}

void ZQRBankLimitTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  layoutColumns();
}

void ZQRBankLimitTableViewCell::layoutColumns() {
  attachViews();
  const double width = frame().size.width;
  const double height = frame().size.height;
  if (columnNumbers_ == 2) {
    // At width 320 each column is 144: the name starts at 16 and the limit ends at 304.
    const double column = (width - 2 * kMargin) / 2;
    nameLabel->setFrame(Rect{kMargin, 0, column, height});
    nameLabel->textAlignment = uikit::TextAlignment::Left;
    singleLabel->setFrame(Rect{kMargin + column, 0, column, height});
    singleLabel->textAlignment = uikit::TextAlignment::Right;
    dayLabel->hidden = true;
  } else {
    // Any other count shares the width in equal parts; none yet counts as three.
    const double column = width / (columnNumbers_ > 0 ? static_cast<double>(columnNumbers_) : 3);
    nameLabel->setFrame(Rect{0, 0, column, height});
    singleLabel->setFrame(Rect{column, 0, column, height});
    dayLabel->setFrame(Rect{2 * column, 0, column, height});
    for (const auto& label : {nameLabel, singleLabel, dayLabel}) label->textAlignment = uikit::TextAlignment::Center;
    // An earlier two-column layout of this cell may have hidden the label.
    dayLabel->hidden = false;
  }
  line->setFrame(Rect{kMargin, height - 0.5, width - kMargin, 0.5});
}

}  // namespace qf::cards
