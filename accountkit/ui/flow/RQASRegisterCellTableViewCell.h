#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// A row of the registration table: an icon, a field and the right-hand
// controls every row might need; each row shows the ones it uses.
class RQASRegisterCellTableViewCell : public uikit::TableViewCell {
 public:
  // A cell with all its subviews built.
  static std::shared_ptr<RQASRegisterCellTableViewCell> initWithStyle(Style style, std::string reuseIdentifier);
  RQASRegisterCellTableViewCell(Style style, std::string reuseIdentifier);
  std::string className() const override { return "RQASRegisterCellTableViewCell"; }

  std::shared_ptr<uikit::ImageView> leftImage;
  std::shared_ptr<uikit::TextField> textField;
  std::shared_ptr<uikit::ImageView> countryImageView;
  std::shared_ptr<uikit::Button> rightBtn;
  std::shared_ptr<uikit::Button> captchaImage;
  std::shared_ptr<uikit::Button> getCode;

 private:
  void build();
};

}  // namespace qf::accountkit::ui
