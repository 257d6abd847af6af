/*
 * Renders a project description, handed over as HTML text, into a table cell and works out how
 * tall that cell must be. Drawing and measuring parse the same HTML with the same font and the
 * same width, screen less 20, so the text view's frame fits its text. The table can ask for the
 * height without having a cell.
 */
#include "features/wealth/ZQRExperienceDetailViewCell.h"

#include "platform/ui/HtmlText.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

namespace qf::wealth {
namespace {

const uikit::Font kBodyFont = uikit::Font::system(12);

// Data that does not hold exactly a std::string, a char pointer included, gives null and counts as
// no description.
const std::string* htmlOf(const std::any& data) {
  if (const auto* s = std::any_cast<std::string>(&data)) return s;
  return nullptr;
}

}  // namespace

ZQRExperienceDetailViewCell::ZQRExperienceDetailViewCell() : ui::ZRQBaseTableViewCell(Style::Default, kIdentifier) {}

std::shared_ptr<ZQRExperienceDetailViewCell> ZQRExperienceDetailViewCell::make() {
  auto cell = std::make_shared<ZQRExperienceDetailViewCell>();
  cell->build();
  return cell;
}

void ZQRExperienceDetailViewCell::build() {
  const double w = uikit::Screen::width();
  hemlTextView = std::make_shared<uikit::TextView>(uikit::Rect{10, 0, w - 20, 44});
  hemlTextView->editable = false;
  hemlTextView->textContainerInset = {0, 0, 0, 0};
  hemlTextView->font = kBodyFont;
  contentView()->addSubview(hemlTextView);
  selectionStyle = SelectionStyle::None;
}

void ZQRExperienceDetailViewCell::updateDisplay() {
  const auto* html = htmlOf(dataInfo);
  rendered_ = html ? uikit::HtmlText::toAttributedString(*html, kBodyFont) : uikit::AttributedString();
  hemlTextView->setText(rendered_.string());
  const double height = heightForCellWithData(dataInfo, 0);
  hemlTextView->setFrame({10, 0, uikit::Screen::width() - 20, height});
  if (html) uikit::HtmlText::requestImages(*html);
}

double ZQRExperienceDetailViewCell::heightForCellWithData(const std::any& data, int64_t) {
  const auto* html = htmlOf(data);
  if (!html || html->empty()) return 2;
  auto text = uikit::HtmlText::toAttributedString(*html, kBodyFont);
  // One point is added here and one in the measuring function: text measured at 60 makes a height
  // of 62.
  return Calculating_Text_Height_1_Width(text, uikit::Screen::width() - 20) + 1;
}

double ZQRExperienceDetailViewCell::Calculating_Text_Height_1_Width(const uikit::AttributedString& text,
                                                                    double width) {
  return uikit::TextMetrics::measure(text, kBodyFont, width).height + 1;
}

}  // namespace qf::wealth
