#pragma once

#include <memory>
#include <string>

#include "features/wealth/models/ZQRCurrentDepositProductVoModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::wealth {

// One current-deposit product the user holds: its name and the amount held.
// Made from its layout; lists take the layout's last object and rows of 60.
class ZQRCurrentDepositProductCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kLayoutName = "ZQRCurrentDepositProductCell";
  static constexpr const char* kDefaultName = "珂珂高";
  static constexpr double kRowHeight = 60;

  explicit ZQRCurrentDepositProductCell(std::string reuseIdentifier = kLayoutName);
  std::string className() const override { return "ZQRCurrentDepositProductCell"; }

  // The cell from its layout (the layout's last object).
  static std::shared_ptr<ZQRCurrentDepositProductCell> loadFromLayout();

  // Shows the product without keeping it: none shows the default name and 0.00.
  void setCurrentDepositVoModel(const std::shared_ptr<ZQRCurrentDepositProductVoModel>& model);
  // Always empty: the cell renders what it is given and keeps nothing.
  std::shared_ptr<ZQRCurrentDepositProductVoModel> currentDepositVoModel() const { return nullptr; }

  std::shared_ptr<uikit::Label> productNameLabel;
  std::shared_ptr<uikit::Label> productMoneyLabel;
};

}  // namespace qf::wealth
