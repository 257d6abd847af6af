#pragma once

#include <memory>
#include <string>

#include "features/cards/base/ChangeCardParamModel.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "network/ZQRNetworkManager.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::ui {
class LongPressButton;
}

namespace qf::cards {

class InPutView;

// First page of a card change: the user's name and ID number, and the old
// and new card picked among his cards. Cards are compared by identity: the
// chooser hands back the records of `model` themselves.
class ZQRChangeCardInfoVc : public shell::ZQRMineScrollVc {
 public:
  static constexpr const char* kTitle = "提交换卡信息";
  static constexpr int kNameTag = 10;
  static constexpr int kIdTag = 11;
  static constexpr int kOriginTag = 12;
  static constexpr int kExchangeTag = 13;

  std::string className() const override { return "ZQRChangeCardInfoVc"; }
  void viewDidLoad() override;

  // Lists the cards (one request at a time) and warms the region cache.
  void request();
  void setSelectedCardModel(const std::shared_ptr<ZQRBankCardModel>& card);
  void reloadSelects();
  void clearInPutWithOrigin(bool origin);

  std::shared_ptr<ZQRMineBankCardsModel> model;
  std::shared_ptr<ZQRBankCardModel> originCardModel;
  std::shared_ptr<ZQRBankCardModel> exchangeCardModel;
  std::shared_ptr<ZQRBankCardModel> selectedCardModel;
  bool originCard = false;
  std::shared_ptr<ui::LongPressButton> press;
  std::shared_ptr<ChangeCardParamModel> param;

  // The card records of `model`, as the shared objects the rows hold.
  std::vector<std::shared_ptr<ZQRBankCardModel>> cards() const;

 private:
  std::shared_ptr<ZQRChangeCardInfoVc> self() {
    return std::static_pointer_cast<ZQRChangeCardInfoVc>(shared_from_this());
  }
  std::shared_ptr<InPutView> row(int tag) const;
  void chooseFor(bool origin);
  void nextAction();
  std::shared_ptr<network::ZQRNetworkTask> listTask_;
  bool listing_ = false;
};

}  // namespace qf::cards
