/*
 * Shows the user's experience money: totals at the top and, below them, one of three contents that
 * depends on the coupon's state. getExperienceInfo fetches the data, on load and again when the
 * page appears with a refresh parameter, and refreshUI stores the model and rebuilds contentView
 * from nothing. The unused coupon's row is the one content that reacts to a tap; useCoupon then
 * routes to the project's detail page with the codes from the stored model.
 */
#include "features/wealth/ZQRExperienceViewController.h"

#include <algorithm>

#include "features/wealth/PageLabels.h"
#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "features/wealth/ExperienceText.h"
#include "network/NSStringCommon.h"
#include "ui/categories/NSStringMeasure.h"
#include "ui/categories/UIViewCorner.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/routing/ZQBusMediator.h"
#include "shell/routing/ZQBusNavigator.h"

namespace qf::wealth {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;
namespace text = experience_text;

// Nothing reads this constant. It exists for its initializer, which registers the class and its
// parent by name.
[[maybe_unused]] const bool registeredZQRExperienceViewController =
    platform::ClassRegistry::shared().registerType<ZQRExperienceViewController, uikit::ViewController>(
        "ZQRExperienceViewController", "ZQRMyNavigationBarViewController");

const Color kDark = Color::rgb(51, 51, 51);
const Color kLine = Color::rgb(219, 219, 219);

std::shared_ptr<uikit::View> line(double y, double width) {
  auto v = std::make_shared<uikit::View>(Rect{0, y, width, 0.5});
  v->backgroundColor = kLine;
  return v;
}

// The fallback stands for a missing amount; an amount of 0 is present and goes through the
// formatter.
std::string yuanOr(const std::optional<int64_t>& fen, const char* fallback) {
  return fen ? network::moneyFormatPointChange(std::to_string(*fen)) : fallback;
}

}  // namespace

ZQRExperienceViewController::~ZQRExperienceViewController() {
  // The reply could no longer be shown, so a request still running is stopped along with the page.
  if (requestTask_ && !requestTask_->finished()) requestTask_->cancel();
}

void ZQRExperienceViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  view()->backgroundColor = Color::rgb(243, 243, 243);
  topView = std::make_shared<uikit::View>(Rect{0, 0, w, 200});
  auto caption = pageLabel({0, 74, w, 20}, 13, Color::white(), uikit::TextAlignment::Center, "累计收益(元)");
  earnLabel = pageLabel({0, 96, w, 40}, 32, Color::white(), uikit::TextAlignment::Center, "0.00");
  hadLabel = pageLabel({0, 150, w / 2, 24}, 16, Color::white(), uikit::TextAlignment::Center, "0");
  usedLabel = pageLabel({w / 2, 150, w / 2, 24}, 16, Color::white(), uikit::TextAlignment::Center, "0");
  for (const auto& v : {caption, earnLabel, hadLabel, usedLabel}) topView->addSubview(v);
  contentView = std::make_shared<uikit::View>(Rect{0, 210, w, uikit::Screen::height() - 210});
  // Index 0 puts the coloured area beneath the subviews that the base class has already added, so
  // it does not cover them.
  view()->insertSubview(topView, 0);
  view()->addSubview(contentView);
  configNavTitle(text::localized("experience_navigation_title"));
  // Comes after the labels and contentView are made, because refreshUI writes to them without a
  // null check.
  getExperienceInfo();
}

void ZQRExperienceViewController::viewWillAppear(bool animated) {
  ZQRMyNavigationBarViewController::viewWillAppear(animated);
  auto params = shell::routeParams(sharedController());
  // On a first appearance with this parameter, the request started by viewDidLoad is cancelled if
  // still running and sent anew. The parameter is not cleared here, so later appearances fetch
  // again as long as the route keeps it.
  if (shell::routeText(params, "refresh") == std::optional<std::string>("true")) getExperienceInfo();
}

void ZQRExperienceViewController::viewDidLayoutSubviews() {
  ZQRMyNavigationBarViewController::viewDidLayoutSubviews();
  // Layout runs many times, and the flag keeps the gradient from being applied more than once. The
  // label check holds it back until viewDidLoad has built the top area.
  if (!hadBackground_ && hadLabel && hadLabel->frame().origin.y > 0) {
    hadBackground_ = true;
    uikit::graduaBeganColor(*topView, Color::rgb(4, 169, 245), Color::rgb(86, 118, 252));
  }
}

void ZQRExperienceViewController::getExperienceInfo() {
  // One request at a time: the newer one wins.
  if (requestTask_ && !requestTask_->finished()) requestTask_->cancel();
  requestTask_.reset();
  auto presenter = network::ZQRNetworkErrorMessagePresenter::initWithMessage(view());
  std::weak_ptr<ZQRExperienceViewController> weak =
      std::static_pointer_cast<ZQRExperienceViewController>(sharedController());
  requestTask_ = buy::ZQRPromotionNetworkClient::fetchExperienceInfo(
      session::ZQRUserInfoCenter::share()->token().value_or(""), presenter,
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // The page owns the task, so the callback holds the page weakly. After a failure the
        // earlier amounts and content stay as they are.
        auto page = weak.lock();
        if (!page || !success) return;
        if (auto model = std::dynamic_pointer_cast<ZQRExperienceModel>(object)) page->refreshUI(model);
      });
}

// A null model is allowed: the labels take their fallbacks and the default note appears.
void ZQRExperienceViewController::refreshUI(const std::shared_ptr<ZQRExperienceModel>& model) {
  experienceModel_ = model;
  // Walks a copy of the list, since removing a view changes the list of subviews itself.
  for (const auto& sub : std::vector<std::shared_ptr<uikit::View>>(contentView->subviews())) sub->removeFromSuperview();
  earnLabel->setText(yuanOr(model ? model->totalEarn : std::nullopt, "0.00"));
  hadLabel->setText(yuanOr(model ? model->hadMoney : std::nullopt, "0"));
  usedLabel->setText(yuanOr(model ? model->usedMoney : std::nullopt, "0"));
  // Without a status, or with an amount that is missing or 0, the page shows the default note.
  // Otherwise status 0 shows the coupon as unused and another value shows it in use: status 0 with
  // 5000 fen gets the tappable row, status 0 with 0 fen the note.
  if (model && model->status && model->hadMoney && *model->hadMoney != 0) {
    if (*model->status == 0)
      addNonPracticeView(*model);
    else
      addPracticeView(*model);
    return;
  }
  addDefaultView();
}

void ZQRExperienceViewController::addDefaultView() {
  auto note = pageLabel({0, 0, contentView->frame().size.width, 50}, 14, kDark, uikit::TextAlignment::Center, text::localized("experience_money_not_enough"));
  note->backgroundColor = Color::white();
  contentView->addSubview(note);
}

void ZQRExperienceViewController::addNonPracticeView(const ZQRExperienceModel& model) {
  const double w = contentView->frame().size.width;
  auto row = std::make_shared<uikit::View>(Rect{0, 0, w, 50});
  // useCoupon finds the row by this tag; without it a tap would do nothing.
  row->tag = kCouponRowTag;
  row->backgroundColor = Color::white();
  const std::string left = text::localized("experience_not_used");
  row->addSubview(pageLabel({15, 0, uikit::stringWidthWithFont(left, Font::system(14), 50), 50}, 14, kDark, uikit::TextAlignment::Left, left));
  auto arrowImage = uikit::Image::named("arrow1");
  const uikit::Size arrowSize = arrowImage ? arrowImage->size() : uikit::Size{8, 13};
  const std::string money = text::format("coupon_experience_money_text", model.getPrfMoney());
  const double moneyWidth = uikit::stringWidthWithFont(money, Font::system(16), 50);
  // Laid out from the right edge: 25 is the gap of 10 before the arrow plus a margin of 15. With a
  // width of 375, an 8 point arrow and 80 points of text, the text starts at 262 and the arrow at
  // 352, ending at 360.
  const double moneyX = w - arrowSize.width - moneyWidth - 25;
  auto right = pageLabel({moneyX, 0, moneyWidth, 50}, 16, kDark, uikit::TextAlignment::Left, "");
  right->setAttributedText(
      text::withTail(money, Font::system(16), Color::rgb(254, 78, 78), 1, Font::system(16), kDark));
  row->addSubview(right);
  auto arrow = std::make_shared<uikit::ImageView>(
      Rect{moneyX + moneyWidth + 10, (50 - arrowSize.height) / 2, arrowSize.width, arrowSize.height}, arrowImage);
  row->addSubview(arrow);
  contentView->addSubview(row);
  contentView->addSubview(line(50, w));
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // Touches still reach the row's views after the tap is recognized.
  tap->cancelsTouchesInView = false;
  std::weak_ptr<ZQRExperienceViewController> weak =
      std::static_pointer_cast<ZQRExperienceViewController>(sharedController());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->useCoupon();
  });
  row->addGestureRecognizer(tap);
}

void ZQRExperienceViewController::addPracticeView(const ZQRExperienceModel& model) {
  const double w = contentView->frame().size.width;
  // Two equal columns between side margins of 24: a width of 375 gives 163.5 each.
  const double half = (w - 48) / 2;
  const Color grey = Color::rgb(153, 153, 153);
  contentView->addSubview(
      pageLabel({24, 0, half, 44}, 14, grey, uikit::TextAlignment::Left, text::localized("experience_used_left_title")));
  contentView->addSubview(pageLabel({24 + half, 0, half, 44}, 14, grey, uikit::TextAlignment::Right, text::localized("experience_used_right_title")));
  contentView->addSubview(line(44, w));
  // Starts below the 0.5 line at 44. Its two text rows fill 16 to 38 and 38 to 60 of the 72
  // points, and the closing line is drawn at 116.5.
  auto card = std::make_shared<uikit::View>(Rect{0, 44.5, w, 72});
  card->backgroundColor = Color::white();
  const std::string name =
      model.projectName.empty() ? text::localized("experience_navigation_title") : model.projectName;
  card->addSubview(pageLabel({24, 16, uikit::stringWidthWithFont(name, Font::system(14), 22), 22}, 14, kDark, uikit::TextAlignment::Left, name));
  const std::string amount = text::format("coupon_experience_money_text", model.getPrfMoney());
  const double amountWidth = uikit::stringWidthWithFont(amount, Font::system(14), 22);
  card->addSubview(pageLabel({w - 24 - amountWidth, 16, amountWidth, 22}, 14, kDark, uikit::TextAlignment::Right, amount));
  const std::string end = text::format("experience_used_end_date", model.endDate);
  card->addSubview(pageLabel({24, 38, uikit::stringWidthWithFont(end, Font::system(12), 22), 22}, 12, Color::rgb(179, 179, 179), uikit::TextAlignment::Left, end));
  // A missing order status counts as 0, which like other values apart from 1 and 2 shows the "had"
  // text.
  const int64_t status = model.orderStatus.value_or(0);
  const char* statusKey = status == 1   ? "experience_order_status_exit"
                          : status == 2 ? "experience_order_status_expired"
                                        : "experience_order_status_had";
  card->addSubview(pageLabel({w - 24 - 70, 38, 70, 22}, 12, Color::rgb(254, 78, 78), uikit::TextAlignment::Right, text::localized(statusKey)));
  contentView->addSubview(card);
  contentView->addSubview(line(44.5 + 72, w));
}

// Flashes the row grey and routes when the animation has ended. Does nothing if the row has been
// replaced by other content or no model is stored.
void ZQRExperienceViewController::useCoupon() {
  auto row = contentView->viewWithTag(kCouponRowTag);
  if (!row || !experienceModel_) return;
  row->backgroundColor = Color::rgb(243, 244, 248);
  std::weak_ptr<uikit::View> weakRow = row;
  // Copied now, because a refresh during the animation may replace the model; the route then still
  // carries the codes of the coupon that was tapped.
  const std::string projectCode = experienceModel_->projectCode;
  const std::string venderCode = experienceModel_->venderCode;
  std::weak_ptr<ZQRExperienceViewController> weak =
      std::static_pointer_cast<ZQRExperienceViewController>(sharedController());
  uikit::ViewAnimation::animate(
      0.05,
      [weakRow] {
        if (auto r = weakRow.lock()) r->backgroundColor = Color::white();
      },
      [weak, projectCode, venderCode](bool) {
        // No routing once the page is gone. The two parameter names must match the keys that the
        // detail page reads in getParameters.
        if (!weak.lock()) return;
        shell::ZQBusMediator::shared().routeURL(kDetailRoute, shell::RouteRule{{shell::kZQRouteHiddenKey, 1}},
                                                shell::RouteParams{{"projectCode", projectCode}, {"venderCode", venderCode}});
      });
}

}  // namespace qf::wealth
