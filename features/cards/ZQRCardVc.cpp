/*
 * Loads the user's bound cards and stacks them as pictures above an add button. Loading starts
 * from the refresh header, whether pulled, started by viewDidLoad or started by userReload; its
 * block calls request, and listArrived ends the refresh and redraws. The add button goes to the
 * binding page, directly or after the access steps. Both the button and the content size follow
 * the running offset, so pressWithOff comes after the cards are placed.
 */
#include "features/cards/ZQRCardVc.h"

#include "features/cards/ZQRCardRelationVc.h"
#include "features/cards/base/BankCard.h"
#include "features/cards/base/BankCardMaker.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "session/SafeHandle.h"
#include "session/ZQRUserInfoCenter.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::cards {
namespace {

// Kept for the registration its initializer performs; the value itself is not read.
[[maybe_unused]] const bool registeredZQRCardVc =
    platform::ClassRegistry::shared().registerType<ZQRCardVc, uikit::ViewController>(ZQRCardVc::kClassName,
                                                                                     "ZQRMineScrollVc");

}  // namespace

void ZQRCardVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle(kTitle);
  off = 10;
  configPress();
  handleContentSize();
  session::ZQRUserInfoCenter::share()->addReloadTarget(std::static_pointer_cast<shell::UserReloadTarget>(self()));
  std::weak_ptr<ZQRCardVc> weak = self();
  // The page owns the header and the header owns this block, so a strong pointer here would keep
  // the page alive for good.
  header_ = ui::ZQRRefreshHeader::headerWithRefreshingBlock([weak] {
    if (auto page = weak.lock()) page->request();
  });
  scroll->addSubview(header_);
  header_->beginRefreshing();
}

void ZQRCardVc::userReload(const std::shared_ptr<session::ZQRUserInfoModel>&) {
  // The running refresh brings the list this reload would.
  if (header_ && !header_->isRefreshing()) header_->beginRefreshing();
}

void ZQRCardVc::request() {
  std::weak_ptr<ZQRCardVc> weak = self();
  ZQRBankCardNet::fetchBankCardList("0", [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    if (auto page = weak.lock()) page->listArrived(success, object);
  });
}

void ZQRCardVc::listArrived(bool success, const std::shared_ptr<model::ZQRNetworkModel>& object) {
  // Comes before the success test because userReload ignores reloads while the header is
  // refreshing; a header left running after a failure would block them.
  if (header_) header_->endRefreshing();
  if (!success) {
    // The cards of the last good load stay: an empty page would invite
    // binding a card that is bound already.
    network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    return;
  }
  // Every good reply is the whole list: cards the server no longer has go.
  handleClear();
  auto model = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
  // A reply of another type or without a result counts as an empty list.
  cards_ = model && model->result ? *model->result : std::vector<ZQRBankCardModel>{};
  if (cards_.empty()) return;
  // From five cards on, the add button is hidden.
  if (cards_.size() >= kMostCards && press) press->hidden = true;
  off = 10;
  for (size_t i = 0; i < cards_.size(); ++i) {
    BankCardMaker maker;
    auto card = maker.getBankCardWithModel(cards_[i], off);
    card->setIsSafe(false);
    card->cardkind->setText(cards_[i].cardTypeShow());
    card->tag = static_cast<int64_t>(i) + 1;
    scroll->addSubview(card);
    off = card->frame().maxY() + 10;
  }
  pressWithOff(off);
}

void ZQRCardVc::handleClear() {
  // A copy: removing a view changes the list being walked.
  const auto views = scroll->subviews();
  // Filters by type because the add button and the refresh header are subviews of the same scroll
  // view and must stay.
  for (const auto& view : views) {
    if (std::dynamic_pointer_cast<BankCard>(view)) view->removeFromSuperview();
  }
}

void ZQRCardVc::configPress() {
  const double width = uikit::Screen::width() - 32;
  const double height = BankCard::heightForWidth(uikit::Screen::width());
  press = std::make_shared<uikit::Button>(uikit::Rect{16, off + 10, width, height});
  press->setBackgroundImage(network::Functions::imageWithColor(uikit::Color::rgb(121, 136, 147), {width, height}));
  press->setBackgroundImage(network::Functions::imageWithColor(uikit::Color::rgb(230, 230, 230), {width, height}),
                            uikit::Highlighted);
  press->layer()->cornerRadius = 5;
  press->setClipsToBounds(true);
  press->setTitle(kAddTitle);
  press->setTitleColor(uikit::Color::white());
  press->titleLabel()->font = uikit::Font::system(16);
  press->titleEdgeInsets = {height - 80, 0, 0, 0};
  // Centres the icon: on a 375 wide screen the button is 343 wide, so the icon starts at 160.25.
  auto icon = std::make_shared<uikit::ImageView>(uikit::Rect{(width - 22.5) / 2, 30, 22.5, 22.5});
  icon->setImage(uikit::Image::named("my_add_bankcard"));
  press->addSubview(icon);
  std::weak_ptr<ZQRCardVc> weak = self();
  press->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->pressAction();
      },
      uikit::TouchUpInside);
  scroll->addSubview(press);
  off = press->frame().maxY() + 20;
}

// Moves the existing button instead of building a new one, then sets the content size from its
// bottom edge plus 20. With the last card ending at 400, y is 410.
void ZQRCardVc::pressWithOff(double y) {
  if (!press) return;
  auto frame = press->frame();
  frame.origin.y = y;
  press->setFrame(frame);
  off = frame.maxY() + 20;
  press->alpha = 1;
  handleContentSize();
}

void ZQRCardVc::pressAction() {
  shell::ZQRStatistic::zqr_clickName("IdBankCardAddClick", std::string(ZQRCardRelationVc::kClassName));
  // A user with a trade password goes straight to binding. Others pass through SafeHandle first,
  // and a result other than kind 1 leaves them on this page.
  if (session::ZQRUserInfoCenter::share()->userModel->hasTradePassword()) return intoRelation();
  std::weak_ptr<ZQRCardVc> weak = self();
  session::SafeHandle::presentWithStep(0, [weak](int kind, const nlohmann::json&) {
    auto page = weak.lock();
    if (!page || kind != 1) return;
    // When riskSuccess holds, the user lands on tab 1 with this stack popped to its root;
    // otherwise binding opens here.
    if (!session::SafeHandle::share()->riskSuccess()) return page->intoRelation();
    if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(network::Functions::rootVc()))
      tabs->setSelectedIndex(1);
    if (auto nav = page->navigationController()) nav->popToRoot(false);
  });
}

void ZQRCardVc::intoRelation() {
  auto nav = navigationController();
  if (!nav) return;
  auto bind = std::make_shared<ZQRCardRelationVc>();
  // Makes the binding page request the user's information again on its way back, which refreshes
  // this list through userReload. The mark names this page as the place to return to.
  bind->fromeCardVc = true;
  bind->setMarkVc(sharedController());
  nav->push(bind, true);
}

}  // namespace qf::cards
