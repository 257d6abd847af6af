#pragma once

#include "web/BridgeCardFlows.h"

namespace qf::cards {

// Lets a user start changing his bound card, or bind a new one, from his
// freshly reloaded account state; otherwise says why not. Logged out, it
// does nothing.
class ZQRBankCardChangeHandle {
 public:
  static constexpr const char* kNoTradePasswordText = "您还未绑过卡,不能进行换卡相关操作!";
  static constexpr const char* kChangingText = "您有正在处理中的换卡申请!";
  static constexpr const char* kTooFewCardsText = "请绑定新的银行卡";

  ZQRBankCardChangeHandle() = delete;

  static void toChangeBankCard() { changeCardLogic(true); }
  static void toBindNewBankCard() { changeCardLogic(false); }
  // YES: change the bound card; NO: bind a new card.
  static void changeCardLogic(bool change);
  // Both flows, for the web pages' script bridge.
  static web::BridgeCardFlows bridgeCardFlows() { return {toChangeBankCard, toBindNewBankCard}; }

 private:
  static void pushBindVc();
  static void listCardsThenChange();
};

}  // namespace qf::cards
