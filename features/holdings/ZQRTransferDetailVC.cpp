/*
 * Shows one claim offered for transfer and takes the user through buying it. The claim's detail is
 * fetched first; its reply fills the header, starts the countdown and leads to a second request
 * for the product behind the claim. That second reply supplies the description text and also the
 * codes without which the investment records can't be asked for. Both tabs share section 0 of one
 * table, and projectShowType_ decides which content the row methods return. A purchase passes the
 * agreement tick and the session gate before an order is placed, and the order's status picks the
 * result page.
 */
#include "features/holdings/ZQRTransferDetailVC.h"

#include <algorithm>
#include <cstdio>

#include "features/buy/ZQRNomoalPayResultsViewController.h"
#include "features/buy/ZQRPayOrderManager.h"
#include "features/buy/ZQRPayTrantsManager.h"
#include "features/buy/ZQRSuccessPayResultViewController.h"
#include "features/holdings/TransferContracts.h"
#include "features/holdings/TransferText.h"
#include "features/holdings/net/ZQRTransferDetailModel.h"
#include "features/holdings/net/ZQRTransferNetworkClient.h"
#include "features/wealth/models/ZQRProjecBaseVoModel.h"
#include "features/wealth/models/ZQRProjectDetailPageModel.h"
#include "features/wealth/models/ZQRProjectInvestmentPageModel.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "foundation/DateText.h"
#include "foundation/ZQRTimerManager.h"
#include "network/Functions.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewAnimation.h"
#include "session/SafeHandle.h"
#include "shell/services/ZQRStatistic.h"
#include "shell/startup/ZQRMainViewController.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRButton.h"
#include "ui/categories/NSStringMeasure.h"

namespace qf::holdings {
namespace {

using nlohmann::json;
using uikit::Color;
using uikit::Font;
using uikit::Rect;

// Initialising this constant performs the registration as a side effect. The value itself is never
// read, hence maybe_unused.
[[maybe_unused]] const bool registeredZQRTransferDetailVC = [] {
  ZQRTransferDetailVC::registerPage();
  return true;
}();

const Color kDetailBlue = Color::rgb(17, 123, 206);
const Color kTabBlue = Color::rgb(37, 145, 255);
const Color kGrey = Color::rgb(102, 102, 102);
constexpr double kDetailHeaderHeight = 330;
constexpr double kDetailSmallScreenHeight = 568;
// One pattern serves both to parse the order's processTime and to write the payment time on the
// result page, so the two must change together.
const char* const kPayTime = "yyyy-MM-dd HH:mm:ss";

// The check box of the agreement: tells the page of every new selected state.
class CheckButton : public uikit::Button {
 public:
  using uikit::Button::Button;
  // The base class stores the state first, so a handler that looks at the button already sees the
  // new value. The handler also runs when the state is set to what it already was.
  void setSelected(bool selected) override {
    uikit::Button::setSelected(selected);
    if (onSelected) onSelected(selected);
  }
  std::function<void(bool)> onSelected;
};

std::shared_ptr<uikit::Label> headerLabel(uikit::View& parent, Rect frame, double size, Color color,
                                          uikit::TextAlignment alignment = uikit::TextAlignment::Center) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = Font::system(size);
  label->textColor = color;
  label->textAlignment = alignment;
  label->backgroundColor = Color::clear();
  parent.addSubview(label);
  return label;
}

// Takes fen, as the models carry amounts, and hands the digits as text to the shared money
// formatter.
std::string detailYuan(int64_t fen) { return network::moneyFormatTrimWithComma(std::to_string(fen)); }

// Puts the argument in place of the first %@ only. A format without that mark comes back unchanged
// and the argument is dropped.
std::string localized(const char* key, const std::string& argument) {
  std::string format = platform::Bundle::main().localizedString(key);
  if (const auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, argument);
  return format;
}

// A missing level is looked up as 0, and a level the table has no name for reads "未知", so the
// label is never left without text.
std::string riskText(std::optional<int64_t> level) {
  return wealth::ZQRProjecBaseVoModel::riskLevelName(level.value_or(0)).value_or("未知");
}

// A reply that names no claim: the page keeps what it shows.
bool emptyReply(const ZQRTransferDetailModel& reply) {
  // The two optionals are tested for presence, not value: a reply whose remaining time is 0 still
  // counts as a claim and is shown as sold out.
  return reply.transferCode.empty() && reply.projectCode.empty() && reply.displayCode.empty() && reply.name.empty() &&
         !reply.transMoney && !reply.leftTransferDate;
}

}  // namespace

void ZQRTransferDetailVC::registerPage() {
  platform::ClassRegistry::shared().registerType<ZQRTransferDetailVC, uikit::ViewController>(kClassName,
                                                                                             "ZQRBaseViewController");
}

// The timer exists only once a detail reply has arrived, so a page closed before that has nothing
// to stop.
ZQRTransferDetailVC::~ZQRTransferDetailVC() {
  if (mageger_) mageger_->invalidate();
}

// Hours are not split into days, and anything below one second gives all zeros. For example 90061
// seconds is 25 hours with 61 seconds left over, shown as 25时01分01秒.
std::string ZQRTransferDetailVC::countdownText(int64_t seconds) {
  const long long r = seconds < 1 ? 0 : seconds;
  const long long hours = r / 3600;
  char text[64];
  std::snprintf(text, sizeof text, "%02lld时%02lld分%02lld秒", hours, (r - hours * 3600) / 60, (r - hours * 3600) % 60);
  return text;
}

void ZQRTransferDetailVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  // The view may have no size yet at this point, so the screen's height stands in for placing the
  // table and the buy button.
  const double h = view()->bounds().height() > 0 ? view()->bounds().height() : uikit::Screen::height();
  configNavTitle(projectName);
  auto page = self();
  std::weak_ptr<ZQRTransferDetailVC> weak = page;

  projectDetailTableView = std::make_shared<uikit::TableView>(Rect{0, 0, w, h - 50}, uikit::TableView::Style::Plain);
  projectDetailTableView->separatorNone = true;
  projectDetailTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(page));
  projectDetailTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(page));
  view()->addSubview(projectDetailTableView);
  // The bottom inset of 50 equals the buy button's height, so the last row isn't covered by it.
  projectDetailTableView->pinEdges(view(), {0, 0, 50, 0});
  // Blue above the header too, so pulling down shows no white gap.
  auto blue = std::make_shared<uikit::View>(Rect{0, -200, w, 300});
  blue->backgroundColor = kDetailBlue;
  projectDetailTableView->insertSubview(blue, 0);
  // Needs the table to exist, since it installs the header there, and must run before the lines
  // below that use checkBtn.
  buildHeader();

  investBtn = std::make_shared<ui::ZQRButton>(Rect{0, h - 50, w, 50});
  investBtn->buttonType_blue();
  investBtn->noneCorners();
  investBtn->setTitle("立即购买");
  investBtn->addAction(
      [weak](uikit::Control&) {
        if (auto alive = weak.lock()) alive->investBtnAction();
      },
      uikit::TouchUpInside);
  view()->addSubview(investBtn);
  investBtn->pin(uikit::LayoutAttribute::Left, view(), uikit::LayoutAttribute::Left);
  investBtn->pin(uikit::LayoutAttribute::Right, view(), uikit::LayoutAttribute::Right);
  investBtn->pin(uikit::LayoutAttribute::Bottom, view(), uikit::LayoutAttribute::Bottom);
  investBtn->setDimension(uikit::LayoutAttribute::Height, 50);

  // The agreement starts ticked; the buy button follows every change of it.
  checkBtn->setSelected(true);
  // The cast holds because buildHeader puts a CheckButton into checkBtn. A plain Button there
  // would make this undefined behaviour.
  static_cast<CheckButton&>(*checkBtn).onSelected = [weak](bool selected) {
    if (auto alive = weak.lock(); alive && alive->investBtn) alive->investBtn->setEnabled(selected);
  };

  sectionHeaderView = std::make_shared<uikit::View>(Rect{0, 0, w, 44});
  sectionHeaderView->backgroundColor = Color::white();
  const char* titles[2] = {"项目描述", "投资记录"};
  for (int i = 0; i < 2; ++i) {
    auto button = std::make_shared<uikit::Button>(Rect{w / 2 * i, 0, w / 2, 42});
    // titleBtnAction stores this tag in projectShowType_, so the tags must stay the values that
    // the row methods and exposeShownTab compare against.
    button->tag = kDescriptionTab + i;
    button->setTitle(titles[i]);
    button->setTitleColor(kGrey);
    button->setTitleColor(kTabBlue, uikit::Selected);
    button->setSelected(i == 0);
    button->addAction(
        [weak](uikit::Control& control) {
          if (auto alive = weak.lock()) alive->titleBtnAction(static_cast<uikit::Button&>(control));
        },
        uikit::TouchUpInside);
    sectionHeaderView->addSubview(button);
    tabButtons[static_cast<size_t>(i)] = button;
  }
  titleLine = std::make_shared<uikit::View>(Rect{0, 42.5, w / 2, 1.5});
  titleLine->backgroundColor = kTabBlue;
  sectionHeaderView->addSubview(titleLine);

  projectShowType_ = kDescriptionTab;
  footer_ = ui::PlDIYAutoFooter::footerWithRefreshingBlock([weak] {
    if (auto alive = weak.lock()) alive->loadMoreInvestList();
  });
  projectDetailTableView->addSubview(footer_);
  // The page opens on the description, which has no further pages to load. titleBtnAction shows
  // the footer again for the records.
  footer_->setFooterHidden(true);

  bFirstLoadInvestList_ = true;
  requestDetail();
}

void ZQRTransferDetailVC::buildHeader() {
  const double w = uikit::Screen::width();
  auto header = std::make_shared<uikit::View>(Rect{0, 0, w, kDetailHeaderHeight});
  header->backgroundColor = Color::white();
  auto top = std::make_shared<uikit::View>(Rect{0, 0, w, 170});
  top->backgroundColor = kDetailBlue;
  header->addSubview(top);
  const Color white = Color::white();
  const Color light = Color::rgb(190, 220, 250);
  headerLabel(*top, {0, 12, w, 16}, 12, light)->setText("预期年化收益率");
  yieldLabel = headerLabel(*top, {0, 30, w, 40}, 36, white);
  leftTransferDateLabel = headerLabel(*top, {0, 74, w, 16}, 12, light);
  saleOutLabel = headerLabel(*top, {w - 80, 12, 70, 20}, 12, white);
  saleOutLabel->setText("已售罄");
  saleOutLabel->hidden = true;
  // Three columns, a third of the screen each.
  const char* captions[3] = {"转让价格(元)", "风险等级", "剩余期限(天)"};
  // Pointers to the label members, in the order of the captions, let the loop create each label
  // and store it in its member. Reordering one array without the other would put values under the
  // wrong caption.
  std::shared_ptr<uikit::Label>* values[3] = {&transferMoneyLabel, &riskBankLabel, &leftDaysLabel};
  for (int i = 0; i < 3; ++i) {
    headerLabel(*top, {w / 3 * i, 110, w / 3, 16}, 12, light)->setText(captions[i]);
    *values[i] = headerLabel(*top, {w / 3 * i, 130, w / 3, 22}, 16, white);
  }
  const Color dark = Color::rgb(51, 51, 51);
  headerLabel(*header, {16, 180, 80, 18}, 13, kGrey, uikit::TextAlignment::Left)->setText("本金");
  originalMoneyLabel = headerLabel(*header, {96, 180, w - 112, 18}, 13, dark, uikit::TextAlignment::Right);
  headerLabel(*header, {16, 202, 80, 18}, 13, kGrey, uikit::TextAlignment::Left)->setText("已获利息");
  proceedsLabel = headerLabel(*header, {96, 202, w - 112, 18}, 13, dark, uikit::TextAlignment::Right);
  headerLabel(*header, {16, 224, 80, 18}, 13, kGrey, uikit::TextAlignment::Left)->setText("预期收益");
  exceptAddLabel = headerLabel(*header, {96, 224, w - 112, 18}, 13, dark, uikit::TextAlignment::Right);
  headerLabel(*header, {16, 246, 80, 18}, 13, kGrey, uikit::TextAlignment::Left)->setText("再转让条件");
  transAgainCondLabel = headerLabel(*header, {96, 246, w - 112, 18}, 13, dark, uikit::TextAlignment::Right);
  moneyLabel = headerLabel(*header, {16, 268, w - 32, 22}, 16, dark, uikit::TextAlignment::Left);
  moneyLeadingCons = uikit::LayoutConstraint::make(moneyLabel, uikit::LayoutAttribute::Leading,
                                                   uikit::LayoutRelation::Equal, header,
                                                   uikit::LayoutAttribute::Leading, 1, 16);
  // Screens up to 568 high get a left margin of 5 instead of 16. The constant is changed before
  // the constraint is activated, so the label is laid out only once.
  if (uikit::Screen::height() <= kDetailSmallScreenHeight) moneyLeadingCons->setConstant(5);
  moneyLeadingCons->activate();
  // Placed by its leading edge alone, the label would shrink to its text.
  moneyLabel->setDimension(uikit::LayoutAttribute::Width, w - 32);
  moneyLabel->setDimension(uikit::LayoutAttribute::Height, 22);

  auto check = std::make_shared<CheckButton>(Rect{16, 296, 20, 20});
  check->setImage(uikit::Image::named("agreement_unselected"));
  check->setImage(uikit::Image::named("agreement_selected"), uikit::Selected);
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  check->addAction(
      [weak](uikit::Control&) {
        if (auto alive = weak.lock()) alive->checkBtnAction();
      },
      uikit::TouchUpInside);
  header->addSubview(check);
  checkBtn = check;
  protocolLLabel = ui::ZQRSImplifyTextLink::initWithFrame({40, 296, w - 52, 20});
  protocolLLabel->font = Font::system(12);
  header->addSubview(protocolLLabel);
  // Kept in a member because the contract line may wrap: 20 is one line's height, and
  // protocolProcess sets the real one once the contract names are known.
  protocolHeightCons = uikit::LayoutConstraint::size(protocolLLabel, uikit::LayoutAttribute::Height, 20);
  projectDetailTableView->setTableHeaderView(header);
}

void ZQRTransferDetailVC::viewDidAppear(bool animated) {
  ZQRBaseViewController::viewDidAppear(animated);
  exposeShownTab();
}

// Reports the tab now in view. It runs on each appearance of the page and on a real change of tab,
// so returning from another page counts as a new exposure.
void ZQRTransferDetailVC::exposeShownTab() {
  shell::ZQRStatistic::zqr_exposeName(projectShowType_ == kRecordsTab ? "IdTransferDetail_InvestListShow"
                                                                      : "IdTransferDetail_ProjectDescShow");
}

void ZQRTransferDetailVC::afreshNetWorkRequest(const std::shared_ptr<uikit::View>&) { requestDetail(); }

void ZQRTransferDetailVC::requestDetail() {
  // A retry can come while the previous request is still running. Cancelling that one keeps two
  // replies from competing to fill the page.
  if (requestTask_ && !requestTask_->finished()) requestTask_->cancel();
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  requestTask_ = ZQRTransferNetworkClient::fetchTransferDetail(
      transferCode, network::ZQRNetworkStatePresenter::initWithDefaultViews(view()),
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto reply = std::dynamic_pointer_cast<ZQRTransferDetailModel>(object);
        // On failure, or on a reply without a claim, the model shown so far stays in place and the
        // product isn't requested.
        if (!page || !success || !reply || emptyReply(*reply)) return;
        page->detailModel_ = reply;
        // detailModel_ has to be set before both calls: refreshUI dereferences it without a check,
        // and requestProduct reads the product's codes from it.
        page->refreshUI();
        page->requestProduct();
      });
}

// Asks for the product by the codes of the claim. The reply feeds the description row, the risk
// flag given to the gate, and productCodes.
void ZQRTransferDetailVC::requestProduct() {
  if (!detailModel_) return;
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  wealth::ZQRFixedPrefixHeard::fetchProjectPageDetail(
      detailModel_->displayCode, detailModel_->venderCode, nullptr,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto reply = std::dynamic_pointer_cast<wealth::ZQRProjectDetailPageModel>(object);
        if (!page || !success || !reply) return;
        page->detailPageModel_ = reply;
        page->projectDetailTableView->reloadSection(0, uikit::TableView::RowAnimation::Fade);
      });
}

// Fills the header from detailModel_, which must not be null. Amounts and days that the reply
// leaves out show as "-", while a missing resale condition leaves its label empty.
void ZQRTransferDetailVC::refreshUI() {
  const auto& d = *detailModel_;
  createTimer();
  // A missing remaining time is treated like 0, so the sold-out mark shows. For a claim still on
  // sale, the countdown's handler reveals the mark when it reaches 0.
  saleOutLabel->hidden = d.leftTransferDate.value_or(0) != 0;
  yieldLabel->setText(d.yield + "%");
  transferMoneyLabel->setText(d.transMoney ? detailYuan(*d.transMoney) : "-");
  riskBankLabel->setText(riskText(d.riskBank));
  leftDaysLabel->setText(d.leftDays ? std::to_string(*d.leftDays) : "-");
  originalMoneyLabel->setText(d.corpusMoney ? localized("coupon_experience_money_text", detailYuan(*d.corpusMoney)) : "-");
  proceedsLabel->setText(d.proceeds ? localized("coupon_experience_money_text", detailYuan(*d.proceeds)) : "-");
  transAgainCondLabel->setText(d.transAgainCond ? "持有后" + std::to_string(*d.transAgainCond) + "天" : "");
  int64_t expected = 0;
  try {
    // The expected income arrives as text. stoll reads the leading whole number, so "1200.5" gives
    // 1200 fen. Text that doesn't start with a number, or a number too large, throws and ends as
    // 0.
    expected = d.projectExpected.empty() ? 0 : std::stoll(d.projectExpected);
  } catch (...) {
    expected = 0;
  }
  exceptAddLabel->setText(detailYuan(expected) + "元");
  const std::string caption = "实付金额：";
  // Reuses the text of the price label, so that label must be set earlier in this method or the
  // amount to pay would show an old price.
  uikit::AttributedString money(caption + transferMoneyLabel->text() + "元",
                                textAttributes(Color::rgb(254, 78, 78), Font::system(16)));
  // Attribute ranges count UTF-16 units, not bytes. The caption is 5 units long but 15 bytes in
  // UTF-8, so using size() would colour part of the amount grey as well.
  money.addAttributes({0, uikit::utf16::length(caption)}, textAttributes(Color::rgb(102, 102, 102), Font::system(12)));
  moneyLabel->setAttributedText(money);
  protocolProcess();
}

void ZQRTransferDetailVC::createTimer() {
  // The reply gives milliseconds and the timer counts seconds; the division drops the rest, so
  // 90500 becomes 90.
  timeGap_ = detailModel_->leftTransferDate.value_or(0) / 1000;
  // A later reply, after a retry for instance, reuses the same timer object instead of adding
  // another. The handler is set before the countdown starts, so no tick is missed.
  if (!mageger_) mageger_ = foundation::ZQRTimerManager::create();
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  mageger_->setTimerFire([weak](int64_t secondsLeft) {
    auto page = weak.lock();
    if (!page) return;
    page->leftTransferDateLabel->setText(countdownText(secondsLeft));
    if (secondsLeft == 0) page->saleOutLabel->hidden = false;
  });
  mageger_->createtimer(timeGap_);
}

void ZQRTransferDetailVC::protocolProcess() {
  const auto& contracts = detailModel_->contactList;
  if (!contracts || contracts->empty()) {
    // Hiding the box doesn't change its selected state, which investBtnAction still reads. With
    // the initial tick in place, a claim without contracts can be bought.
    checkBtn->hidden = true;
    return;
  }
  checkBtn->hidden = false;
  std::vector<std::string> pieces;
  for (const auto& contract : *contracts) {
    pieces.push_back(localized("transfer_detail_single_contract", contract.contractName));
  }
  // Must match the label's width in buildHeader: 40 on the left and 12 on the right. With another
  // width the measured height would not fit the wrapped text.
  const double width = uikit::Screen::width() - 52;
  const double height =
      showContractLine(*protocolLLabel, "本人同意", pieces, "，且已理解上述内容，并承担相关风险", Color::rgb(51, 51, 51),
                       kTabBlue, width, std::static_pointer_cast<ui::ZQRSImplifyTextLinkDelegate>(self()));
  // The height goes into both the constraint and the frame, so the label has its new size at once
  // and keeps it at the next layout pass.
  protocolHeightCons->setConstant(height);
  auto frame = protocolLLabel->frame();
  frame.size = {width, height};
  protocolLLabel->setFrame(frame);
  protocolLLabel->setNeedsDisplay();
}

// Called for a tap on a contract name, because protocolProcess passes the page as the line's
// delegate. The text of the link is what identifies the contract.
void ZQRTransferDetailVC::coreLabel(ui::ZQRSImplifyTextLink&, const std::string& linkStr, uikit::TextRange) {
  if (detailModel_ && detailModel_->contactList)
    openLinkedContract(*detailModel_->contactList, linkStr, navigationController());
}

// Only flips the state. The handler set in viewDidLoad then enables or disables the buy button.
void ZQRTransferDetailVC::checkBtnAction() { checkBtn->setSelected(!checkBtn->selected()); }

// Switches the tab, loading its content if it isn't there yet. A tap on the tab already open still
// counts as a click and refreshes the section, but isn't reported as a new exposure.
void ZQRTransferDetailVC::titleBtnAction(uikit::Button& button) {
  const int64_t tag = button.tag;
  const bool changed = tag != projectShowType_;
  // Set before any reload below, because the table's row methods read it to decide what to show.
  projectShowType_ = tag;
  if (changed) exposeShownTab();
  for (const auto& tab : tabButtons) tab->setSelected(tab->tag == tag);
  footer_->setFooterHidden(tag == kDescriptionTab);
  if (tag == kDescriptionTab) {
    shell::ZQRStatistic::zqr_clickName("IdTransferDetail_ProjectDescClick",
                                       std::string("IdTransferDetail_ProjectDescShow"));
    if (!detailPageModel_) {
      requestProduct();
    } else {
      projectDetailTableView->reloadSection(0, uikit::TableView::RowAnimation::Fade);
    }
  } else {
    shell::ZQRStatistic::zqr_clickName("IdTransferDetail_InvestListClick",
                                       std::string("IdTransferDetail_InvestListShow"));
    if (bFirstLoadInvestList_) {
      bFirstLoadInvestList_ = false;
      reloadInvestList();
    } else if (!detailInvestModel_) {
      // A first load that failed, or that had no product codes yet, left no model, so each further
      // tap on the tab tries again.
      reloadInvestList();
    } else {
      projectDetailTableView->reloadSection(0, uikit::TableView::RowAnimation::Fade);
    }
  }
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  uikit::ViewAnimation::animate(0.25, [weak, tag] {
    if (auto alive = weak.lock()) alive->placeTitleLine(tag);
  });
}

// Centres the line under its tab. On a screen 320 wide the description's centre is 80, so the line
// starts at 0; the records' centre is 240, so it starts at 160.
void ZQRTransferDetailVC::placeTitleLine(int64_t tag) {
  const double w = uikit::Screen::width();
  const double centre = tag == kDescriptionTab ? w / 4 : 3 * w / 4;
  titleLine->setFrame({centre - w / 4, 42.5, w / 2, 1.5});
}

// True only when the product reply has arrived and holds both codes. On false the outputs may be
// partly filled, so callers must not use them.
bool ZQRTransferDetailVC::productCodes(std::string& displayCode, std::string& venderCode) const {
  if (!detailPageModel_ || !detailPageModel_->projectVo) return false;
  displayCode = detailPageModel_->projectVo->displayCode;
  venderCode = detailPageModel_->projectVo->venderCode;
  return !displayCode.empty() && !venderCode.empty();
}

void ZQRTransferDetailVC::reloadInvestList() {
  std::string displayCode, venderCode;
  if (!productCodes(displayCode, venderCode)) {
    // The tab has already changed, so the table must be redrawn even without a request; with no
    // records it then shows the empty notice.
    projectDetailTableView->reloadData();
    return;
  }
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  wealth::ZQRFixedPrefixHeard::fetchProjectInvestmentsPageWithDisplayCode(
      displayCode, venderCode, 1, kPageSize, nullptr,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto reply = std::dynamic_pointer_cast<wealth::ZQRProjectInvestmentPageModel>(object);
        if (!page || !success || !reply) return;
        // Page 1 replaces the whole model, whereas loadMoreInvestList adds to it.
        page->detailInvestModel_ = reply;
        page->projectDetailTableView->reloadData();
        // Missing counts are read as 0, so a reply without paging data ends the list. Page 1 of 3
        // leaves the footer ready for more.
        if (reply->currentPageNo.value_or(0) < reply->totalPageCount.value_or(0)) {
          page->footer_->resetNoMoreData();
        } else {
          page->footer_->endRefreshingWithNoMoreData();
        }
      });
}

// Fetches the page after the last one held. The footer is already refreshing when this runs, so
// every way out has to end that state or it would keep spinning.
void ZQRTransferDetailVC::loadMoreInvestList() {
  if (!detailInvestModel_) {
    footer_->endRefreshing();
    return;
  }
  const auto& model = *detailInvestModel_;
  std::string displayCode, venderCode;
  // On page 3 of 3 nothing is requested and the footer is told that the list is complete. The same
  // happens when the paging counts are missing.
  if (model.currentPageNo.value_or(0) >= model.totalPageCount.value_or(0) || !productCodes(displayCode, venderCode)) {
    footer_->endRefreshing();
    footer_->endRefreshingWithNoMoreData();
    return;
  }
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  wealth::ZQRFixedPrefixHeard::fetchProjectInvestmentsPageWithDisplayCode(
      displayCode, venderCode, model.currentPageNo.value_or(0) + 1, kPageSize,
      network::ZQRNetworkErrorMessagePresenter::initWithMessage(view()),
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Comes before the checks of the reply, so that a failed request stops the footer too.
        page->footer_->endRefreshing();
        auto reply = std::dynamic_pointer_cast<wealth::ZQRProjectInvestmentPageModel>(object);
        // The stored page number isn't advanced here, so after a failed or empty reply the next
        // pull asks for the same page again.
        if (!success || !reply || !reply->investmentList || reply->investmentList->empty()) return;
        auto& shown = *page->detailInvestModel_;
        shown.totalPageCount = reply->totalPageCount;
        shown.totalCount = reply->totalCount;
        shown.currentPageNo = reply->currentPageNo;
        shown.pageSize = reply->pageSize;
        if (!shown.investmentList) shown.investmentList.emplace();
        // Taken before the insert below, since it is both the test for rows already on screen and
        // the index of the first new row.
        const size_t before = shown.investmentList->size();
        auto& table = *page->projectDetailTableView;
        // Rows go in after the records shown; the "暂无数据" row is no record.
        const bool rowsShown = page->projectShowType_ == kRecordsTab && before > 0 &&
                               table.numberOfRows(0) == static_cast<int>(before);
        shown.investmentList->insert(shown.investmentList->end(), reply->investmentList->begin(),
                                     reply->investmentList->end());
        // The table is then showing the description or the one-row notice, so its rows don't
        // correspond to records and inserting after them would not add up; a full reload is
        // needed.
        if (!rowsShown) {
          table.reloadData();
          return;
        }
        std::vector<uikit::IndexPath> rows;
        // With 20 records shown and 5 added, these are rows 20 to 24. The list has already grown,
        // so numberOfRows answers 25 when the table asks.
        for (size_t i = before; i < shown.investmentList->size(); ++i) rows.push_back({0, static_cast<int>(i)});
        table.insertRows(rows, uikit::TableView::RowAnimation::None);
      });
}

// Never returns 0: the description takes one row, and an empty or missing record list takes one
// for the notice that cellForRow supplies.
int ZQRTransferDetailVC::numberOfRows(uikit::TableView&, int) {
  if (projectShowType_ == kDescriptionTab) return 1;
  const size_t records =
      detailInvestModel_ && detailInvestModel_->investmentList ? detailInvestModel_->investmentList->size() : 0;
  return records == 0 ? 1 : static_cast<int>(records);
}

// Record rows are 60 high, which the separator at 59.5 in cellForRow relies on. The description
// row is its measured text plus 17, but at least 256: text 300 high gives 317, text 100 high gives
// 256.
double ZQRTransferDetailVC::heightForRow(uikit::TableView&, uikit::IndexPath) {
  if (projectShowType_ != kDescriptionTab) return 60;
  std::string desc;
  if (detailPageModel_ && detailPageModel_->projectVo) desc = detailPageModel_->projectVo->desc;
  if (desc.empty()) desc = "暂无信息";
  const double h = uikit::stringHeightWithFont(desc, Font::system(12), uikit::Screen::width() - 32);
  return std::max(h + 17, 256.0);
}

std::shared_ptr<uikit::TableViewCell> ZQRTransferDetailVC::cellForRow(uikit::TableView& table,
                                                                      uikit::IndexPath indexPath) {
  const double w = uikit::Screen::width();
  if (projectShowType_ == kDescriptionTab) {
    auto cell = std::dynamic_pointer_cast<wealth::ZQRProductIntroduction>(
        table.dequeueReusableCell(wealth::ZQRProductIntroduction::kIdentifier));
    if (!cell) cell = wealth::ZQRProductIntroduction::make();
    cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
    cell->separatorInset = {0, w, 0, 0};
    std::string desc;
    if (detailPageModel_ && detailPageModel_->projectVo) desc = detailPageModel_->projectVo->desc;
    cell->setDescription(desc.empty() ? "暂无信息" : desc);
    return cell;
  }
  const auto* records = detailInvestModel_ && detailInvestModel_->investmentList ? &*detailInvestModel_->investmentList
                                                                               : nullptr;
  if (!records || records->empty()) {
    return wealth::ZQRIntroductionTableViewCell::noRecordsCell(w);
  }
  auto cell = std::dynamic_pointer_cast<wealth::ZQRIntroductionTableViewCell>(
      table.dequeueReusableCell(wealth::ZQRIntroductionTableViewCell::kIdentifier));
  if (!cell) {
    cell = wealth::ZQRIntroductionTableViewCell::make();
    // Added only when the cell is created. A reused cell already has its line, and adding it
    // outside this block would pile up one more at each reuse.
    auto line = std::make_shared<uikit::View>(Rect{10, 59.5, w - 10, 0.5});
    line->backgroundColor = Color::rgb(226, 226, 226);
    cell->contentView()->addSubview(line);
  }
  // Keeps the index inside the list: with 5 records, row 7 gives record 4. The empty case has
  // returned above, so the upper bound is at least 0, as clamp requires.
  const auto row = static_cast<size_t>(std::clamp(indexPath.row, 0, static_cast<int>(records->size()) - 1));
  cell->initWithData((*records)[row], indexPath);
  return cell;
}

// Counts the click first, then stops without a message if the agreement isn't ticked. The order is
// placed only from the gate's callback.
void ZQRTransferDetailVC::investBtnAction() {
  shell::ZQRStatistic::zqr_clickName("IdTransferDetail_BuyClick", std::string("ZQRWalletExpose"));
  if (!checkBtn->selected()) return;
  auto gate = session::SafeHandle::share();
  // The gate is shared, so its level and flag are set at each tap, as null when unknown, before it
  // is presented; otherwise values from another product could remain.
  gate->setProductLevel(detailModel_ && detailModel_->riskBank ? json(*detailModel_->riskBank) : json());
  // The flag is 1 while the product hasn't loaded. Once it has, the product's own flag is used, or
  // null if it carries none.
  json riskFlag = 1;
  if (detailPageModel_) {
    const auto& vo = detailPageModel_->projectVo;
    riskFlag = vo && vo->riskFlag ? json(*vo->riskFlag) : json();
  }
  gate->setRiskFlag(riskFlag);
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  session::SafeHandle::presentWithStep(0, [weak](int kind, const json&) {
    auto page = weak.lock();
    // Only kind 1 lets the purchase go on. With any other outcome the button never enters its
    // loading state, so there is nothing to undo.
    if (!page || kind != 1) return;
    page->investBtn->showloadingView();
    page->placeOrder();
  });
}

// Expects the buy button to be in its loading state already, and ends it either here, if codes are
// missing, or in the order manager's first callback.
void ZQRTransferDetailVC::placeOrder() {
  const auto& d = detailModel_;
  if (!d || d->transferCode.empty() || d->projectCode.empty() || d->venderCode.empty()) {
    // Without its codes no order can be made: the user can try again later.
    investBtn->endlodingView();
    network::Functions::infoHandle("服务异常，请一会再试");
    return;
  }
  std::weak_ptr<ZQRTransferDetailVC> weak = self();
  auto manager = buy::ZQRPayOrderManager::make();
  manager->setCancleSDK([weak] {
    if (auto page = weak.lock()) page->returnFromWallet();
  });
  // The amount is sent as plain fen, not as the formatted yuan of the header, and is left out
  // entirely when the claim has no price.
  const std::optional<std::string> amount =
      d->transMoney ? std::optional<std::string>(std::to_string(*d->transMoney)) : std::nullopt;
  manager->OrdAndPayProjectCode(
      d->projectCode, d->venderCode, kOrderType, amount, "transfer:" + d->transferCode, self(),
      [weak](bool, std::shared_ptr<model::ZQRNetworkModel>) {
        if (auto page = weak.lock()) page->investBtn->endlodingView();
      },
      [weak](const json& result, int64_t status) {
        if (auto page = weak.lock()) page->showResult(result, status);
      });
}

// Pops back to a page of this class found by name in the stack, so pages opened above it are
// closed together. If there is none, it goes to the root.
void ZQRTransferDetailVC::returnFromWallet() {
  auto nav = navigationController();
  if (!nav) return;
  for (const auto& page : nav->viewControllers()) {
    if (page->className() == kClassName) {
      nav->popTo(page, true);
      return;
    }
  }
  nav->popToRoot(true);
}

void ZQRTransferDetailVC::showResult(const json& result, int64_t status) {
  // A result that isn't an object becomes an empty one, so the lookups below find nothing and the
  // fallbacks apply.
  const json dictionary = result.is_object() ? result : json::object();
  std::weak_ptr<uikit::ViewController> weakSelf = sharedController();
  // Status 0 is the only success. Any other value goes to the general result page, with the
  // message from the result if it is text and an empty one otherwise.
  if (status != 0) {
    std::string message;
    if (auto it = dictionary.find("error_message"); it != dictionary.end() && it->is_string()) message = *it;
    auto other = std::make_shared<buy::ZQRNomoalPayResultsViewController>();
    other->showPayResultWith(status, message, kOrderType);
    other->showViewControllerBtnClickBlock([](int64_t) {
      platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kTransactionRecordsNotification,
                                                         json(2));
    });
    resultPage_ = other;
    return;
  }
  using foundation::DateText;
  // The current time is the fallback. It gives way to processTime only when that is text and
  // parses in the expected pattern, so a malformed time is never shown.
  std::string paidAt = DateText::format(platform::RunLoop::main().wallNow(), kPayTime, DateText::Regime::Fixed);
  if (auto it = dictionary.find("processTime"); it != dictionary.end() && it->is_string()) {
    if (auto date = DateText::parse(it->get<std::string>(), kPayTime, DateText::Regime::Fixed)) {
      paidAt = DateText::format(*date, kPayTime, DateText::Regime::Fixed);
    }
  }
  auto success = std::make_shared<buy::ZQRSuccessPayResultViewController>();
  success->showBankDic(dictionary);
  // The json library reads each inner list of key and value pairs as an object, so this makes an
  // array of two steps, each with a title and a subtitle.
  success->showResultwithShwoTitlesArray(
      json::array({{{"title", "支付完成"}, {"subtitle", paidAt}}, {{"title", "购买成功"}, {"subtitle", ""}}}), 1,
      "支付结果");
  // Button 0 selects the user's own tab through a notification; any other button leaves by
  // popping. The page is captured weakly because it holds the result page, which holds this block,
  // and a strong capture would keep them all alive.
  success->showViewControllerBtnClickBlock([weakSelf](int64_t tag) {
    if (tag == 0) {
      platform::NotificationCenter::defaultCenter().post(shell::ZQRMainViewController::kSelectIndexNotification,
                                                         json(shell::ZQRMainViewController::kMineTabIndex));
      return;
    }
    if (auto page = weakSelf.lock()) buy::popViewControllWithActionType(*page, 2);
  });
  resultPage_ = success;
}

}  // namespace qf::holdings
