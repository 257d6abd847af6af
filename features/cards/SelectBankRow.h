#pragma once

namespace qf::cards {

// What the pay-card chooser asks of a card row besides its data: the tick
// of the chosen card. The rows themselves belong to the buying pages, which
// register their layout by name; a row without this shows no tick.
class SelectBankRow {
 public:
  virtual ~SelectBankRow() = default;
  virtual void setSelectBankTableViewCellSelected(bool selected) = 0;
};

}  // namespace qf::cards
