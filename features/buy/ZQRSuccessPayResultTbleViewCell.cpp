/*
 * Builds and paints one row of the list of steps after a purchase. The layout builder places an
 * icon between two connector lines, with title and subtitle beside it. tableViewCellTitle writes
 * the texts and lets paintStep choose the colours, the visible lines and the icon name from the
 * row's place among the steps. paintStep and stepHeight are static and work on their arguments
 * alone, so they can be used without a cell of this class.
 */
#include "features/buy/ZQRSuccessPayResultTbleViewCell.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::buy {

namespace {

const uikit::Color kStepBlue = uikit::Color::rgb(37, 145, 255);
const uikit::Color kGrey = uikit::Color::rgb(153, 153, 153);
const uikit::Color kDarkGrey = uikit::Color::rgb(102, 102, 102);

// Icon on the left with its connector lines, title and subtitle beside it.
uikit::LayoutLoad buildCell(const std::shared_ptr<uikit::Responder>&) {
  auto cell = std::make_shared<ZQRSuccessPayResultTbleViewCell>();
  cell->setFrame({0, 0, 375, 71});
  auto title = std::make_shared<uikit::Label>(uikit::Rect{60, 10, 260, 20});
  title->font = uikit::Font::system(15);
  auto subtitle = std::make_shared<uikit::Label>(uikit::Rect{60, 34, 227, 20});
  subtitle->font = uikit::Font::system(12);
  subtitle->textColor = kGrey;
  subtitle->numberOfLines = 0;
  // The icon covers 12 to 28 from the top; the upper line ends where it starts and the lower one
  // runs from 28 to 71, the full row height, so the lines of neighbouring rows meet.
  auto icon = std::make_shared<uikit::ImageView>(uikit::Rect{24, 12, 16, 16});
  auto above = std::make_shared<uikit::View>(uikit::Rect{31, 0, 1, 12});
  auto below = std::make_shared<uikit::View>(uikit::Rect{31, 28, 1, 43});
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{title, subtitle, icon, above, below}) {
    cell->contentView()->addSubview(v);
  }
  cell->titleLabel = title;
  cell->subtitleLabel = subtitle;
  cell->statusIcon = icon;
  cell->lineAbove = above;
  cell->lineBelow = below;
  // Called after the members are set, so the hook finds a complete cell.
  cell->awakeFromNib();
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  load.connect("titleLabel", title);
  load.connect("subtitleLabel", subtitle);
  load.connect("statusIcon", icon);
  load.connect("lineAbove", above);
  load.connect("lineBelow", below);
  return load;
}

}  // namespace

// The layout name doubles as the name under which the result page registers and dequeues the cell.
ZQRSuccessPayResultTbleViewCell::ZQRSuccessPayResultTbleViewCell()
    : ZRQBaseTableViewCell(Style::Default, kLayoutName) {}

void ZQRSuccessPayResultTbleViewCell::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildCell); });
}

std::shared_ptr<ZQRSuccessPayResultTbleViewCell> ZQRSuccessPayResultTbleViewCell::loadFromLayout() {
  // Registering first makes loading independent of any earlier set-up. The cast gives null if the
  // first object is of another class.
  registerLayout();
  return std::dynamic_pointer_cast<ZQRSuccessPayResultTbleViewCell>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRSuccessPayResultTbleViewCell::tableViewCellTitle(const std::string& title, const std::string& subtitle,
                                                         int64_t step, int64_t allCount,
                                                         const uikit::IndexPath& indexPath) {
  // The builder sets all the views together, so the title stands for the others, which are
  // dereferenced below without a test.
  if (!titleLabel) return;  // not made from the layout
  titleLabel->setText(title);
  subtitleLabel->setText(subtitle);
  statusIconName = paintStep(indexPath.row, step, allCount, *titleLabel, *lineAbove, *lineBelow);
  statusIcon->setImage(uikit::Image::named(statusIconName));
}

std::string ZQRSuccessPayResultTbleViewCell::paintStep(int64_t row, int64_t step, int64_t allCount,
                                                       uikit::Label& title, uikit::View& above, uikit::View& below) {
  // The first row has nothing above and the last nothing below; a single row hides both lines.
  above.hidden = row == 0;
  below.hidden = row == allCount - 1;
  // With one of three steps done, row 0 is all blue, row 1 has a blue line above and grey below,
  // and row 2 is grey on both sides. A step count of 0 marks no row as done, and one of allCount
  // or more marks them all. Each branch sets all three colours, so a reused cell keeps none from
  // its former row.
  if (row < step) {
    above.backgroundColor = kStepBlue;
    below.backgroundColor = kStepBlue;
    title.textColor = kStepBlue;
    return "pay_result_success";
  }
  above.backgroundColor = row == step ? kStepBlue : kGrey;
  below.backgroundColor = kGrey;
  title.textColor = kDarkGrey;
  return "pay_result_waitfor";
}

double ZQRSuccessPayResultTbleViewCell::stepHeight(const std::string& subtitle) {
  // On a screen 375 wide this gives 227, the width of the subtitle in the layout. The height of
  // 1e6 lets the text wrap freely.
  const double width = uikit::Screen::width() - 148;
  // The cap is reached as soon as the text measures 10 high, since 10 + 61 = 71; longer subtitles
  // do not make the row taller.
  return std::min(uikit::sizeWithFontSize(subtitle, 12, {width, 1e6}).height + 61, 71.0);
}

}  // namespace qf::buy
