/*
 * Shows the outcome of a paid purchase: bank, card and amount in the table's header, the steps as
 * rows and two buttons below. The bank data and the title are read once, in viewDidLoad, so
 * showBankDic has to be called before the view loads; the steps can be replaced later, because
 * setting them reloads the table. The layout builder makes the views and sets them on the page
 * that owns the load. Both buttons end in btnClcik, which dismisses the page and then selects a
 * tab or calls the page's button block.
 */
#include "features/buy/ZQRSuccessPayResultViewController.h"

#include <algorithm>
#include <mutex>

#include "foundation/Decimal.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/PlistFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::buy {

using nlohmann::json;

namespace {

constexpr std::uintmax_t kMaxBankListBytes = 256 * 1024;
constexpr int64_t kWealthTab = 1;
// The tag is all that tells the buttons apart in btnClcik; the left one carries 0.
constexpr int64_t kContinueTag = 1;
const uikit::Color kPaidBlue = uikit::Color::rgb(37, 145, 255);
// Height of the strip under the table. The builder and viewDidLayoutSubviews both use it with an
// offset of 18, which leaves 18 under a 44-point button: 18 + 44 + 18 = 80.
constexpr double kButtonsHeight = 80;

// The page: the step table (its header shows the bank, the card and the
// amount) above the two buttons.
uikit::LayoutLoad buildPaidPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
  root->backgroundColor = uikit::Color::rgb(243, 243, 243);
  auto table = std::make_shared<uikit::TableView>(uikit::Rect{0, 0, w, h - kButtonsHeight});
  table->separatorNone = true;
  table->backgroundColor = uikit::Color::clear();
  auto header = std::make_shared<uikit::View>(uikit::Rect{0, 0, w, 130});
  header->backgroundColor = uikit::Color::white();
  auto icon = std::make_shared<uikit::ImageView>(uikit::Rect{16, 20, 30, 30});
  auto bankName = std::make_shared<uikit::Label>(uikit::Rect{56, 20, w - 72, 20});
  bankName->font = uikit::Font::system(15);
  bankName->textColor = uikit::Color::rgb(51, 51, 51);
  auto card = std::make_shared<uikit::Label>(uikit::Rect{56, 42, w - 72, 18});
  card->font = uikit::Font::system(12);
  card->textColor = uikit::Color::rgb(153, 153, 153);
  auto amount = std::make_shared<uikit::Label>(uikit::Rect{16, 80, w - 32, 24});
  amount->font = uikit::Font::system(18);
  amount->textColor = uikit::Color::rgb(51, 51, 51);
  // Stays on show when viewDidLoad finds no usable amount.
  amount->setText("已支付：--元");
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{icon, bankName, card, amount}) {
    header->addSubview(v);
  }
  // Leaves three gaps of 16. At a width of 375 each button is 163.5 wide, and the right one runs
  // from 195.5 to 359.
  const double buttonWidth = (w - 48) / 2, buttonY = h - kButtonsHeight + 18;
  auto left = std::make_shared<uikit::Button>(uikit::Rect{16, buttonY, buttonWidth, 44});
  left->tag = 0;
  left->setTitle("查看我的");
  left->setTitleColor(kPaidBlue);
  auto right = std::make_shared<ui::ZQRButton>(uikit::Rect{32 + buttonWidth, buttonY, buttonWidth, 44});
  right->tag = kContinueTag;
  right->setTitle("继续理财");
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{table, left, right}) root->addSubview(v);

  // Any other owner, or none, still gets the views by name through the load, but no members are
  // set and the buttons do nothing.
  if (auto page = std::dynamic_pointer_cast<ZQRSuccessPayResultViewController>(owner)) {
    page->table = table;
    page->headerView = header;
    page->bankIcon = icon;
    page->bankNameLabel = bankName;
    page->cardLabel = card;
    page->amountLabel = amount;
    page->leftButton = left;
    page->rightButton = right;
    // The page owns the buttons and they own their actions, so a strong pointer here would be a
    // cycle that keeps the page alive.
    std::weak_ptr<ZQRSuccessPayResultViewController> weak = page;
    for (const std::shared_ptr<uikit::Button>& button : {left, std::static_pointer_cast<uikit::Button>(right)}) {
      button->addAction(
          [weak](uikit::Control& c) {
            // The cast holds because this action is added to buttons only.
            if (auto self = weak.lock()) self->btnClcik(static_cast<const uikit::Button&>(c));
          },
          uikit::TouchUpInside);
    }
  }
  uikit::LayoutLoad load;
  load.topLevelObjects = {root};
  load.connect("view", root);
  load.connect("table", table);
  load.connect("headerView", header);
  load.connect("bankIcon", icon);
  load.connect("bankNameLabel", bankName);
  load.connect("cardLabel", card);
  load.connect("amountLabel", amount);
  load.connect("leftButton", left);
  load.connect("rightButton", right);
  return load;
}

}  // namespace

void ZQRSuccessPayResultViewController::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildPaidPage); });
}

// Gives code and name pairs in file order. A file that cannot be read within the size limit, or
// whose top level is no array, gives an empty list.
std::vector<std::pair<std::string, std::string>> ZQRSuccessPayResultViewController::readBankList(
    const std::filesystem::path& path) {
  std::vector<std::pair<std::string, std::string>> banks;
  auto plist = platform::PlistFile::read(path, kMaxBankListBytes);
  if (!plist || plist->kind != platform::PlistValue::Kind::kArray) return banks;
  for (const auto& bank : plist->items) {
    if (bank.kind != platform::PlistValue::Kind::kDict) continue;
    std::string code, name;
    for (const auto& [key, value] : bank.entries) {
      // Values that are not text are passed over. The bank is still added, with an empty string in
      // place of the code or name it lacks.
      if (!value.isString()) continue;
      if (key == "bankCode") code = value.text;
      if (key == "BankName") name = value.text;
    }
    banks.emplace_back(code, name);
  }
  return banks;
}

// Does not throw: a missing key, a value that is not text and a dictionary that is no object all
// give an empty string. find returns end() for JSON that is not an object.
std::string ZQRSuccessPayResultViewController::text(const json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ZQRSuccessPayResultViewController::showBankDic(const json& bankDic) {
  // Anything but an object is ignored and the earlier data stays.
  if (bankDic.is_object()) bankDic_ = bankDic;
}

void ZQRSuccessPayResultViewController::showResultwithShwoTitlesArray(const json& titles, int64_t step,
                                                                      const std::string& topTitle) {
  titles_.clear();
  if (titles.is_array()) {
    // An entry that is no object becomes an empty one and is not dropped, so the rows keep their
    // places and still match the step count. Three entries with a null in the middle give three
    // rows, the second one blank.
    for (const auto& entry : titles) titles_.push_back(entry.is_object() ? entry : json::object());
  }
  step_ = step;
  topTitle_ = topTitle;
  // Before the view loads there is no table; viewDidLoad does the first reload.
  if (table) table->reloadData();
}

void ZQRSuccessPayResultViewController::loadView() {
  // The layout must be known by name before the next line asks for it.
  registerLayout();
  loadViewFromLayout(kLayoutName);
}

void ZQRSuccessPayResultViewController::viewDidLayoutSubviews() {
  ZQRPayResultBaseViewController::viewDidLayoutSubviews();
  if (!table) return;
  // The builder worked from the screen's size, but the view can be shorter, so the heights are set
  // again from its real bounds. For a view 600 high the table gets 520 and the buttons run from
  // 538 to 582. Their x and width stay as built.
  const uikit::Rect bounds = view()->bounds();
  const double buttonsTop = bounds.height() - kButtonsHeight;
  table->setFrame({0, 0, bounds.width(), buttonsTop});
  for (const std::shared_ptr<uikit::View>& button : {std::static_pointer_cast<uikit::View>(leftButton),
                                                     std::static_pointer_cast<uikit::View>(rightButton)}) {
    uikit::Rect frame = button->frame();
    frame.origin.y = buttonsTop + 18;
    button->setFrame(frame);
  }
}

void ZQRSuccessPayResultViewController::viewDidLoad() {
  ZQRPayResultBaseViewController::viewDidLoad();
  configNavTitle(topTitle_);
  if (!table) return;  // the layout is missing
  leftButton->layer()->cornerRadius = 6;
  leftButton->layer()->borderWidth = 1;
  leftButton->layer()->borderColor = kPaidBlue;
  rightButton->buttonType_blue();
  table->setTableHeaderView(headerView);
  // The table takes shared pointers, so the page passes its own shared handle, cast to each of the
  // two roles.
  auto self = std::static_pointer_cast<ZQRSuccessPayResultViewController>(sharedController());
  table->registerCell(ZQRSuccessPayResultTbleViewCell::kLayoutName,
                      [] { return ZQRSuccessPayResultTbleViewCell::loadFromLayout(); });
  table->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  table->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));

  const std::string code = text(bankDic_, "bank_code");
  std::string bankName;
  if (auto path = platform::Bundle::main().resourcePath(kBankListResource, "plist")) {
    // The first entry with the code wins; with no match the bank's label is left empty.
    for (const auto& [c, name] : readBankList(*path)) {
      if (c == code) {
        bankName = name;
        break;
      }
    }
  }
  bankNameLabel->setText(bankName);
  // An icon the bundle lacks leaves the image view empty.
  bankIconName = "Wallet.bundle/" + code;
  bankIcon->setImage(uikit::Image::named(bankIconName));

  std::string card = text(bankDic_, "card_no");
  // Takes out the mask and the blanks, so "**** **** 1234" becomes "1234". Other characters stay.
  card.erase(std::remove_if(card.begin(), card.end(), [](char c) { return c == '*' || c == ' '; }), card.end());
  cardLabel->setText("尾号 " + card);

  auto amount = bankDic_.find("pay_amount");
  // Only text is accepted; a numeric amount leaves the placeholder.
  if (amount != bankDic_.end() && amount->is_string()) {
    const auto& raw = amount->get_ref<const std::string&>();
    auto yuan = foundation::Decimal::fromString(raw);
    // Accepts digits with at most one dot inside them: "12" and "12.5" pass, while "", ".5", "5.",
    // "-5" and "1e3" do not. The step below cuts the number at its dot and so needs this plain
    // form.
    bool plain = !raw.empty() &&
                 std::all_of(raw.begin(), raw.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
                 std::count(raw.begin(), raw.end(), '.') <= 1 && raw.front() != '.' && raw.back() != '.';
    if (plain && !yuan.isNaN()) {
      // Whole fen only: a fraction of a fen would be read as more fen digits.
      auto fen = yuan.multipliedBy(foundation::Decimal::fromInteger(100)).toString();
      // Cuts, does not round: "12.345" yuan is 1234.5 fen and becomes "1234". Without a dot find
      // gives npos and the whole text is kept.
      fen = fen.substr(0, fen.find('.'));
      amountLabel->setText("已支付：" + network::pointChangeYuan(fen) + "元");
    }
  }
  // Brings in the steps that were handed over before the table existed.
  table->reloadData();
}

int ZQRSuccessPayResultViewController::numberOfRows(uikit::TableView&, int) {
  return static_cast<int>(titles_.size());
}

std::shared_ptr<uikit::TableViewCell> ZQRSuccessPayResultViewController::cellForRow(uikit::TableView& tableView,
                                                                                    uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRSuccessPayResultTbleViewCell>(
      tableView.dequeueReusableCell(ZQRSuccessPayResultTbleViewCell::kLayoutName));
  // An index past the steps gives the cell back unpainted, which avoids reading outside the list.
  if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= titles_.size()) return cell;
  const auto& entry = titles_[indexPath.row];
  // The number of entries goes along as the total, which is how the cell knows the last row and
  // hides the line below it.
  cell->tableViewCellTitle(text(entry, "title"), text(entry, "subtitle"), step_,
                           static_cast<int64_t>(titles_.size()), indexPath);
  return cell;
}

double ZQRSuccessPayResultViewController::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  // The same range test as in cellForRow; a row that is not in the list takes no height.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= titles_.size()) return 0;
  return ZQRSuccessPayResultTbleViewCell::stepHeight(text(titles_[indexPath.row], "subtitle"));
}

void ZQRSuccessPayResultViewController::btnClcik(const uikit::Button& button) {
  // Dismissing may release the last other owner of the page. This pointer keeps it alive to the
  // end of the method, which still reads the button block.
  auto keep = sharedController();
  dissMissShowView();
  // Continuing is dealt with entirely here: the page goes first, then the tab is selected by
  // notification, and the button block is not called.
  if (button.tag == kContinueTag) {
    platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kSelectIndexNotification,
                                                       json(kWealthTab));
    shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultContinueToFinanceClick", "ZQRProductViewController");
    return;
  }
  shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultCheackMineClick", "ZQRMineViewController");
  // Any other tag is left to whoever set the block, which receives the tag; without a block the
  // page is just dismissed.
  if (btnClick()) btnClick()(button.tag);
}

}  // namespace qf::buy
