/*
 * Builds the chat row that shows a notice as centred white text on a grey rounded label. load()
 * registers the layout on first use, takes a cell from it, fills in a missing cell or label and
 * only then runs awakeFromNib(). The text is set afterwards through setLabelPromptInfor().
 */
#include "web/chat/ZQRChatPromptCell.h"

#include <mutex>

#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::web::chat {
namespace {

uikit::LayoutLoad buildPromptCell(const std::shared_ptr<uikit::Responder>&) {
  const double width = uikit::Screen::width();
  auto cell = std::make_shared<ZQRChatPromptCell>();
  cell->setFrame({0, 0, width, ZQRChatPromptCell::kRowHeight});
  cell->backgroundColor = uikit::Color::clear();
  // Leaves 20 points free on each side: on a 375-point screen the label is 335 wide.
  auto label = std::make_shared<uikit::Label>(uikit::Rect{20, 15, width - 40, 30});
  label->font = uikit::Font::system(12);
  label->textColor = uikit::Color::white();
  label->backgroundColor = uikit::Color::rgb(207, 207, 207);
  label->textAlignment = uikit::TextAlignment::Center;
  label->numberOfLines = 0;
  cell->contentView()->addSubview(label);
  cell->promtLabel = label;
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  load.connect("promtLabel", label);
  return load;
}

}  // namespace

ZQRChatPromptCell::ZQRChatPromptCell() : uikit::TableViewCell(Style::Default, kLayoutName) {}

void ZQRChatPromptCell::registerLayout() {
  // Registration happens once per process, however many cells are loaded.
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildPromptCell); });
}

std::shared_ptr<ZQRChatPromptCell> ZQRChatPromptCell::load() {
  registerLayout();
  auto cell = std::dynamic_pointer_cast<ZQRChatPromptCell>(uikit::LayoutResources::load(kLayoutName).last());
  if (!cell) cell = std::make_shared<ZQRChatPromptCell>();
  // awakeFromNib() and setLabelPromptInfor() use the label unchecked, so it must exist from here
  // on.
  if (!cell->promtLabel) {
    cell->promtLabel = std::make_shared<uikit::Label>();
    cell->contentView()->addSubview(cell->promtLabel);
  }
  cell->awakeFromNib();
  return cell;
}

void ZQRChatPromptCell::awakeFromNib() {
  selectionStyle = SelectionStyle::None;
  uikit::makeCorner(*promtLabel, 5);
}

void ZQRChatPromptCell::setLabelPromptInfor(std::string text) {
  // The member keeps the text without the padding; only the label gets the blanks.
  labelPromptInfor_ = std::move(text);
  // The blanks pad the rounded label around the text.
  promtLabel->setText(" " + labelPromptInfor_ + "       ");
}

}  // namespace qf::web::chat
