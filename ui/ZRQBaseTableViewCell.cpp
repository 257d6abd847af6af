/*
 * Gives table cells their common behaviour: zero margins, hairlines, and searches up the view tree
 * for the table or scroll view around them. initWithData stores the object and index path before
 * it calls updateDisplay, so a subclass can read both there. Each hairline is created on first
 * request and kept for later calls.
 */
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::ui {

namespace {
const uikit::Color kLineColor = uikit::Color::rgb(226, 226, 226);
// Every table cell of the app keeps no margins, as soon as this code is part
// of the program.
const bool kMarginsZero = (uikit::TableViewCell::setAllLayoutMarginsZero(true), true);
}  // namespace

void installZeroLayoutMargins() { uikit::TableViewCell::setAllLayoutMarginsZero(kMarginsZero); }

// Climbs the whole superview chain, since the table need not be the direct parent; a cell outside
// a table gets null.
std::shared_ptr<uikit::TableView> superTableView(const uikit::TableViewCell& cell) {
  for (auto v = cell.superview(); v; v = v->superview()) {
    if (auto table = std::dynamic_pointer_cast<uikit::TableView>(v)) return table;
  }
  return nullptr;
}

std::shared_ptr<uikit::TableView::Delegate> tableViewDelegate(const uikit::TableViewCell& cell) {
  auto table = superTableView(cell);
  return table ? table->delegate() : nullptr;
}

ZRQBaseTableViewCell::ZRQBaseTableViewCell(Style style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  installZeroLayoutMargins();
}

void ZRQBaseTableViewCell::awakeFromNib() {
  contentView()->backgroundColor = uikit::Color::white();
  selectionStyle = SelectionStyle::None;
}

void ZRQBaseTableViewCell::initWithData(std::any data, uikit::IndexPath path) {
  dataInfo = std::move(data);
  indexPath = path;
  updateDisplay();
}

std::shared_ptr<uikit::Label> ZRQBaseTableViewCell::makeLine(uikit::EdgeInsets insets, uikit::LayoutAttribute edge) {
  using uikit::LayoutAttribute;
  auto line = std::make_shared<uikit::Label>();
  line->backgroundColor = kLineColor;
  line->alpha = 1;
  // Otherwise constraints derived from the label's empty frame would conflict with the pins below.
  line->translatesAutoresizingMaskIntoConstraints = false;
  const auto& content = contentView();
  content->addSubview(line);
  line->pin(edge, content, edge, 0);
  line->pin(LayoutAttribute::Left, content, LayoutAttribute::Left, insets.left);
  // With no right inset the line runs on under the accessory area.
  line->pin(LayoutAttribute::Right, content, LayoutAttribute::Right, 30 - insets.right);
  line->setDimension(LayoutAttribute::Height, 0.5);
  return line;
}

void ZRQBaseTableViewCell::initTopLineWithEdgeInsets(uikit::EdgeInsets insets) {
  // The insets count only when the line is created; later calls do not move it.
  if (!topLine) topLine = makeLine(insets, uikit::LayoutAttribute::Top);
  contentView()->bringSubviewToFront(topLine);
  setClipsToBounds(true);
  // Row 0 shows the line and row 3 hides it; without an index path it shows. The row is checked
  // only here, so a cell reused for another row needs this call again after indexPath changes.
  topLine->hidden = indexPath && indexPath->row != 0;
}

void ZRQBaseTableViewCell::initSeparatorLineWithEdgeInsets(uikit::EdgeInsets insets) {
  if (!separatorLine) separatorLine = makeLine(insets, uikit::LayoutAttribute::Bottom);
  contentView()->bringSubviewToFront(separatorLine);
}

std::shared_ptr<uikit::ScrollView> ZRQBaseTableViewCell::nearsetScrollView() const {
  for (auto v = superview(); v; v = v->superview()) {
    auto scroll = std::dynamic_pointer_cast<uikit::ScrollView>(v->nextResponder());
    // A scroll view placed directly in a cell is passed over, and the search goes on outwards.
    if (scroll && !std::dynamic_pointer_cast<uikit::TableViewCell>(scroll->superview())) return scroll;
  }
  return nullptr;
}

}  // namespace qf::ui
