#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/InfoBox.h"

namespace qf::uikit {
class ImageView;
class Label;
}  // namespace qf::uikit

namespace qf::cards {

// Tells the user that binding his card granted experience money: title,
// amount, picture and where the money went. A tap anywhere on the dim
// layer (its close icon too) closes it and reports 3.
class ZQRCashBox : public ui::InfoBox {
 public:
  static constexpr int64_t kCloseIconTag = 100;

  static std::shared_ptr<ZQRCashBox> initWithAction(std::function<void(int)> action) {
    return make<ZQRCashBox>(std::move(action));
  }
  std::string className() const override { return "ZQRCashBox"; }

  void initBox(std::function<void(int)> action) override;
  double selfHeight() const override { return 240; }
  double offHeight() const override;

  // The amount as "<whole yuan>元"; the name as title, "获得体验金" when none.
  void configMoney(double money, const std::optional<std::string>& name);
  void show() override;

  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::Label> moneyLabel;
  std::shared_ptr<uikit::ImageView> picture;
  std::shared_ptr<uikit::Label> noteLabel;
};

}  // namespace qf::cards
