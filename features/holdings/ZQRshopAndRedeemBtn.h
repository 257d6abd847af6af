#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "features/holdings/net/ZQRcurrentDepositDetailModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace qf::holdings {

// The bottom bar of the account page: buy (tag 1001) and redeem (1002).
// Made from its layout; a tap hands the button's tag to `block`.
class ZQRshopAndRedeemBtn : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ZQRshopAndRedeemBtn";
  static constexpr int64_t kShopTag = 1001;
  static constexpr int64_t kRedeemTag = 1002;
  static constexpr double kHeight = 50;
  static uikit::Color activeColor() { return uikit::Color::rgb(31, 146, 249); }
  static uikit::Color inactiveColor() { return uikit::Color::rgb(182, 195, 206); }

  // The bar from its layout (the layout's first object).
  static std::shared_ptr<ZQRshopAndRedeemBtn> loadFromLayout();
  std::string className() const override { return "ZQRshopAndRedeemBtn"; }

  // The new current-deposit product has no buy button; a closed redemption
  // greys the redeem button out.
  void setModel(const std::shared_ptr<ZQRcurrentDepositDetailModel>& model);
  void setBtnStateWhenDisplayCodeIsNull();
  void shopBtnClick();
  void redeemBtnClick();
  void setBlock(std::function<void(int64_t tag)> block) { block_ = std::move(block); }

  std::shared_ptr<uikit::Button> shopBtn;
  std::shared_ptr<uikit::Button> redeemBtn;
  std::shared_ptr<uikit::LayoutConstraint> widthConstraint;
  std::shared_ptr<uikit::LayoutConstraint> redeemBtnWidth;

  // What the layout does once its objects are made.
  void awakeFromLayout();

 private:
  static void setActive(uikit::Button& button, bool active);
  std::function<void(int64_t)> block_;
};

}  // namespace qf::holdings
