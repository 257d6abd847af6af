#include "features/wealth/ZQRExperienceViewController.h"

#include <algorithm>

#include "features/buy/net/ZQRPromotionNetworkClient.h"
#include "features/wealth/ExperienceText.h"
#include "network/NSStringCommon.h"
#include "network/NSStringMeasure.h"
#include "network/UIViewCorner.h"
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

[[maybe_unused]] const bool registered =
    platform::ClassRegistry::shared().registerType<ZQRExperienceViewController, uikit::ViewController>(
        "ZQRExperienceViewController", "ZQRMyNavigationBarViewController");

const Color kDark = Color::rgb(51, 51, 51);
const Color kLine = Color::rgb(219, 219, 219);

std::shared_ptr<uikit::Label> makeLabel(Rect frame, const std::string& value, uikit::TextAlignment alignment,
                                        double size, Color color) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->backgroundColor = Color::clear();
  label->textAlignment = alignment;
  label->textColor = color;
  label->font = Font::system(size);
  label->setText(value);
  return label;
}

std::shared_ptr<uikit::View> line(double y, double width) {
  auto v = std::make_shared<uikit::View>(Rect{0, y, width, 0.5});
  v->backgroundColor = kLine;
  return v;
}

std::string yuanOr(const std::optional<int64_t>& fen, const char* fallback) {
  return fen ? network::moneyFormatPointChange(std::to_string(*fen)) : fallback;
}

}  // namespace

ZQRExperienceViewController::~ZQRExperienceViewController() {
  if (requestTask_ && !requestTask_->finished()) requestTask_->cancel();
}

void ZQRExperienceViewController::viewDidLoad() {
  ZQRMyNavigationBarViewController::viewDidLoad();
  const double w = uikit::Screen::width();
  view()->backgroundColor = Color::rgb(243, 243, 243);
  topView = std::make_shared<uikit::View>(Rect{0, 0, w, 200});
  auto caption = makeLabel({0, 74, w, 20}, "累计收益(元)", uikit::TextAlignment::Center, 13, Color::white());
  earnLabel = makeLabel({0, 96, w, 40}, "0.00", uikit::TextAlignment::Center, 32, Color::white());
  hadLabel = makeLabel({0, 150, w / 2, 24}, "0", uikit::TextAlignment::Center, 16, Color::white());
  usedLabel = makeLabel({w / 2, 150, w / 2, 24}, "0", uikit::TextAlignment::Center, 16, Color::white());
  for (const auto& v : {caption, earnLabel, hadLabel, usedLabel}) topView->addSubview(v);
  contentView = std::make_shared<uikit::View>(Rect{0, 210, w, uikit::Screen::height() - 210});
  view()->insertSubview(topView, 0);
  view()->addSubview(contentView);
  configNavTitle(text::localized("experience_navigation_title"));
  getExperienceInfo();
}

void ZQRExperienceViewController::viewWillAppear(bool animated) {
  ZQRMyNavigationBarViewController::viewWillAppear(animated);
  auto params = shell::routeParams(sharedController());
  if (shell::routeText(params, "refresh") == std::optional<std::string>("true")) getExperienceInfo();
}

void ZQRExperienceViewController::viewDidLayoutSubviews() {
  ZQRMyNavigationBarViewController::viewDidLayoutSubviews();
  if (!hadBackground_ && hadLabel && hadLabel->frame().origin.y > 0) {
    hadBackground_ = true;
    network::graduaBeganColor(*topView, Color::rgb(4, 169, 245), Color::rgb(86, 118, 252));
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
      [weak](bool success, std::shared_ptr<network::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page || !success) return;
        if (auto model = std::dynamic_pointer_cast<ZQRExperienceModel>(object)) page->refreshUI(model);
      });
}

void ZQRExperienceViewController::refreshUI(const std::shared_ptr<ZQRExperienceModel>& model) {
  experienceModel_ = model;
  for (const auto& sub : std::vector<std::shared_ptr<uikit::View>>(contentView->subviews())) sub->removeFromSuperview();
  earnLabel->setText(yuanOr(model ? model->totalEarn : std::nullopt, "0.00"));
  hadLabel->setText(yuanOr(model ? model->hadMoney : std::nullopt, "0"));
  usedLabel->setText(yuanOr(model ? model->usedMoney : std::nullopt, "0"));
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
  auto note = makeLabel({0, 0, contentView->frame().size.width, 50}, text::localized("experience_money_not_enough"),
                        uikit::TextAlignment::Center, 14, kDark);
  note->backgroundColor = Color::white();
  contentView->addSubview(note);
}

void ZQRExperienceViewController::addNonPracticeView(const ZQRExperienceModel& model) {
  const double w = contentView->frame().size.width;
  auto row = std::make_shared<uikit::View>(Rect{0, 0, w, 50});
  row->tag = kCouponRowTag;
  row->backgroundColor = Color::white();
  const std::string left = text::localized("experience_not_used");
  row->addSubview(makeLabel({15, 0, network::stringWidthWithFont(left, Font::system(14), 50), 50}, left,
                            uikit::TextAlignment::Left, 14, kDark));
  auto arrowImage = uikit::Image::named("arrow1");
  const uikit::Size arrowSize = arrowImage ? arrowImage->size() : uikit::Size{8, 13};
  const std::string money = text::format("coupon_experience_money_text", model.getPrfMoney());
  const double moneyWidth = network::stringWidthWithFont(money, Font::system(16), 50);
  const double moneyX = w - arrowSize.width - moneyWidth - 25;
  auto right = makeLabel({moneyX, 0, moneyWidth, 50}, "", uikit::TextAlignment::Left, 16, kDark);
  right->setAttributedText(
      text::withTail(money, Font::system(16), Color::rgb(254, 78, 78), 1, Font::system(16), kDark));
  row->addSubview(right);
  auto arrow = std::make_shared<uikit::ImageView>(
      Rect{moneyX + moneyWidth + 10, (50 - arrowSize.height) / 2, arrowSize.width, arrowSize.height}, arrowImage);
  row->addSubview(arrow);
  contentView->addSubview(row);
  contentView->addSubview(line(50, w));
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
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
  const double half = (w - 48) / 2;
  const Color grey = Color::rgb(153, 153, 153);
  contentView->addSubview(
      makeLabel({24, 0, half, 44}, text::localized("experience_used_left_title"), uikit::TextAlignment::Left, 14, grey));
  contentView->addSubview(makeLabel({24 + half, 0, half, 44}, text::localized("experience_used_right_title"),
                                    uikit::TextAlignment::Right, 14, grey));
  contentView->addSubview(line(44, w));
  auto card = std::make_shared<uikit::View>(Rect{0, 44.5, w, 72});
  card->backgroundColor = Color::white();
  const std::string name =
      model.projectName.empty() ? text::localized("experience_navigation_title") : model.projectName;
  card->addSubview(makeLabel({24, 16, network::stringWidthWithFont(name, Font::system(14), 22), 22}, name,
                             uikit::TextAlignment::Left, 14, kDark));
  const std::string amount = text::format("coupon_experience_money_text", model.getPrfMoney());
  const double amountWidth = network::stringWidthWithFont(amount, Font::system(14), 22);
  card->addSubview(makeLabel({w - 24 - amountWidth, 16, amountWidth, 22}, amount, uikit::TextAlignment::Right, 14, kDark));
  const std::string end = text::format("experience_used_end_date", model.endDate);
  card->addSubview(makeLabel({24, 38, network::stringWidthWithFont(end, Font::system(12), 22), 22}, end,
                             uikit::TextAlignment::Left, 12, Color::rgb(179, 179, 179)));
  const int64_t status = model.orderStatus.value_or(0);
  const char* statusKey = status == 1   ? "experience_order_status_exit"
                          : status == 2 ? "experience_order_status_expired"
                                        : "experience_order_status_had";
  card->addSubview(makeLabel({w - 24 - 70, 38, 70, 22}, text::localized(statusKey), uikit::TextAlignment::Right, 12,
                             Color::rgb(254, 78, 78)));
  contentView->addSubview(card);
  contentView->addSubview(line(44.5 + 72, w));
}

void ZQRExperienceViewController::useCoupon() {
  auto row = contentView->viewWithTag(kCouponRowTag);
  if (!row || !experienceModel_) return;
  row->backgroundColor = Color::rgb(243, 244, 248);
  std::weak_ptr<uikit::View> weakRow = row;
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
        if (!weak.lock()) return;
        shell::ZQBusMediator::shared().routeURL(kDetailRoute, shell::RouteRule{{shell::kZQRouteHiddenKey, 1}},
                                                shell::RouteParams{{"projectCode", projectCode}, {"venderCode", venderCode}});
      });
}

}  // namespace qf::wealth
