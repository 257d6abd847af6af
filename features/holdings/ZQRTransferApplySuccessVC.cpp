/*
 * Shows the outcome of an accepted transfer application from data handed over beforehand. The
 * opener sets the header and the steps first, because viewDidLoad reads the header once into the
 * labels and loads the table from the stored steps. The layout builder fills the page's own view
 * fields, which viewDidLoad then uses. The button dismisses the page and afterwards reports to the
 * opener's block.
 */
#include "features/holdings/ZQRTransferApplySuccessVC.h"

#include <mutex>

#include "features/holdings/ZQRTransferApplySuccessCell.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::holdings {

using nlohmann::json;
using uikit::Color;
using uikit::Rect;

namespace {

// Product and amount at the top, the steps under them, the button at the bottom.
uikit::LayoutLoad buildApplySuccessPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double width = uikit::Screen::width(), height = uikit::Screen::height();
  auto header = std::make_shared<uikit::View>(Rect{0, 0, width, 90});
  header->backgroundColor = Color::white();
  auto name = std::make_shared<uikit::Label>(Rect{16, 16, width - 32, 24});
  name->font = uikit::Font::system(17);
  name->textColor = Color::rgb(51, 51, 51);
  auto amount = std::make_shared<uikit::Label>(Rect{16, 50, width - 32, 20});
  amount->font = uikit::Font::system(14);
  amount->textColor = Color::rgb(102, 102, 102);
  header->addSubview(name);
  header->addSubview(amount);
  // The table stops 10 points above the button: on a 667-point screen it runs from 100 to 523 and
  // the button from 533 to 577. Change both heights together.
  auto table = std::make_shared<uikit::TableView>(Rect{0, 100, width, height - 100 - 64 - 80});
  table->separatorNone = true;
  auto button = std::make_shared<uikit::Button>(Rect{16, height - 64 - 70, width - 32, 44});
  button->setTitle("查看我的资产");
  button->setTitleColor(Color::white());
  button->backgroundColor = Color::rgb(37, 145, 255);
  uikit::LayoutLoad load;
  load.topLevelObjects = {header, table, button};
  load.connect("projectNameLabel", name);
  load.connect("transferAmountLabel", amount);
  load.connect("popToMyAsset", button);
  load.connect("tableView", table);
  // viewDidLoad dereferences these fields right after loading, so the page must be passed as the
  // owner. With an owner of another type only the named connections are made.
  if (auto page = std::dynamic_pointer_cast<ZQRTransferApplySuccessVC>(owner)) {
    page->projectNameLabel = name;
    page->transferAmountLabel = amount;
    page->popToMyAsset = button;
    page->tableView = table;
  }
  return load;
}

// Reads a field leniently: a string as it is, a number as its JSON text (12.5 gives "12.5"), and
// an empty string for a missing key, null or any other type.
std::string text(const json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  if (it == dictionary.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}

}  // namespace

void ZQRTransferApplySuccessVC::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildApplySuccessPage); });
}

void ZQRTransferApplySuccessVC::showHeaderDic(const json& header) {
  if (header.is_object() && !header.empty()) headerDic_ = header;
}

void ZQRTransferApplySuccessVC::showResultwithShwoTitlesArray(const json& steps, int64_t step) {
  souceArray_.clear();
  if (steps.is_array()) {
    // An entry that is not an object becomes an empty one instead of being skipped, so row numbers
    // still match `step` and the count; its row has empty texts.
    for (const auto& entry : steps) souceArray_.push_back(entry.is_object() ? entry : json::object());
  }
  step_ = step;
}

void ZQRTransferApplySuccessVC::viewDidLoad() {
  ZQRPayResultBaseViewController::viewDidLoad();
  // The layout must be registered before the load below can find it.
  registerLayout();
  for (const auto& v : uikit::LayoutResources::load(kLayoutName, sharedController()).topLevelObjects) {
    view()->addSubview(v);
  }
  configNavTitle("转让结果");
  popToMyAsset->layer()->cornerRadius = 6;
  auto self = std::static_pointer_cast<ZQRTransferApplySuccessVC>(sharedController());
  popToMyAsset->addTarget<ZQRTransferApplySuccessVC>(
      self, [](ZQRTransferApplySuccessVC& page, uikit::Control& c) {
        page.popToMyAssetBtnAction(static_cast<uikit::Button&>(c));
      },
      uikit::TouchUpInside);
  projectNameLabel->setText(text(headerDic_, "projectName"));
  transferAmountLabel->setText("转让金额：" + text(headerDic_, "amount") + "元");
  tableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));
  tableView->reloadData();
}

void ZQRTransferApplySuccessVC::popToMyAssetBtnAction(uikit::Button&) {
  // Dismissing may drop the last outside reference to the page, and btnClick() is still read after
  // it.
  auto keep = sharedController();
  dissMissShowView();
  if (auto block = btnClick()) block(0);
}

int ZQRTransferApplySuccessVC::numberOfRows(uikit::TableView&, int) { return static_cast<int>(souceArray_.size()); }

std::shared_ptr<uikit::TableViewCell> ZQRTransferApplySuccessVC::cellForRow(uikit::TableView& table,
                                                                          uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRTransferApplySuccessCell>(
      table.dequeueReusableCell(ZQRTransferApplySuccessCell::kReuseIdentifier));
  // Nothing to reuse, or a cell of another type: make a new one from the layout.
  if (!cell) cell = ZQRTransferApplySuccessCell::loadFromLayout();
  // at() throws for a row outside the steps, whereas heightForRow answers 0 for one.
  const auto& entry = souceArray_.at(static_cast<size_t>(indexPath.row));
  cell->tableViewCellTitle(text(entry, "title"), text(entry, "subtitle"), step_,
                           static_cast<int64_t>(souceArray_.size()), indexPath);
  return cell;
}

double ZQRTransferApplySuccessVC::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= souceArray_.size()) return 0;
  // Measures the same text that cellForRow shows, so a numeric subtitle is converted alike in
  // both.
  return ZQRTransferApplySuccessCell::heightForCellWithData(text(souceArray_[indexPath.row], "subtitle"), 0);
}

}  // namespace qf::holdings
