#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/cards/base/ZQRBankCardModel.h"
#include "shell/pages/ZQRMineScrollVc.h"

namespace qf::uikit {
class Button;
}
namespace qf::ui {
class ZQRPlRefreshNormalHeader;
}

namespace qf::cards {

// "我的银行卡": every bound card as a card picture, one under the other,
// then the button that binds another one (directly, or through the access
// gate for a user still without a trade password). The list reloads on a
// pull and after every load of the user's information; a failed load keeps
// the pictures shown and says why.
class ZQRCardVc : public shell::ZQRMineScrollVc {
 public:
  static constexpr const char* kClassName = "ZQRCardVc";
  static constexpr const char* kTitle = "我的银行卡";
  static constexpr const char* kAddTitle = "添加银行卡";
  static constexpr size_t kMostCards = 5;

  std::string className() const override { return kClassName; }
  void viewDidLoad() override;
  void userReload(const std::shared_ptr<session::ZQRUserInfoModel>& model) override;

  void request();
  void handleClear();
  void configPress();
  void pressWithOff(double y);
  void pressAction();
  void intoRelation();

  const std::vector<ZQRBankCardModel>& cards() const { return cards_; }
  const std::shared_ptr<ui::ZQRPlRefreshNormalHeader>& header() const { return header_; }
  std::shared_ptr<uikit::Button> press;

 private:
  std::shared_ptr<ZQRCardVc> self() { return std::static_pointer_cast<ZQRCardVc>(sharedController()); }
  void listArrived(bool success, const std::shared_ptr<model::ZQRNetworkModel>& object);

  std::vector<ZQRBankCardModel> cards_;
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header_;
};

}  // namespace qf::cards
