/*
 * Fills one table with banks and their payment limits, under a header of two or three columns.
 * viewDidLoad takes the table from the registered layout, sets it up and starts loadBankList,
 * whose reply stores limitModel and columnNumbers and then reloads the table. The table callbacks
 * read those two fields: the row count and the cell contents come from the model, and header and
 * cells are given the same column count. Until a list has arrived the table has a header but no
 * rows.
 */
#include "features/buy/ZQRPayBankAndLimitViewController.h"

#include <vector>

#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRBankLimitTableViewCell.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::buy {
namespace {

using uikit::Color;
using uikit::Rect;

// The page's layout: one table over the whole page.
uikit::LayoutLoad buildBankLimitLayout(const std::shared_ptr<uikit::Responder>& owner) {
  // The screen's bounds are only a starting size; viewDidLoad and later layout passes fit the
  // table to the page's view.
  auto table = std::make_shared<uikit::TableView>(uikit::Screen::bounds(), uikit::TableView::Style::Plain);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(table);
  load.connect("mainTableView", table);
  if (auto page = std::dynamic_pointer_cast<ZQRPayBankAndLimitViewController>(owner)) page->mainTableView = table;
  return load;
}

// Runs during static initialisation, so the page and its layout can be found by name without other
// code having to call registerPage first.
[[maybe_unused]] const bool registeredZQRPayBankAndLimitViewController = [] {
  ZQRPayBankAndLimitViewController::registerPage();
  return true;
}();

std::string bankLimitText(const char* key) { return platform::Bundle::main().localizedString(key); }

}  // namespace

void ZQRPayBankAndLimitViewController::registerPage() {
  uikit::LayoutResources::registerLayout(kClassName, buildBankLimitLayout);
  platform::ClassRegistry::shared().registerType<ZQRPayBankAndLimitViewController, uikit::ViewController>(
      kClassName, "ZQRBaseViewController");
}

void ZQRPayBankAndLimitViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  // The page refers to its table only weakly, so load has to stay in scope until the table has
  // been locked and added to the view.
  auto load = uikit::LayoutResources::load(kClassName, sharedController());
  configNavTitle(bankLimitText("bank_pay_limit_title"));
  auto table = mainTableView.lock();
  if (table) {
    table->setFrame(view()->bounds());
    view()->addSubview(table);
    table->rowHeight = kRowHeight;
    table->sectionHeaderHeight = kHeaderHeight;
    table->registerCell(kCellIdentifier, [] {
      return std::make_shared<cards::ZQRBankLimitTableViewCell>(uikit::TableViewCell::Style::Subtitle,
                                                                kCellIdentifier);
    });
    table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self()));
    table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self()));
  }
  loadBankList();
}

// The view is sized below the navigation bar only once it is in the stack;
// a table kept at the first size would reach past the screen's bottom and
// hide its last rows.
void ZQRPayBankAndLimitViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  auto table = mainTableView.lock();
  // Comparing first means a layout pass that changes nothing leaves the table's frame alone.
  if (table && table->frame() != view()->bounds()) table->setFrame(view()->bounds());
}

void ZQRPayBankAndLimitViewController::loadBankList() {
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  // The request holds the page weakly, so leaving the page while it runs does not keep the page
  // alive; the reply is then ignored.
  std::weak_ptr<ZQRPayBankAndLimitViewController> weak = self();
  cards::ZQRBankCardNet::fetchBankLimit(
      presenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success) return;
        auto model = std::dynamic_pointer_cast<cards::ZQRBankLimitModel>(object);
        // A failed, mistyped or empty reply returns before anything is stored, so a list shown
        // earlier stays with its matching column count.
        if (!model || !model->result || model->result->empty()) return;
        page->limitModel = model;
        // The first bank decides for the whole table.
        page->columnNumbers = model->result->front().dayLimit.empty() ? 2 : 3;
        // The reload waits for a later main-loop turn, and the page may be gone by then, hence the
        // second lock.
        platform::RunLoop::main().post([weak] {
          auto page = weak.lock();
          if (!page) return;
          if (auto table = page->mainTableView.lock()) table->reloadData();
        });
      });
}

int ZQRPayBankAndLimitViewController::numberOfRows(uikit::TableView&, int) {
  if (!limitModel || !limitModel->result) return 0;
  return static_cast<int>(limitModel->result->size());
}

// Hands out a bare cell from the factory registered in viewDidLoad; its contents are set in
// willDisplayCell.
std::shared_ptr<uikit::TableViewCell> ZQRPayBankAndLimitViewController::cellForRow(uikit::TableView& table,
                                                                                   uikit::IndexPath) {
  return table.dequeueReusableCell(kCellIdentifier);
}

void ZQRPayBankAndLimitViewController::willDisplayCell(uikit::TableView&, uikit::TableViewCell& cell,
                                                       uikit::IndexPath indexPath) {
  auto* row = dynamic_cast<cards::ZQRBankLimitTableViewCell*>(&cell);
  if (!row || !limitModel || !limitModel->result) return;
  const auto index = static_cast<size_t>(indexPath.row);
  // Guards against a row the current list does not have; a negative row turns into a huge size_t
  // and is refused here too.
  if (index >= limitModel->result->size()) return;
  row->refreshCellWithData((*limitModel->result)[index], columnNumbers);
}

// Builds a new header at each call, because the column count or the table's width may have changed
// since the last one. The previous header is taken out first so that two never overlap.
std::shared_ptr<uikit::View> ZQRPayBankAndLimitViewController::viewForHeader(uikit::TableView& table, int) {
  if (tableSectionView) tableSectionView->removeFromSuperview();
  const double width = table.frame().size.width;
  auto header = std::make_shared<uikit::View>(Rect{0, 0, width, kHeaderHeight});
  header->backgroundColor = Color::white();
  std::vector<std::string> titles{bankLimitText("section_title_bank"), bankLimitText("section_title_single_limit")};
  // Before a list has loaded columnNumbers is 0, so the header starts with three titles and drops
  // to two only if the first bank has no day limit.
  if (columnNumbers != 2) titles.push_back(bankLimitText("section_title_day_limit"));
  for (size_t i = 0; i < titles.size(); ++i) {
    auto label = std::make_shared<uikit::Label>();
    label->font = uikit::Font::system(16);
    label->textColor = Color::rgb(51, 51, 51);
    label->setText(titles[i]);
    if (titles.size() == 2) {
      // Two columns keep a margin of 16 at both sides: at width 375 each is 171.5 wide, starting
      // at 16 and 187.5 and ending at 359.
      const double column = (width - 32) / 2;
      label->setFrame(Rect{16 + column * static_cast<double>(i), 0, column, kHeaderHeight});
      label->textAlignment = i == 0 ? uikit::TextAlignment::Left : uikit::TextAlignment::Right;
    } else {
      // Three columns share the full width without a margin: at width 375 they start at 0, 125 and
      // 250.
      const double column = width / 3;
      label->setFrame(Rect{column * static_cast<double>(i), 0, column, kHeaderHeight});
      label->textAlignment = uikit::TextAlignment::Center;
    }
    header->addSubview(label);
  }
  // The separator takes the last half point inside the header, from 49.5 to 50, so it does not
  // cover the first row.
  auto line = std::make_shared<uikit::View>(Rect{0, kHeaderHeight - 0.5, width, 0.5});
  line->backgroundColor = Color::rgb(226, 226, 226);
  header->addSubview(line);
  tableSectionView = header;
  return header;
}

}  // namespace qf::buy
