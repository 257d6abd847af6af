/*
 * Shows one project and leads from it to its order page. viewDidLoad builds a gradient header, a
 * table with the foldable description and a disabled buy button, then sends a request with the
 * codes from the route. The reply is kept in detailModel_, which the table callbacks and the buy
 * button read, while refeshSouceDate fills the header labels and the rating bar. The fold has no
 * field of its own: it is the selected state of rightBtn.
 */
#include "features/wealth/ZQRExperienceDetailViewController.h"

#include <cmath>

#include "features/wealth/PageLabels.h"
#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "features/wealth/ExperienceText.h"
#include "features/wealth/ZQRExperEnceInvestmentViewController.h"
#include "features/wealth/ZQRExperienceDetailViewCell.h"
#include "network/NSStringCommon.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/SafeHandle.h"
#include "shell/routing/UIViewControllerZQRBus.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;
namespace text = experience_text;

[[maybe_unused]] const bool registeredZQRExperienceDetailViewController =
    platform::ClassRegistry::shared().registerType<ZQRExperienceDetailViewController, uikit::ViewController>(
        "ZQRExperienceDetailViewController", "ZQRBaseViewController");

}  // namespace

// The order matters: the table callbacks read rightBtn and sectionView, so both exist before the
// table is given its data source and delegate. The request goes last, since its reply writes to
// the views made here.
void ZQRExperienceDetailViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  auto self = std::static_pointer_cast<ZQRExperienceDetailViewController>(sharedController());
  tableViewHeardView = std::make_shared<uikit::View>(Rect{0, 0, w, 220});
  titleName = pageLabel({16, 20, w - 32, 24}, 17, Color::white());
  rateLable = pageLabel({16, 60, w / 2 - 16, 40}, 17, Color::white());
  daysNumLabel = pageLabel({w / 2, 60, w / 2 - 16, 40}, 17, Color::white());
  amuoutLable = pageLabel({16, 120, w - 32, 20}, 17, Color::white());
  amuoutLable->font = Font::system(13);
  safeLevel = std::make_shared<uikit::View>(Rect{16, 170, kRatingWidth, 16});
  safeLevel->accessibilityIdentifier = "safeLevel";
  safeLevel->setClipsToBounds(true);
  // The rating bar: its width (set from the level) clips it to as many
  // blocks as the rating earns.
  for (int i = 0; i < kRatingBlocks; ++i) {
    // The blocks start at 0, 26, 52, 78 and 104; the last one ends at 118, which is kRatingWidth.
    auto block = std::make_shared<uikit::View>(Rect{i * kRatingPitch, 0, kRatingBlockWidth, 16});
    block->tag = i + 1;
    block->backgroundColor = Color::white();
    block->layer()->cornerRadius = 2;
    safeLevel->addSubview(block);
  }
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{titleName, rateLable, daysNumLabel, amuoutLable,
                                                                          safeLevel})
    tableViewHeardView->addSubview(v);
  sectionView = std::make_shared<uikit::View>(Rect{0, 0, w, 50});
  sectionView->backgroundColor = Color::white();
  auto caption = pageLabel({16, 0, w - 80, 50}, 17, Color::rgb(51, 51, 51));
  caption->font = Font::system(16);
  caption->setText("项目介绍");
  sectionView->addSubview(caption);
  rightBtn = std::make_shared<uikit::Button>(Rect{w - 50, 0, 50, 50});
  rightBtn->setImage(uikit::Image::named("arrow1"));
  // The page owns the buttons and the buttons keep their actions, so a shared pointer captured
  // there would form a cycle and the page would never be freed.
  std::weak_ptr<ZQRExperienceDetailViewController> weak = self;
  rightBtn->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->rightBtnClcik();
      },
      uikit::TouchUpInside);
  sectionView->addSubview(rightBtn);

  mainTableView = std::make_shared<uikit::TableView>(Rect{0, 0, w, h - 50});
  mainTableView->setDataSource(std::static_pointer_cast<uikit::TableView::DataSource>(self));
  mainTableView->setDelegate(std::static_pointer_cast<uikit::TableView::Delegate>(self));
  mainTableView->setTableHeaderView(tableViewHeardView);
  view()->addSubview(mainTableView);

  buyButton = std::make_shared<ui::ZQRButton>(Rect{0, h - 50, w, 50});
  buyButton->buttonType_blue();
  buyButton->setTitle("立即投资");
  // The order needs the project's codes: nothing to buy before it arrives.
  buyButton->setEnabled(false);
  buyButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->buyButtonClick();
      },
      uikit::TouchUpInside);
  view()->addSubview(buyButton);

  configNavTitle(text::localized("experience_detail_title"));
  detailBackGoundBeganColor(Color::rgb(4, 169, 245), Color::rgb(86, 118, 252));
  requestNetWork();
}

void ZQRExperienceDetailViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  const auto bounds = view()->bounds();
  mainTableView->setFrame({0, 0, bounds.width(), bounds.height() - 50});
  buyButton->setFrame({0, bounds.height() - 50, bounds.width(), 50});
}

// Takes its height from tableViewHeardView, which must exist by now. The gradient goes in at index
// 0 to lie behind the labels; a second call would add another layer.
void ZQRExperienceDetailViewController::detailBackGoundBeganColor(Color top, Color bottom) {
  auto gradient = std::make_shared<uikit::GradientLayer>();
  gradient->frame = Rect{0, 0, uikit::Screen::width(), tableViewHeardView->frame().size.height};
  gradient->colors = {top, bottom};
  tableViewHeardView->layer()->insertSublayer(gradient, 0);
}

// A code that the route lacks is left out, not stored as an empty string, so an empty map means
// that neither came.
std::map<std::string, std::string> ZQRExperienceDetailViewController::getParameters() const {
  std::map<std::string, std::string> out;
  auto params = shell::routeParams(std::static_pointer_cast<const uikit::ViewController>(shared_from_this()));
  for (const char* key : {"projectCode", "venderCode"})
    if (auto value = shell::routeText(params, key)) out[key] = *value;
  return out;
}

// With one code present the request is still sent, and the other goes out as an empty string
// because operator[] creates the entry. With neither, nothing is sent and the buy button stays
// disabled.
void ZQRExperienceDetailViewController::requestNetWork() {
  auto params = getParameters();
  if (params.empty()) return;
  auto presenter = network::ZQRNetworkStatePresenter::initWithDefaultViews(view());
  std::weak_ptr<ZQRExperienceDetailViewController> weak =
      std::static_pointer_cast<ZQRExperienceDetailViewController>(sharedController());
  buy::ZQRPromotionNetworkClient::fetchExperienceProjectCode(
      params["projectCode"], params["venderCode"], presenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        auto model = std::dynamic_pointer_cast<ZQRExperienceDetailModel>(object);
        // A closed page, a failed request or a reply of another type changes nothing, so a failed
        // retry keeps the project already shown.
        if (!page || !success || !model) return;
        // Stored before the refresh, because reloadData leads to callbacks that read detailModel_
        // and not the argument.
        page->detailModel_ = model;
        page->refeshSouceDate(model);
        page->mainTableView->setTableHeaderView(page->tableViewHeardView);
        page->buyButton->setEnabled(true);
      });
}

void ZQRExperienceDetailViewController::refeshSouceDate(const std::shared_ptr<ZQRExperienceDetailModel>& model) {
  if (!model) return;
  const Font big = Font::system(24);
  const Font small = Font::system(12);
  rateLable->setAttributedText(
      text::withTail(network::scoreFormat(model->annualRate), big, rateLable->textColor, 1, small, rateLable->textColor));
  const std::string days =
      text::format("experience_invest_period_days", model->period ? std::to_string(*model->period) : "");
  daysNumLabel->setAttributedText(text::withTail(days, big, daysNumLabel->textColor, 1, small, daysNumLabel->textColor));
  const double level = static_cast<double>(model->securityLevel.value_or(0));
  // One pitch per block, less the gap of 12 after the last: level 3 gives (6 - 3) * 26 - 12 = 66,
  // three blocks. Level 6 gives -12, raised to 0 below. A missing level counts as 0 and gives 144,
  // past the end of the last block, so all five show.
  const double width = (kRatingBlocks + 1 - level) * kRatingPitch - (kRatingPitch - kRatingBlockWidth);
  auto frame = safeLevel->frame();
  safeLevel->setFrame({frame.origin.x, frame.origin.y, std::max(width, 0.0), frame.size.height});
  mainTableView->reloadData();
  titleName->setAttributedText(text::withTail(text::format("experience_invest_hint", model->name), Font::system(16),
                                              titleName->textColor, 4, small, titleName->textColor));
  const std::string amount = model->minAmount ? network::fenToYuanTrim(std::to_string(*model->minAmount)) : "";
  amuoutLable->setText(text::format("coupon_experience_money_exp_text", amount));
}

// Selected means folded. The row goes away but the section header with the button stays, so the
// description can be unfolded again.
int ZQRExperienceDetailViewController::numberOfRows(uikit::TableView&, int) { return rightBtn->selected() ? 0 : 1; }

std::shared_ptr<uikit::TableViewCell> ZQRExperienceDetailViewController::cellForRow(uikit::TableView& table,
                                                                                      uikit::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ZQRExperienceDetailViewCell>(
      table.dequeueReusableCell(ZQRExperienceDetailViewCell::kIdentifier));
  if (!cell) cell = ZQRExperienceDetailViewCell::make();
  cell->initWithData(detailModel_ ? detailModel_->des : std::string(), indexPath);
  return cell;
}

// Has to measure the same text that cellForRow shows. The 10 points are room below it; before the
// reply the row is 2 + 10 = 12 high.
double ZQRExperienceDetailViewController::heightForRow(uikit::TableView&, uikit::IndexPath) {
  return ZQRExperienceDetailViewCell::heightForCellWithData(detailModel_ ? detailModel_->des : std::string(), 0) + 10;
}

void ZQRExperienceDetailViewController::rightBtnClcik() {
  // Switched before the reload, since numberOfRows reads it.
  rightBtn->setSelected(!rightBtn->selected());
  rightBtn->transform = rightBtn->selected() ? uikit::Transform::rotate(M_PI / 2) : uikit::Transform::identity();
  mainTableView->reloadData();
}

// The order page is pushed from the inner callback, once the step check has reported kind 1 and
// the user info has come; another kind ends the attempt. Both callbacks hold the page by shared
// pointer, so it stays alive as long as they do. The codes and the name are set before the push,
// so the order page has them when it loads.
void ZQRExperienceDetailViewController::buyButtonClick() {
  auto page = std::static_pointer_cast<ZQRExperienceDetailViewController>(sharedController());
  session::SafeHandle::presentWithStep(1, [page](int kind, const nlohmann::json&) {
    if (kind != 1) return;
    session::SafeHandle::configUserInfoBlock([page](const std::shared_ptr<session::ZQRUserInfoModel>&) {
      auto model = page->detailModel_;
      if (!model) return;
      auto order = std::make_shared<ZQRExperEnceInvestmentViewController>();
      order->projectCode = model->projectCode;
      order->venderCode = model->venderCode;
      order->experItemName = model->name;
      if (auto nav = page->navigationController()) nav->push(order, true);
    });
  });
}

}  // namespace qf::wealth
