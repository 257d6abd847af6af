#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace qf::accountkit::ui {

// One remembered account: a wide button with the account's title on it.
class RQASAccountLoginCell : public uikit::TableViewCell {
 public:
  // A cell with its button and title built.
  static std::shared_ptr<RQASAccountLoginCell> initWithStyle(Style style, std::string reuseIdentifier);
  RQASAccountLoginCell(Style style, std::string reuseIdentifier);
  std::string className() const override { return "RQASAccountLoginCell"; }

  std::shared_ptr<uikit::Button> numberButton;
  std::shared_ptr<uikit::Label> numberTitle;
};

}  // namespace qf::accountkit::ui
