/*
 * Shows an experience order and places it with the order's coupon. viewDidLoad builds the table
 * and its footer button, then requests the order; refeshDate stores the reply and reloads the
 * rows. hasCoupon is the shared test behind the button's state, the second row's content and
 * buyClick, so the three agree. A successful purchase pushes the result page.
 */
#include "features/wealth/ZQRExperEnceInvestmentViewController.h"

#include "features/wealth/PageLabels.h"
#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "features/wealth/ExperienceText.h"
#include "features/wealth/ZQRExperEnceInvestmentTableViewCell.h"
#include "features/wealth/ZQRExperienceResultViewController.h"
#include "features/wealth/net/ZQRFixedPrefixHeard.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;
namespace text = experience_text;

// Registers the page under its name during static initialization; the constant itself is never
// read.
[[maybe_unused]] const bool registeredZQRExperEnceInvestmentViewController =
    platform::ClassRegistry::shared().registerType<ZQRExperEnceInvestmentViewController, uikit::ViewController>(
        "ZQRExperEnceInvestmentViewController", "ZQRBaseViewController");

constexpr int64_t kExperienceOrderType = 5;
// These tags mark the two labels of the coupon row so they can be told apart within the cell.
constexpr int64_t kCaptionTag = 1;
constexpr int64_t kValueTag = 2;

}  // namespace

void ZQRExperEnceInvestmentViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  auto self = std::static_pointer_cast<ZQRExperEnceInvestmentViewController>(sharedController());
  mianTableView = std::make_shared<uikit::TableView>(Rect{0, 0, w, h}, uikit::TableView::Style::Grouped);
  mianTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  mianTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));
  tableFootView = std::make_shared<uikit::View>(Rect{0, 0, w, 100});
  buyBtn = std::make_shared<ui::ZQRButton>(Rect{16, 30, w - 32, 44});
  buyBtn->buttonType_blue();
  buyBtn->setTitle("确认投资");
  // The page owns the button through the footer, so its action must not own the page in return.
  std::weak_ptr<ZQRExperEnceInvestmentViewController> weak = self;
  buyBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->buyClick();
      },
      uikit::TouchUpInside);
  tableFootView->addSubview(buyBtn);
  mianTableView->setTableFooterView(tableFootView);
  view()->addSubview(mianTableView);
  configNavTitle(text::localized("experience_invest_title"));
  // Comes last because the reply handler uses both the button and the table.
  requestNetWork();
}

void ZQRExperEnceInvestmentViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  mianTableView->setFrame(view()->bounds());
}

void ZQRExperEnceInvestmentViewController::requestNetWork() {
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  std::weak_ptr<ZQRExperEnceInvestmentViewController> weak =
      std::static_pointer_cast<ZQRExperEnceInvestmentViewController>(sharedController());
  // Without a session token an empty string is sent, so the server's answer decides what happens.
  // The project and vendor codes must be set before the view loads.
  buy::ZQRPromotionNetworkClient::fetchExperienceOrderWithToken(
      session::ZQRUserInfoCenter::share()->token().value_or(""), projectCode, venderCode, presenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto model = std::dynamic_pointer_cast<ZQRExperienceOrderModel>(object);
        // A failed or mistyped reply leaves the page as it is, and a late one finds the page gone.
        if (page && success && model) page->refeshDate(model);
      });
}

// A coupon object whose fields are all unset counts as no coupon. One filled field is enough, and
// an amount of 0 that is present counts as filled.
bool ZQRExperEnceInvestmentViewController::hasCoupon() const {
  if (!experienceOrdelModel || !experienceOrdelModel->coupon) return false;
  const auto& coupon = *experienceOrdelModel->coupon;
  return !coupon.promotionKey.empty() || !coupon.name.empty() || coupon.prefMoney.has_value();
}

void ZQRExperEnceInvestmentViewController::refeshDate(const std::shared_ptr<ZQRExperienceOrderModel>& model) {
  // Stored before the two calls below, since hasCoupon and the reloaded rows read it from here.
  experienceOrdelModel = model;
  // Without a coupon there is nothing to order with, for good.
  buyBtn->setEnabled(hasCoupon());
  mianTableView->reloadData();
}

// Later sections get a clear 10-point gap, closed by a half-point line along its bottom edge, from
// 9.5 to 10. The first section has no header view.
std::shared_ptr<uikit::View> ZQRExperEnceInvestmentViewController::viewForHeader(uikit::TableView&, int section) {
  if (section == 0) return nullptr;
  const double w = uikit::Screen::width();
  auto header = std::make_shared<uikit::View>(Rect{0, 0, w, 10});
  header->backgroundColor = Color::clear();
  auto line = std::make_shared<uikit::View>(Rect{0, 9.5, w, 0.5});
  line->backgroundColor = Color::rgb(200, 199, 204);
  header->addSubview(line);
  return header;
}

double ZQRExperEnceInvestmentViewController::heightForRow(uikit::TableView&, uikit::IndexPath indexPath) {
  return indexPath.section == 0 ? ZQRExperEnceInvestmentTableViewCell::heightForCell() : 50;
}

std::shared_ptr<uikit::TableViewCell> ZQRExperEnceInvestmentViewController::cellForRow(uikit::TableView& table,
                                                                                         uikit::IndexPath indexPath) {
  const double w = uikit::Screen::width();
  if (indexPath.section == 0) {
    auto cell = std::dynamic_pointer_cast<ZQRExperEnceInvestmentTableViewCell>(
        table.dequeueReusableCell(ZQRExperEnceInvestmentTableViewCell::kIdentifier));
    // Nothing is in the reuse queue at first, so the cell is made through make, which also builds
    // its labels.
    if (!cell) cell = ZQRExperEnceInvestmentTableViewCell::make();
    cell->setExperienceItemName(experItemName);
    // The order is null until the reply arrives; updateDisplay then returns early and the card
    // stays empty.
    cell->initWithData(experienceOrdelModel, indexPath);
    return cell;
  }
  // Returning here for a missing order or coupon is what makes the dereference below valid.
  if (!hasCoupon()) {
    auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, "tableViewIdentifier1");
    cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
    auto note = pageLabel({0, 0, w, 50}, 16, Color::rgb(194, 194, 194), uikit::TextAlignment::Center);
    note->setText(text::localized("experience_money_not_enough"));
    cell->contentView()->addSubview(note);
    return cell;
  }
  const auto& coupon = *experienceOrdelModel->coupon;
  auto cell = std::make_shared<uikit::TableViewCell>(uikit::TableViewCell::Style::Default, "tableViewIdentifier");
  cell->selectionStyle = uikit::TableViewCell::SelectionStyle::None;
  const Color grey = Color::rgb(102, 102, 102);
  // Caption and value each take half the row with a 16-point outer margin. On a 375-point screen
  // they cover 16 to 187.5 and 187.5 to 359.
  auto caption = pageLabel({16, 0, w / 2 - 16, 50}, 16, grey, uikit::TextAlignment::Left);
  caption->tag = kCaptionTag;
  caption->setText(coupon.name.empty() ? text::localized("coupon_experience_hint") : coupon.name);
  auto value = pageLabel({w / 2, 0, w / 2 - 16, 50}, 16, grey, uikit::TextAlignment::Right);
  value->tag = kValueTag;
  // The amount is converted from fen to yuan for display, and a coupon without one shows 0.
  const std::string amount = coupon.prefMoney ? network::fenToYuanTrim(std::to_string(*coupon.prefMoney)) : "0";
  // The text is orange except for its last character, which is grey like the caption.
  value->setAttributedText(text::withTail(text::format("coupon_experience_money_text", amount), Font::system(16),
                                          Color::rgb(255, 77, 15), 1, Font::system(16), grey));
  cell->contentView()->addSubview(caption);
  cell->contentView()->addSubview(value);
  return cell;
}

void ZQRExperEnceInvestmentViewController::buyClick() {
  // The button can be tapped before the order has loaded, as it is first disabled in refeshDate.
  // This check keeps the coupon from being read while there is none.
  if (!hasCoupon()) return;
  const auto& coupon = *experienceOrdelModel->coupon;
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(view());
  buyBtn->showloadingView();
  std::weak_ptr<ZQRExperEnceInvestmentViewController> weak =
      std::static_pointer_cast<ZQRExperEnceInvestmentViewController>(sharedController());
  // The coupon is named by its key behind the "promotion:" prefix. The amount goes out as stored,
  // without the conversion used for display, and a missing one is sent as 0.
  ZQRFixedPrefixHeard::fetchOrderBuy(
      projectCode, venderCode, "promotion:" + coupon.promotionKey, coupon.prefMoney.value_or(0), kExperienceOrderType,
      presenter, [weak](bool success, std::shared_ptr<model::ZQRNetworkModel>) {
        auto page = weak.lock();
        if (!page) return;
        // Ends the loading state before the result is looked at, so after a failure the button is
        // usable for another try.
        page->buyBtn->endlodingView();
        if (!success) return;
        if (auto nav = page->navigationController()) nav->push(std::make_shared<ZQRExperienceResultViewController>(), true);
      });
}

}  // namespace qf::wealth
