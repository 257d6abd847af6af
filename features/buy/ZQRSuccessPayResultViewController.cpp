#include "features/buy/ZQRSuccessPayResultViewController.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "network/Decimal.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"

namespace qf::buy {

using nlohmann::json;

namespace {

constexpr std::uintmax_t kMaxBankListBytes = 256 * 1024;
constexpr int64_t kWealthTab = 1;
constexpr int64_t kContinueTag = 1;
const uikit::Color kBlue{37 / 255.0, 145 / 255.0, 1, 1};

std::string nodeText(xmlNodePtr node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string out = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return out;
}

bool named(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNodePtr nextElement(xmlNodePtr node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ZQRSuccessPayResultViewController::readBankList(
    const std::filesystem::path& path) {
  std::vector<std::pair<std::string, std::string>> banks;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return banks;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBankListBytes) return banks;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  // Data only: no network, no entities, no DTD.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "BankList.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return banks;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlNodePtr array = named(root, "plist") ? nextElement(root->children) : nullptr;
  if (named(array, "array")) {
    for (xmlNodePtr dict = nextElement(array->children); dict; dict = nextElement(dict->next)) {
      if (!named(dict, "dict")) continue;
      std::string code, name;
      for (xmlNodePtr key = nextElement(dict->children); key; key = nextElement(key->next)) {
        xmlNodePtr value = nextElement(key->next);
        if (!named(key, "key") || !named(value, "string")) continue;
        const auto k = nodeText(key);
        if (k == "bankCode") code = nodeText(value);
        if (k == "BankName") name = nodeText(value);
        key = value;
      }
      banks.emplace_back(code, name);
    }
  }
  xmlFreeDoc(doc);
  return banks;
}

std::string ZQRSuccessPayResultViewController::text(const json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ZQRSuccessPayResultViewController::showBankDic(const json& bankDic) {
  if (bankDic.is_object()) bankDic_ = bankDic;
}

void ZQRSuccessPayResultViewController::showResultwithShwoTitlesArray(const json& titles, int64_t step,
                                                                      const std::string& topTitle) {
  titles_.clear();
  if (titles.is_array()) {
    for (const auto& entry : titles) titles_.push_back(entry.is_object() ? entry : json::object());
  }
  step_ = step;
  topTitle_ = topTitle;
}

void ZQRSuccessPayResultViewController::viewDidLoad() {
  ZQRPayResultBaseViewController::viewDidLoad();
  configNavTitle(topTitle_);
  bankIcon = std::make_shared<uikit::ImageView>(uikit::Rect{16, 20, 30, 30});
  bankNameLabel = std::make_shared<uikit::Label>(uikit::Rect{56, 20, 200, 20});
  cardLabel = std::make_shared<uikit::Label>(uikit::Rect{56, 42, 200, 20});
  amountLabel = std::make_shared<uikit::Label>(uikit::Rect{16, 70, 343, 24});
  amountLabel->setText("已支付：--元");
  leftButton = std::make_shared<uikit::Button>(uikit::Rect{16, 500, 160, 44});
  rightButton = std::make_shared<uikit::Button>(uikit::Rect{199, 500, 160, 44});
  leftButton->tag = 0;
  leftButton->setTitle("查看我的");
  leftButton->layer()->cornerRadius = 6;
  leftButton->layer()->borderWidth = 1;
  leftButton->layer()->borderColor = kBlue;
  rightButton->tag = kContinueTag;
  rightButton->setTitle("继续理财");
  rightButton->backgroundColor = kBlue;
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{bankIcon, bankNameLabel, cardLabel,
                                                                          amountLabel, leftButton, rightButton}) {
    view()->addSubview(v);
  }
  auto self = std::static_pointer_cast<ZQRSuccessPayResultViewController>(sharedController());
  for (const auto& button : {leftButton, rightButton}) {
    button->addTarget<ZQRSuccessPayResultViewController>(
        self, [](ZQRSuccessPayResultViewController& page, uikit::Control& c) {
          page.btnClcik(static_cast<const uikit::Button&>(c));
        },
        uikit::TouchUpInside);
  }

  const std::string code = text(bankDic_, "bank_code");
  std::string bankName;
  if (auto path = platform::Bundle::main().resourcePath(kBankListResource, "plist")) {
    for (const auto& [c, name] : readBankList(*path)) {
      if (c == code) {
        bankName = name;
        break;
      }
    }
  }
  bankNameLabel->setText(bankName);
  bankIconName = "Wallet.bundle/" + code;
  bankIcon->setImage(uikit::Image::named(bankIconName));

  std::string card = text(bankDic_, "card_no");
  card.erase(std::remove_if(card.begin(), card.end(), [](char c) { return c == '*' || c == ' '; }), card.end());
  cardLabel->setText("尾号 " + card);

  auto amount = bankDic_.find("pay_amount");
  if (amount != bankDic_.end() && amount->is_string()) {
    auto yuan = network::Decimal::fromString(amount->get<std::string>());
    const auto& raw = amount->get_ref<const std::string&>();
    bool plain = !raw.empty() && std::all_of(raw.begin(), raw.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
                 std::count(raw.begin(), raw.end(), '.') <= 1 && raw.front() != '.' && raw.back() != '.';
    if (plain && !yuan.isNaN()) {
      // Whole fen only: a fraction of a fen would be read as more fen digits.
      auto fen = yuan.multipliedBy(network::Decimal::fromInteger(100)).toString();
      fen = fen.substr(0, fen.find('.'));
      amountLabel->setText("已支付：" + network::pointChangeYuan(fen) + "元");
    }
  }
}

std::shared_ptr<ZQRSuccessPayResultTbleViewCell> ZQRSuccessPayResultViewController::cellForRow(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= titles_.size()) return nullptr;
  auto cell = std::make_shared<ZQRSuccessPayResultTbleViewCell>();
  cell->tableViewCellTitle(text(titles_[row], "title"), text(titles_[row], "subtitle"), step_,
                           static_cast<int64_t>(titles_.size()), uikit::IndexPath{0, row});
  return cell;
}

double ZQRSuccessPayResultViewController::heightForRow(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= titles_.size()) return 0;
  return ZQRSuccessPayResultTbleViewCell::stepHeight(text(titles_[row], "subtitle"));
}

void ZQRSuccessPayResultViewController::btnClcik(const uikit::Button& button) {
  auto keep = sharedController();
  dissMissShowView();
  if (button.tag == kContinueTag) {
    platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kSelectIndexNotification,
                                                       json(kWealthTab));
    shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultContinueToFinanceClick", "ZQRProductViewController");
    return;
  }
  shell::ZQRStatistic::zqr_clickName("ZQRWalletPayResultCheackMineClick", "ZQRMineViewController");
  if (btnClick()) btnClick()(button.tag);
}

}  // namespace qf::buy
