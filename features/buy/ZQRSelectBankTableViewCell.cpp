/*
 * Builds and fills the two rows of the card chooser. A layout builder, registered while the
 * program starts, makes the card row and the add-card row in code and connects the card row's
 * views by name. updateDisplay reads the card out of the inherited dataInfo through card() and
 * writes icon, limit and name. The tick is switched separately, so filling a row does not change
 * whether it looks chosen.
 */
#include "features/buy/ZQRSelectBankTableViewCell.h"

#include <mutex>

#include "features/cards/base/ZQRBankLimitTableViewCell.h"
#include "platform/runtime/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::buy {
namespace {

using uikit::Color;
using uikit::Rect;

constexpr double kRowHeight = 60;

std::shared_ptr<uikit::Label> label(Rect frame, double size, Color color) {
  auto l = std::make_shared<uikit::Label>(frame);
  l->font = uikit::Font::system(size);
  l->textColor = color;
  l->alpha = 1;
  return l;
}

// On a screen 375 wide the labels run from 55 to 320 and the tick from 338 to 360, which leaves 15
// at the right edge. Icon and tick are centred in the 60-point row: 15 + 30 + 15 and 21 + 18 + 21.
std::shared_ptr<ZQRSelectBankTableViewCell> buildCardRow() {
  const double width = uikit::Screen::width();
  auto cell = std::make_shared<ZQRSelectBankTableViewCell>(uikit::TableViewCell::Style::Default,
                                                           ZQRSelectBankTableViewCell::kLayoutName);
  cell->setFrame(Rect{0, 0, width, kRowHeight});
  // Called by hand because the row is built in code. The row's views do not exist yet at this
  // point, so the hook cannot rely on them.
  cell->awakeFromNib();
  cell->payMethodIconImageView = std::make_shared<uikit::ImageView>(Rect{15, 15, 30, 30});
  cell->payMethodIconImageView->alpha = 1;
  cell->payMethodLabel = label(Rect{55, 10, width - 110, 20}, 15, Color::rgb(51, 51, 51));
  cell->amountLimitLabel = label(Rect{55, 32, width - 110, 18}, 12, Color::rgb(102, 102, 102));
  cell->selectStatusImageView = std::make_shared<uikit::ImageView>(Rect{width - 37, 21, 22, 18});
  cell->selectStatusImageView->setImage(uikit::Image::named(ZQRSelectBankTableViewCell::kTickImage));
  // The row starts unticked; setSelectBankTableViewCellSelected shows the tick.
  cell->selectStatusImageView->hidden = true;
  // A braced list in a range-for needs elements of one type, hence the casts to the common View
  // pointer.
  for (const auto& view : {std::static_pointer_cast<uikit::View>(cell->payMethodIconImageView),
                           std::static_pointer_cast<uikit::View>(cell->payMethodLabel),
                           std::static_pointer_cast<uikit::View>(cell->amountLimitLabel),
                           std::static_pointer_cast<uikit::View>(cell->selectStatusImageView)}) {
    cell->contentView()->addSubview(view);
  }
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  return cell;
}

std::shared_ptr<ZQRAddBankTableViewCell> buildAddRow() {
  const double width = uikit::Screen::width();
  auto cell = std::make_shared<ZQRAddBankTableViewCell>(uikit::TableViewCell::Style::Default,
                                                        "ZQRAddBankTableViewCell");
  cell->setFrame(Rect{0, 0, width, kRowHeight});
  cell->awakeFromNib();
  cell->titleLabel = label(Rect{15, 0, width - 60, kRowHeight}, 15, Color::rgb(51, 51, 51));
  // The title is looked up once, when the row is built; this class has no updateDisplay of its own
  // to set it again.
  cell->titleLabel->setText(platform::Bundle::main().localizedString(ZQRAddBankTableViewCell::kTitleKey));
  cell->arrowImageView = std::make_shared<uikit::ImageView>(Rect{width - 30, 23, 8, 14});
  cell->arrowImageView->setImage(uikit::Image::named("arrow1"));
  cell->contentView()->addSubview(cell->titleLabel);
  cell->contentView()->addSubview(cell->arrowImageView);
  return cell;
}

uikit::LayoutLoad buildCardRowsLayout(const std::shared_ptr<uikit::Responder>&) {
  auto card = buildCardRow();
  auto add = buildAddRow();
  uikit::LayoutLoad load;
  // The order counts: loaders find the card row as object 0 and the add row as object 1. Only the
  // card row's views are connected by name; those of the add row are reached through its members.
  load.topLevelObjects = {card, add};
  load.connect("payMethodLabel", card->payMethodLabel);
  load.connect("payMethodIconImageView", card->payMethodIconImageView);
  load.connect("amountLimitLabel", card->amountLimitLabel);
  load.connect("selectStatusImageView", card->selectStatusImageView);
  return load;
}

// Initialising this constant runs the registration at program start. Nothing reads the value, so
// the attribute keeps the compiler from warning.
[[maybe_unused]] const bool registeredZQRSelectBankTableViewCell = [] {
  ZQRSelectBankTableViewCell::registerLayout();
  return true;
}();

}  // namespace

void ZQRSelectBankTableViewCell::registerLayout() {
  static std::once_flag once;
  // call_once makes repeated calls harmless, so code that needs the layout early may also call
  // this.
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildCardRowsLayout); });
}

// The pointer form of any_cast gives null on a mismatch where the other form throws, so the
// possible holders can be tried in turn. The match is by exact type. A null shared pointer or an
// empty optional ends as no card.
std::optional<cards::ZQRBankCardModel> ZQRSelectBankTableViewCell::card() const {
  if (const auto* value = std::any_cast<cards::ZQRBankCardModel>(&dataInfo)) return *value;
  if (const auto* shared = std::any_cast<std::shared_ptr<cards::ZQRBankCardModel>>(&dataInfo)) {
    if (*shared) return **shared;
  }
  if (const auto* optional = std::any_cast<std::optional<cards::ZQRBankCardModel>>(&dataInfo)) return *optional;
  return std::nullopt;
}

// The limit comes as text in fen and changeToWan converts it. The empty result for a missing limit
// lets updateDisplay clear the label, so a reused row does not keep the last card's limit.
std::string ZQRSelectBankTableViewCell::getAmout(const std::optional<std::string>& singleLimitFen) {
  if (!singleLimitFen) return "";
  return "单笔限额" + cards::ZQRBankLimitTableViewCell::changeToWan(*singleLimitFen) + "万元";
}

void ZQRSelectBankTableViewCell::updateDisplay() {
  const auto bank = card();
  // Without a card the row keeps what it showed before. The views are tested one by one because a
  // row constructed directly, not from the layout, has none.
  if (!bank) return;
  if (payMethodIconImageView) payMethodIconImageView->setImage(uikit::Image::named(bank->bankImage().value_or("")));
  if (amountLimitLabel) amountLimitLabel->setText(getAmout(bank->singleLimitFen()));
  // A missing bank name leaves just the ending, such as "(尾号1234)".
  if (payMethodLabel) payMethodLabel->setText(bank->bankName.value_or("") + "(尾号" + bank->lastNo() + ")");
}

void ZQRSelectBankTableViewCell::setSelectBankTableViewCellSelected(bool selected) {
  if (selectStatusImageView) selectStatusImageView->hidden = !selected;
}

}  // namespace qf::buy
