/*
 * Runs the result page from creation to removal. initWithAction makes the view below the screen,
 * and build adds the blue bar and listens for logout. show then picks texts, picture and button
 * from the kind and the user's flags, fills the middle and slides the page in. Either button leads
 * to hiden and then the caller's action, while a logout leads to hiden alone. closing_ ties these
 * together: once hiden sets it, pending slide-in steps stop and show does nothing, so one view
 * serves one showing. Kind and bank model must be set before show, which reads them.
 */
#include "features/cards/base/ZQRSuccessView.h"

#include "accountkit/service/RQASUserManager.h"
#include "features/cards/base/BankCard.h"
#include "features/cards/base/BankCardMaker.h"
#include "features/cards/base/CardUserFlags.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "network/ShellHooks.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/LongPressButton.h"

namespace qf::cards {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

namespace {

constexpr const char* kChangeSubmittedText =
    "您的换卡申请将在3-5个工作日处理完成，请保持手机畅通，客服人员可能会与您联系确认信息。\n"
    "换卡成功后，您使用原卡购买的理财产品，到期后将回款到更换的银行卡内。";

// A user who is already risk tested gets no value, which buildContent takes as "no bottom button".
std::optional<std::string> riskTestButton(bool isRiskTested) {
  return isRiskTested ? std::nullopt : std::optional<std::string>("立即风险测评");
}

}  // namespace

ZQRSuccessView::~ZQRSuccessView() = default;

// The view is kBarOffset taller than the screen because it comes to rest at y = -30: the bar, at y
// = 30 inside it, then touches the screen's top edge, and the view's bottom still reaches the
// screen's bottom. build runs after make_shared because it takes a shared handle to the view.
std::shared_ptr<ZQRSuccessView> ZQRSuccessView::initWithAction(std::function<void(int)> action) {
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  auto view = std::make_shared<ZQRSuccessView>(Rect{0, h, w, h + kBarOffset});
  view->action_ = std::move(action);
  view->build();
  return view;
}

// For kind 0 the password flag only changes the button's title; for kinds 1 and 3 the risk flag
// decides whether there is a button. An unknown kind gives empty texts and no button.
ZQRSuccessView::Content ZQRSuccessView::contentFor(int kind, bool hasTradePassword, bool isRiskTested) {
  switch (kind) {
    case 0:
      return {"绑卡成功", "银行卡增加成功", "c_s", hasTradePassword ? "前往投资" : "去设置支付密码"};
    case 1:
      return {"实名认证成功", "实名认证成功", "id_s", riskTestButton(isRiskTested)};
    case 2:
      return {"更改支付密码成功", "更改支付密码成功", "cp_s", std::nullopt};
    case 3:
      return {"设置支付密码成功", "设置支付密码成功", "cp_s", riskTestButton(isRiskTested)};
    case 4:
      return {"重置支付密码成功", "重置支付密码成功", "rs_s", std::nullopt};
    case 5:
      return {"提交成功", "提交成功", "c_s", std::nullopt};
    default:
      return {};
  }
}

void ZQRSuccessView::build() {
  const double w = uikit::Screen::width();
  backgroundColor = Color::rgb(243, 244, 248);
  bar = std::make_shared<uikit::View>(Rect{0, kBarOffset, w, 64});
  bar->backgroundColor = Color::rgb(17, 123, 206);
  lab = std::make_shared<uikit::Label>(Rect{60, 20, w - 120, 44});
  lab->textColor = Color::white();
  lab->font = Font::system(18);
  lab->textAlignment = uikit::TextAlignment::Center;
  bar->addSubview(lab);
  doneButton = std::make_shared<uikit::Button>(Rect{w - 60, 20, 60, 44});
  doneButton->setTitle("完成");
  doneButton->setTitleColor(Color::white());
  doneButton->titleLabel()->font = Font::system(16);
  // The view owns the button, so the button's action holds the view weakly; a strong pointer would
  // form a cycle and keep both alive.
  std::weak_ptr<ZQRSuccessView> weak = std::static_pointer_cast<ZQRSuccessView>(sharedView());
  doneButton->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->tapAction();
      },
      uikit::TouchUpInside);
  bar->addSubview(doneButton);
  addSubview(bar);

  // Registered here rather than in show, so a logout before the page is shown also sets closing_
  // and a later show does nothing.
  logoutObserver_ = platform::NotificationCenter::defaultCenter().addObserver<ZQRSuccessView>(
      weak, accountkit::kRQASDidLogoutNotification, nullptr,
      [](ZQRSuccessView& self, const platform::Notification&) { self.hiden(); });
}

void ZQRSuccessView::show() {
  // A second call while the page is up changes nothing, and neither does a call after hiden.
  if (superview() || closing_) return;
  {
    auto flags = cardUserFlags();
    // Kept in a member so that pressAction reports the same flag value that chose the button's
    // title.
    hasTradePassword_ = flags->hasTradePassword();
    buildContent(contentFor(kind_, hasTradePassword_, flags->isRiskTested()));
  }
  if (kind_ == 0) shell::ZQRStatistic::zqr_exposeName("IdBankCardSuccessShow");
  if (kind_ == 1) shell::ZQRStatistic::zqr_exposeName("IdRealNameSuccessShow");
  // The exposure is recorded by now even if there is no window. The view then stays detached, and
  // another show builds the content afresh.
  auto window = network::shellHooks().appWindow();
  if (!window) return;
  auto f = frame();
  f.origin.y = uikit::Screen::height();
  setFrame(f);
  window->addSubview(sharedView());
  window->bringSubviewToFront(sharedView());
  // Up past the top so the bar covers the status bar, a short drop and back.
  std::weak_ptr<ZQRSuccessView> weak = std::static_pointer_cast<ZQRSuccessView>(sharedView());
  // The three moves are chained through their completions: up to -30, down to 0, back to -30. The
  // last one has no follow-up.
  moveTo(-kBarOffset, kSlideSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->moveTo(0, kBounceSeconds, [weak] {
      if (auto again = weak.lock()) again->moveTo(-kBarOffset, kBounceSeconds, nullptr);
    });
  });
}

// Animates only the vertical position. Both closures hold the view weakly and check closing_ again
// when they run, because hiden may be called between two moves of the chain.
void ZQRSuccessView::moveTo(double y, double seconds, std::function<void()> then) {
  std::weak_ptr<ZQRSuccessView> weak = std::static_pointer_cast<ZQRSuccessView>(sharedView());
  uikit::ViewAnimation::animate(
      seconds,
      [weak, y] {
        auto self = weak.lock();
        // A slide-out under way wins over the rest of the slide-in.
        if (!self || self->closing_) return;
        auto f = self->frame();
        f.origin.y = y;
        self->setFrame(f);
      },
      [weak, then = std::move(then)](bool) {
        auto self = weak.lock();
        if (self && !self->closing_ && then) then();
      });
}

void ZQRSuccessView::buildContent(const Content& content) {
  // Drops what an earlier build left, so content does not pile up. press and explanation are reset
  // as well because only some kinds create them.
  for (const auto& view : content_) view->removeFromSuperview();
  content_.clear();
  press.reset();
  explanation.reset();
  const double w = uikit::Screen::width(), h = uikit::Screen::height();
  lab->setText(content.barTitle);

  // Screens up to 480 high place the picture 90 points higher. On taller ones it ends at 300, the
  // main label runs from 330 to 360, and everything below is measured from that 360.
  picture = std::make_shared<uikit::ImageView>(Rect{(w - 120) / 2, h <= 480 ? 90.0 : 180.0, 120, 120},
                                               uikit::Image::named(content.picture));
  content_.push_back(picture);

  mainLabel = std::make_shared<uikit::Label>(Rect{0, picture->frame().maxY() + 30, w, 30});
  mainLabel->font = Font::system(20);
  mainLabel->textColor = Color::rgb(51, 51, 51);
  mainLabel->textAlignment = uikit::TextAlignment::Center;
  mainLabel->adjustsFontSizeToFitWidth = true;
  mainLabel->setText(content.mainText);
  content_.push_back(mainLabel);
  const double mainBottom = mainLabel->frame().maxY();

  // Without a bank model the card is left out, but the button below keeps the same position.
  if (kind_ == 0 && bankModel_) {
    auto card = BankCardMaker().getBankCardWithModel(*bankModel_, mainBottom + 20);
    card->tag = kCardTag;
    content_.push_back(card);
  }
  if (kind_ == 5) {
    explanation = std::make_shared<uikit::Label>(Rect{30, mainBottom + 20, w - 60, 120});
    explanation->font = Font::system(16);
    explanation->textColor = Color::rgb(51, 51, 51);
    explanation->numberOfLines = 7;
    explanation->setText(kChangeSubmittedText);
    content_.push_back(explanation);
  }

  // Kinds 0 and 5 leave room for the card picture or the explanation.
  const bool roomy = kind_ == 0 || kind_ == 5;
  // With mainBottom at 360, the button of kinds 1 and 3 lands at 360 + 30 + 30 = 420. For kind 0
  // it sits 50 points plus the card height below the label.
  const double top = roomy ? mainBottom + 50 + BankCard::heightForWidth(w) : mainBottom + 30;
  if (content.button && *content.button != "完成") {
    std::weak_ptr<ZQRSuccessView> weak = std::static_pointer_cast<ZQRSuccessView>(sharedView());
    press = ui::LongPressButton::initWithOff(kind_ == 0 ? top : top + 30, *content.button,
                                             [weak](ui::LongPressButton&) {
                                               if (auto self = weak.lock()) self->pressAction();
                                             });
    content_.push_back(press);
  }
  for (const auto& view : content_) addSubview(view);
}

void ZQRSuccessView::pressAction() {
  if (kind_ == 0) {
    // The second argument is filled only for a user with a trade password, the case where the
    // button reads "前往投资".
    shell::ZQRStatistic::zqr_clickName(
        "IdBankCardToBuyClick",
        hasTradePassword_ ? std::optional<std::string>("IdBankCardToBuyClick") : std::nullopt);
  }
  // Without an action the press does nothing and the page stays up, unlike tapAction, which hides
  // in either case. The action is copied first, so the call does not depend on the member.
  if (auto action = action_) {
    hiden();
    action(1);
  }
}

void ZQRSuccessView::hiden() {
  if (closing_) return;
  // Set before anything else, so a repeated call returns early and the slide-in callbacks stop
  // moving the view.
  closing_ = true;
  platform::NotificationCenter::defaultCenter().removeObserver(logoutObserver_);
  logoutObserver_.reset();
  auto self = std::static_pointer_cast<ZQRSuccessView>(sharedView());
  // A view that is not on a window has nothing to slide out, yet it is closed for good and its
  // observer is gone.
  if (!superview()) return;
  uikit::ViewAnimation::animate(
      kSlideSeconds,
      [self] {
        auto f = self->frame();
        f.origin.y = uikit::Screen::height();
        self->setFrame(f);
      },
      [self](bool) { self->removeFromSuperview(); });
}

void ZQRSuccessView::tapAction() {
  // Keeps the view alive until the action has returned, even if hiden or the action drops the last
  // other owner.
  auto keep = sharedView();
  hiden();
  if (auto action = action_) action(0);
}

}  // namespace qf::cards
