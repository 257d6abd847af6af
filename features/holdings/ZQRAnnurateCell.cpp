/*
 * Shows one step of the rate ladder as four equal columns of text. rowTexts turns a step into four
 * strings, setAnnurateModel puts them into the labels, and dealWithShowAnnurateLogic separately
 * decides on the highlight. Table cells are reused, so both have to be called for each row, or a
 * cell keeps the texts or overlay of its previous row.
 */
#include "features/holdings/ZQRAnnurateCell.h"

#include "features/holdings/HoldingsText.h"
#include "foundation/Decimal.h"

namespace qf::holdings {
namespace {

const uikit::Color kCellBackground = uikit::Color::rgb(246, 246, 247);

std::string daysText(const std::optional<int64_t>& days) { return days ? std::to_string(*days) : "0"; }

// "-" for no amount and for exactly 0.
std::string amountOrDash(const std::optional<int64_t>& fen) {
  if (!fen || *fen == 0) return "-";
  return yuanText(fen);
}

// Checks the number but shows the original string: "3.50" becomes "3.50%", while "0.00" and
// anything that parses to NaN become "-".
std::string rateOrDash(const std::optional<std::string>& rate) {
  if (!rate) return "-";
  const auto value = foundation::Decimal::fromString(*rate);
  if (value.isNaN() || value.isZero()) return "-";
  return *rate + "%";
}

}  // namespace

ZQRAnnurateCell::ZQRAnnurateCell(const std::string& reuseIdentifier)
    : uikit::TableViewCell(Style::Default, reuseIdentifier) {}

std::shared_ptr<ZQRAnnurateCell> ZQRAnnurateCell::initWithReuseIdentifier(const std::string& reuseIdentifier,
                                                                          double /*cellWidth*/) {
  // Subviews join once the cell is owned: adding them needs the cell's own handle.
  auto cell = std::make_shared<ZQRAnnurateCell>(reuseIdentifier);
  cell->selectionStyle = SelectionStyle::None;
  cell->contentView()->backgroundColor = kCellBackground;
  for (int i = 0; i < 4; ++i) {
    auto label = std::make_shared<uikit::Label>();
    label->tag = kFirstTag + i;
    label->textAlignment = uikit::TextAlignment::Center;
    label->font = uikit::Font::system(12);
    label->textColor = uikit::Color::rgb(51, 51, 51);
    label->backgroundColor = kCellBackground;
    cell->contentView()->addSubview(label);
    cell->lableArray.push_back(label);
  }
  return cell;
}

void ZQRAnnurateCell::layoutSubviews() {
  uikit::TableViewCell::layoutSubviews();
  // A content width of 320 gives four columns of 80. The overlay is resized here too, since it may
  // have been made at another size.
  const double width = contentView()->bounds().width() / 4;
  for (size_t i = 0; i < lableArray.size(); ++i) lableArray[i]->setFrame({width * i, 0, width, kHeight});
  if (view) view->setFrame(contentView()->bounds());
}

// Returns four texts in each case, one per label; setAnnurateModel indexes them without a check.
std::vector<std::string> ZQRAnnurateCell::rowTexts(const std::optional<ZQRAnnualRateStepVoModel>& step, size_t index,
                                                   size_t stepCount) {
  if (!step) return {"0~0天", "-", "-", "-"};
  const std::string start = daysText(step->daysStart);
  std::string days = start + "~" + daysText(step->daysEnd) + "天";
  // Later rules replace earlier ones. Start 30 and end 90 read "30~90天"; flag "1" with 7 lockup
  // days reads "锁定期7天".
  if (step->lockupPeriodFlag == "1") days = "锁定期" + std::to_string(step->lockupPeriodDays.value_or(0)) + "天";
  // A last step whose end is exactly 0 is open-ended and wins over the lockup text: start 90 reads
  // "90天及以上". A missing end does not count as 0 here.
  if (index + 1 == stepCount && step->daysEnd == 0) days = start + "天及以上";
  return {days, rateOrDash(step->currentAnnualRate), amountOrDash(step->currentAmount), amountOrDash(step->proceeds)};
}

void ZQRAnnurateCell::setAnnurateModel(const std::optional<ZQRAnnualRateStepVoModel>& step, uikit::IndexPath indexPath,
                                       const std::shared_ptr<ZQRcurrentDepositDetailModel>& account) {
  const size_t count = account && account->annualRateSteps ? account->annualRateSteps->size() : 0;
  // A negative row is raised to 0 before the cast, which would otherwise turn it into a huge
  // index.
  const auto texts = rowTexts(step, static_cast<size_t>(std::max(indexPath.row, 0)), count);
  for (size_t i = 0; i < lableArray.size(); ++i) lableArray[i]->setText(texts[i]);
}

void ZQRAnnurateCell::dealWithShowAnnurateLogic(const std::optional<std::vector<ZQRAnnualRateStepVoModel>>& steps,
                                                uikit::IndexPath indexPath) {
  bool holdsMoney = false;
  if (steps && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < steps->size()) {
    const auto& amount = (*steps)[indexPath.row].currentAmount;
    holdsMoney = amount && *amount > 0;
  }
  // The overlay is made the first time a row needs it and afterwards only shown or hidden, so a
  // reused cell does not stack several.
  if (holdsMoney && !view) {
    view = std::make_shared<uikit::View>(contentView()->bounds());
    view->backgroundColor = uikit::Color::rgb(95, 174, 251);
    view->alpha = 0.2;
    // Touches pass through the overlay to the cell.
    view->userInteractionEnabled = false;
    contentView()->addSubview(view);
  }
  if (view) view->hidden = !holdsMoney;
}

}  // namespace qf::holdings
