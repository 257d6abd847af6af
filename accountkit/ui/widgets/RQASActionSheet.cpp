/*
 * Shows a panel of choices that slides up over a dimmed background. The sheet is its own table's
 * data source and delegate: titles fill the first section and one closing row fills the second.
 * Titles should be added before showInView, which measures the panel and reloads the rows. A tap
 * on a row reports an index to the delegate, and closing slides the panel down before the sheet
 * leaves its parent.
 */
#include "accountkit/ui/widgets/RQASActionSheet.h"

#include <limits>

#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/ui/base/RQASHelpers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::accountkit::ui {
namespace {

constexpr const char* kCellIdentifier = "customActionSheetCellIdentifier";

std::shared_ptr<uikit::View> line(double y, double width) {
  auto v = std::make_shared<uikit::View>(uikit::Rect{0, y, width, 1});
  v->backgroundColor = uikit::Color::rgb(227, 227, 227);
  return v;
}

}  // namespace

std::shared_ptr<RQASActionSheet> RQASActionSheet::make(const std::string&, std::weak_ptr<RQActionSheetDelegate> d,
                                                       const std::vector<std::string>& actionTitles) {
  auto sheet = std::make_shared<RQASActionSheet>();
  sheet->delegate = std::move(d);
  sheet->actionTitles_ = actionTitles;
  // Building hands out shared pointers to the sheet, so it happens here, once a shared_ptr owns
  // it, and not in the constructor.
  sheet->build();
  return sheet;
}

RQASActionSheet::RQASActionSheet() : View(uikit::Rect{}) {}

void RQASActionSheet::build() {
  bodyView_ = std::make_shared<uikit::Button>();
  bodyView_->backgroundColor = uikit::Color::rgb(0, 0, 0, 0.2);
  bodyView_->accessibilityIdentifier = "actionSheetDimming";
  // The sheet owns this button, so a strong capture in its action would form a cycle and keep the
  // sheet alive.
  std::weak_ptr<RQASActionSheet> weak = std::static_pointer_cast<RQASActionSheet>(sharedView());
  bodyView_->addAction([weak](uikit::Control&) {
    if (auto self = weak.lock()) self->clickBodyView();
  }, uikit::TouchUpInside);
  addSubview(bodyView_);

  tableView_ = std::make_shared<uikit::TableView>();
  tableView_->scrollEnabled = false;
  tableView_->separatorNone = true;
  tableView_->backgroundColor = uikit::Color::rgb(255, 255, 255);
  tableView_->registerCell(kCellIdentifier, [] { return std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, kCellIdentifier); });
  tableView_->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(std::static_pointer_cast<RQASActionSheet>(sharedView())));
  tableView_->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(std::static_pointer_cast<RQASActionSheet>(sharedView())));
  addSubview(tableView_);

  // The two marks are made once and placed again at each reload, so whether they are hidden does
  // not depend on cell reuse.
  for (auto* mark : {&firstimage_, &secondimage_}) {
    *mark = std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, 22, 16}, RQAS_imageNamed("select_yes"));
    (*mark)->hidden = true;
  }
}

long RQASActionSheet::addActionWithTitle(const std::string& title) {
  actionTitles_.push_back(title);
  // This is the new count, not the row: the first title added to an empty sheet returns 1, while
  // its tap reports 0.
  return static_cast<long>(actionTitles_.size());
}

double RQASActionSheet::panelHeight() const {
  // Counts one row per title, the closing row and the band between the sections; three titles need
  // four row heights plus the band.
  return static_cast<double>(actionTitles_.size()) * kRowHeight + kRowHeight + kBandHeight;
}

int RQASActionSheet::numberOfRows(uikit::TableView&, int section) {
  return section == 0 ? static_cast<int>(actionTitles_.size()) : 1;
}

std::shared_ptr<uikit::View> RQASActionSheet::viewForHeader(uikit::TableView&, int section) {
  // Only the closing section has a header, the grey band that panelHeight allows for.
  if (section != 1) return nullptr;
  auto band = std::make_shared<uikit::View>(uikit::Rect{0, 0, frame().size.width, kBandHeight});
  band->backgroundColor = uikit::Color::rgb(246, 246, 246);
  return band;
}

std::shared_ptr<uikit::TableViewCell> RQASActionSheet::cellForRow(uikit::TableView& table, uikit::IndexPath ip) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, kCellIdentifier);
  double width = frame().size.width;
  cell->backgroundColor = uikit::Color::rgb(255, 255, 255);
  auto selected = std::make_shared<uikit::View>();
  selected->backgroundColor = uikit::Color::rgb(233, 233, 233);
  cell->selectedBackgroundView = selected;
  auto& content = cell->contentView();
  // A reused cell still holds the lines and perhaps the mark added below; without clearing they
  // would pile up or show on the wrong row.
  content->removeAllSubviews();
  auto& label = cell->textLabel();
  label->textAlignment = uikit::TextAlignment::Center;
  label->font = uikit::Font::system(15);
  label->textColor = uikit::Color::rgb(68, 68, 68);
  cell->backgroundColor = uikit::Color::rgb(255, 255, 255);
  if (ip.section == 0) {
    std::string title = ip.row < static_cast<int>(actionTitles_.size()) ? actionTitles_[static_cast<size_t>(ip.row)] : "";
    label->setText(title);
    // Only the first two titles have a mark, one image view each.
    if (ip.row == 0 || ip.row == 1) {
      auto& mark = ip.row == 0 ? firstimage_ : secondimage_;
      double fitted = label->sizeThatFits({width, std::numeric_limits<double>::infinity()}).width;
      // The title is centred, so its right edge is half the screen plus half the text width; the
      // mark follows 4 points later. On a 320-point screen a 60-point title puts it at 160 + 30 +
      // 4 = 194. This relies on the sheet spanning the screen's width.
      mark->setFrame({{uikit::Screen::width() / 2 + fitted / 2 + 4, (kRowHeight - 16) / 2}, {22, 16}});
      content->addSubview(mark);
    }
  } else if (type == 0) {
    // Type 0 gives a red cancel row, type 1 a white confirm label on blue, and other types an
    // empty row.
    label->setText(RQAS_kitText("取消"));
    label->textColor = uikit::Color::rgb(239, 68, 67);
  } else if (type == 1) {
    label->setText(RQAS_kitText("确定"));
    label->textColor = uikit::Color::rgb(255, 255, 255);
    cell->backgroundColor = uikit::Color::rgb(31, 148, 219);
  } else {
    label->setText("");
  }
  content->addSubview(line(kRowHeight - 1, width));
  // Each row draws its bottom line, so only the first row of a section needs a top one as well.
  if (ip.row == 0) content->addSubview(line(0, width));
  return cell;
}

void RQASActionSheet::didSelectRow(uikit::TableView& table, uikit::IndexPath ip) {
  table.deselectRow(ip, true);
  auto d = delegate.lock();
  if (!d) return;
  // The delegate may remove the sheet during the call; this reference keeps it valid for the lines
  // that follow.
  auto keep = sharedView();
  // The closing row reports the title count plus one: with three titles the rows give 0 to 2 and
  // the closing row gives 4.
  long index = ip.section == 0 ? ip.row : static_cast<long>(actionTitles_.size()) + 1;
  d->quorActionSheetActionAtIndex(*this, index);
  // A type 0 sheet closes after a tap on any row, titles included; other types stay open until
  // something else closes them.
  if (type == 0) clickBodyView();
}

void RQASActionSheet::showInView(const std::shared_ptr<uikit::View>& view) {
  if (!view) return;
  uikit::Size size = view->bounds().size;
  // The sheet's frame must be set before the reload, because the cells and the band take their
  // width from it.
  setFrame({{0, 0}, size});
  bodyView_->setFrame({{0, 0}, size});
  double h = panelHeight();
  // The panel starts just below the visible area. With a height of 600 and a panel of 200, its top
  // moves from 600 to 400 in the animation.
  tableView_->setFrame({{0, size.height}, {size.width, h}});
  // Picks up titles added since the table was built.
  tableView_->reloadData();
  alpha = 0;
  view->addSubview(sharedView());
  view->bringSubviewToFront(sharedView());
  auto self = std::static_pointer_cast<RQASActionSheet>(sharedView());
  uikit::ViewAnimation::animate(kShowDuration, [self, size, h] {
    self->alpha = 1;
    self->tableView_->setFrame({{0, size.height - h}, {size.width, h}});
  });
}

// Also closes the sheet for a tap on the dimmed background. Removal waits for the animation to
// end, so the slide stays visible, and the captured pointer keeps the sheet alive until then.
void RQASActionSheet::clickBodyView() {
  auto self = std::static_pointer_cast<RQASActionSheet>(sharedView());
  double height = frame().size.height;
  uikit::ViewAnimation::animate(
      kCloseDuration,
      [self, height] {
        self->alpha = 0;
        auto f = self->tableView_->frame();
        self->tableView_->setFrame({{f.origin.x, height}, f.size});
      },
      [self](bool) { self->removeFromSuperview(); });
}

}  // namespace qf::accountkit::ui
