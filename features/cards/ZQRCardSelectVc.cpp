/*
 * Lays out the info page's cards as tappable pictures and passes the chosen record back to it.
 * makeArrWithBlock fills the list, then layoutCards draws it; a tap ends in didSelect, which
 * updates the info page and pops.
 */
#include "features/cards/ZQRCardSelectVc.h"

#include "features/cards/ZQRChangeCardInfoVc.h"
#include "features/cards/base/BankCard.h"
#include "features/cards/base/BankCardMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace qf::cards {

void ZQRCardSelectVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle("选择银行卡");
  scroll->setFrame({0, 0, uikit::Screen::width(), uikit::Screen::height() - 64});
  std::weak_ptr<ZQRCardSelectVc> weak = std::static_pointer_cast<ZQRCardSelectVc>(shared_from_this());
  makeArrWithBlock([weak] {
    if (auto page = weak.lock()) page->layoutCards();
  });
}

void ZQRCardSelectVc::makeArrWithBlock(const std::function<void()>& block) {
  list.clear();
  if (auto info = infoVc.lock()) {
    // Compares pointers, not card numbers. This works because cards() hands out pointers to the
    // same records on each call.
    for (const auto& card : info->cards())
      if (card != info->selectedCardModel) list.push_back(card);
  }
  if (block) block();
}

void ZQRCardSelectVc::layoutCards() {
  off = 10;
  BankCardMaker maker;
  std::weak_ptr<ZQRCardSelectVc> weak = std::static_pointer_cast<ZQRCardSelectVc>(shared_from_this());
  for (size_t i = 0; i < list.size(); ++i) {
    auto card = maker.getBankCardWithModel(*list[i], off);
    if (!card) continue;
    if (card->cardkind) card->cardkind->setText(list[i]->cardTypeShow());
    // Tags are list index plus one: the first card has tag 1 and selects index 0. A card skipped
    // above does not shift the others.
    card->tag = static_cast<int64_t>(i + 1);
    card->configTapWithBlock([weak](BankCard& tapped) {
      if (auto page = weak.lock()) page->didSelect(static_cast<size_t>(tapped.tag - 1));
    });
    scroll->addSubview(card);
    off = card->frame().maxY() + 10;
  }
  handleContentSize();
}

void ZQRCardSelectVc::didSelect(size_t index) {
  if (index >= list.size()) return;
  if (auto info = infoVc.lock()) {
    // Must precede reloadSelects, which writes the row from the selected card.
    info->setSelectedCardModel(list[index]);
    info->reloadSelects();
  }
  if (auto nav = navigationController()) nav->pop(true);
}

}  // namespace qf::cards
