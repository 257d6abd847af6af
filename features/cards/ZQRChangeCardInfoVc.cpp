/*
 * Collects the old and the new card for a card change and passes their ids on. The page lists the
 * user's cards once, and a tap on either card row opens the chooser for that row. The chooser
 * calls setSelectedCardModel and then reloadSelects, both of which rely on originCard, set by
 * chooseFor, to know the row. The next button works once both rows hold a card.
 */
#include "features/cards/ZQRChangeCardInfoVc.h"

#include "features/cards/InPutView.h"
#include "features/cards/ZQRCardSelectVc.h"
#include "features/cards/ZQROriginCardnfoVc.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/NavigationController.h"
#include "session/ZQRUserInfoCenter.h"
#include "ui/LongPressButton.h"

namespace qf::cards {

void ZQRChangeCardInfoVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle(kTitle);
  off = 0;
  const auto& user = *session::ZQRUserInfoCenter::share()->userModel;
  std::weak_ptr<ZQRChangeCardInfoVc> weak = self();
  struct RowPlan {
    int tag;
    const char* title;
    std::string text;
    bool line;
  };
  const RowPlan plans[] = {{kNameTag, "姓名", user.realUserName(), true},
                           {kIdTag, "身份证号", user.cardId(), true},
                           {kOriginTag, "", "选择原银行卡", true},
                           {kExchangeTag, "", "选择新银行卡", false}};
  for (const auto& plan : plans) {
    auto input = InPutView::initWithTopOff(off);
    input->tag = plan.tag;
    // Name and ID number are fixed text; the other two rows are blank fields that act as buttons
    // for the chooser.
    if (plan.tag == kNameTag || plan.tag == kIdTag) {
      input->setTitle(plan.title, "");
      input->setInPutState(false);
      input->setText(plan.text);
    } else {
      input->setTitle(plan.title, plan.text);
      const bool origin = plan.tag == kOriginTag;
      input->clickHandleWithBlock([weak, origin](InPutView&) {
        if (auto page = weak.lock()) page->chooseFor(origin);
      });
    }
    if (plan.line) input->addLine();
    scroll->addSubview(input);
    off = input->frame().maxY();
  }
  press = ui::LongPressButton::initWithOff(off + 50, "下一步", [weak](ui::LongPressButton&) {
    if (auto page = weak.lock()) page->nextAction();
  });
  press->setEnabled(false);
  scroll->addSubview(press);
  off = press->frame().maxY() + 20;
  handleContentSize();
  request();
}

std::vector<std::shared_ptr<ZQRBankCardModel>> ZQRChangeCardInfoVc::cards() const {
  std::vector<std::shared_ptr<ZQRBankCardModel>> out;
  if (!model || !model->result) return out;
  // Aliasing pointers: each points at a record inside the model's vector but shares ownership of
  // the whole model. A chosen card therefore keeps its list alive, and repeated calls give
  // pointers that compare equal.
  for (auto& card : *model->result) out.emplace_back(model, &card);
  return out;
}

void ZQRChangeCardInfoVc::request() {
  if (!listing_) {
    listing_ = true;
    std::weak_ptr<ZQRChangeCardInfoVc> weak = self();
    listTask_ = ZQRBankCardNet::fetchBankCardList("0", [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
      auto page = weak.lock();
      if (!page) return;
      page->listing_ = false;
      page->listTask_.reset();
      if (!success) {
        network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
        return;
      }
      page->model = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
    });
    // No task means no request to wait for, so the flag is released and a later tap can ask again.
    if (!listTask_) listing_ = false;
  }
  ZQRBankCardNet::fetchAdministrativeRegionWithComplate(nullptr);
}

std::shared_ptr<InPutView> ZQRChangeCardInfoVc::row(int tag) const {
  return std::dynamic_pointer_cast<InPutView>(scroll->viewWithTag(tag));
}

void ZQRChangeCardInfoVc::chooseFor(bool origin) {
  if (!model) {
    // Nothing to choose from yet: ask again rather than open an empty list.
    if (!listing_) request();
    return;
  }
  auto chooser = std::make_shared<ZQRCardSelectVc>();
  chooser->infoVc = self();
  originCard = origin;
  const auto& rowCard = origin ? originCardModel : exchangeCardModel;
  // The chooser leaves out selectedCardModel. If this row is empty, the last pick stays there:
  // after choosing A as the old card, opening the new row offers the cards without A.
  if (rowCard) selectedCardModel = rowCard;
  if (auto nav = navigationController()) nav->push(chooser, true);
}

void ZQRChangeCardInfoVc::setSelectedCardModel(const std::shared_ptr<ZQRBankCardModel>& card) {
  selectedCardModel = card;
  // Keeps one card from filling both rows. With A as old and B as new, picking B for the old row
  // empties the new row, stores B as old and disables the button until a new card is picked.
  if (card && card == exchangeCardModel) {
    exchangeCardModel.reset();
    clearInPutWithOrigin(false);
  }
  if (card && card == originCardModel) {
    originCardModel.reset();
    clearInPutWithOrigin(true);
  }
  (originCard ? originCardModel : exchangeCardModel) = card;
  press->setEnabled(originCardModel && exchangeCardModel);
}

void ZQRChangeCardInfoVc::reloadSelects() {
  auto input = row(originCard ? kOriginTag : kExchangeTag);
  if (!input || !selectedCardModel) return;
  input->configRightTxt(selectedCardModel->bankName.value_or("") + "(尾号" + selectedCardModel->lastNo() + ")");
}

void ZQRChangeCardInfoVc::clearInPutWithOrigin(bool origin) {
  if (auto input = row(origin ? kOriginTag : kExchangeTag)) input->configRightTxt("");
}

void ZQRChangeCardInfoVc::nextAction() {
  if (!originCardModel || !exchangeCardModel) return;
  // A fresh object for each press, so nothing entered on later pages during an earlier pass is
  // carried over.
  param = std::make_shared<ChangeCardParamModel>();
  param->oldCardId = originCardModel->bankCardId;
  param->changeCardId = exchangeCardModel->bankCardId;
  auto next = std::make_shared<ZQROriginCardnfoVc>();
  next->param = param;
  if (auto nav = navigationController()) nav->push(next, true);
}

}  // namespace qf::cards
