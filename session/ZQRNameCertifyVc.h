/*
 * Declares a scrolling form whose rows, agreement tick and button work as one: handleTextReady()
 * turns their state into an enabled button, and nextAction() checks and posts. The outcome goes to
 * completeBlock or to the password page that follows.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/cards/base/PostBindCardParam.h"
#include "model/ZQRNetworkModel.h"
#include "session/CardInputRow.h"
#include "session/CheckObject.h"
#include "session/GatePages.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::ui {
class LongPressButton;
}

namespace qf::session {

class ZQRBindMark;

// One form, two kinds: 0 real-name certification with a bank card (then the
// first trade password), 1 the identity check before a trade-password reset.
class ZQRNameCertifyVc : public shell::ZQRMineScrollVc, public NameCertifyPage {
 public:
  static constexpr const char* kCardMismatchText = "输入的银行卡号不正确!";

  std::string className() const override { return "ZQRNameCertifyVc"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<CardInputRow> inputWithIndex(int index) const;
  std::string rowText(int index) const;
  bool textsReady() const;
  void handleTextReady();
  bool checkItems();
  void nextAction();
  void postNameCertifcation();
  void postCheckUserAction();
  void successHandle();
  void gotoSetPassVc();
  void backAction();
  void returnVc();
  void handleInputMode();

  std::shared_ptr<ui::LongPressButton> press;
  // Shared with ZQRPassVc after a passed identity check, so it must not be reset while that flow
  // runs.
  std::shared_ptr<CheckObject> check = std::make_shared<CheckObject>();
  cards::PostBindCardParam param;
  // Empty until loadDefaultCard() gets a card; checkItems() compares the typed number with it.
  std::string last4No;
  // The last certification result or error, handed to completeBlock.
  nlohmann::json resultDic;
  std::shared_ptr<ZQRBindMark> bind;
  // Looked up by tag, not by position, as rows can be removed.
  std::vector<std::shared_ptr<CardInputRow>> rows;

 private:
  std::shared_ptr<ZQRNameCertifyVc> self() {
    return std::static_pointer_cast<ZQRNameCertifyVc>(sharedController());
  }
  void configInPuts();
  std::shared_ptr<CardInputRow> addRow(int index, const std::string& placeholder, int limitKind, bool line);
  void realNameInfoHandle();
  void loadDefaultCard();
};

}  // namespace qf::session
