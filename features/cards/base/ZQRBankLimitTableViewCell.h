#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/cards/base/ZQRBankLimitModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace qf::cards {

// One row of the supported-banks table: the bank, its limit per payment and,
// in the three-column form, its limit per day, in units of ten thousand yuan.
class ZQRBankLimitTableViewCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kLimitFormatKey = "bank_limit";

  explicit ZQRBankLimitTableViewCell(Style style = Style::Subtitle, std::string reuseIdentifier = {});
  std::string className() const override { return "ZQRBankLimitTableViewCell"; }

  // Two columns: name left, limit per payment right, the daily limit hidden;
  // any other count: name and both limits in equal centred columns.
  void refreshCellWithData(const ZQRSingleBankLimitModel& data, int64_t columnNumbers);

  // Fen digits in units of ten thousand yuan ("5000000" → "5", "50000" →
  // "0.05"); "--" for text that is not a digit string.
  static std::string changeToWan(const std::string& fen);
  // The "bank_limit" text of a limit; an empty limit counts as "0".
  static std::string limitText(const std::string& fen);

  std::shared_ptr<uikit::Label> nameLabel;
  std::shared_ptr<uikit::Label> singleLabel;
  std::shared_ptr<uikit::Label> dayLabel;
  std::shared_ptr<uikit::View> line;

  void layoutSubviews() override;

 private:
  void createViews();
  void attachViews();
  // Places the labels and the line for the current width.
  void layoutColumns();
  int64_t columnNumbers_ = 0;
};

}  // namespace qf::cards
