#pragma once

#include <memory>
#include <optional>
#include <string>

#include "features/cards/SelectBankRow.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::buy {

// The pay-card row of the card chooser: the bank's icon, "bank(尾号1234)",
// the single-payment limit and a tick for the chosen card. Object 0 of the
// layout "ZQRSelectBankTableViewCell" (object 1 is the add-card row).
class ZQRSelectBankTableViewCell : public ui::ZRQBaseTableViewCell, public cards::SelectBankRow {
 public:
  static constexpr const char* kLayoutName = "ZQRSelectBankTableViewCell";
  static constexpr const char* kTickImage = "wealth-check";

  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRSelectBankTableViewCell"; }

  // The card the row was given (a ZQRBankCardModel, by value or shared); none otherwise.
  std::optional<cards::ZQRBankCardModel> card() const;
  void updateDisplay() override;
  void setSelectBankTableViewCellSelected(bool selected) override;

  // "单笔限额%@万元" with the limit in units of ten thousand yuan, written
  // exactly; "" when the card has no limit.
  static std::string getAmout(const std::optional<std::string>& singleLimitFen);

  std::shared_ptr<uikit::Label> payMethodLabel;
  std::shared_ptr<uikit::ImageView> payMethodIconImageView;
  std::shared_ptr<uikit::Label> amountLimitLabel;
  std::shared_ptr<uikit::ImageView> selectStatusImageView;

  // Registers the layout of both rows (once).
  static void registerLayout();
};

// The row that opens card binding.
class ZQRAddBankTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kTitleKey = "select_bank_add_card";
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRAddBankTableViewCell"; }

  std::shared_ptr<uikit::Label> titleLabel;
  std::shared_ptr<uikit::ImageView> arrowImageView;
};

}  // namespace qf::buy
