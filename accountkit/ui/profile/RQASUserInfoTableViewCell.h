#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace qf::accountkit::ui {

// A row of the profile screen: a title, a value label, a nickname field and a
// switch, and the three lines that frame a section; all but the title and
// value start hidden and each row shows what it needs.
class RQASUserInfoTableViewCell : public uikit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "UserInfoCell";
  static std::shared_ptr<RQASUserInfoTableViewCell> make();
  RQASUserInfoTableViewCell();
  std::string className() const override { return "RQASUserInfoTableViewCell"; }

  std::shared_ptr<uikit::Label> tittleLabel;
  std::shared_ptr<uikit::Label> rightLabel;
  std::shared_ptr<uikit::TextField> nicknameText;
  std::shared_ptr<uikit::Switch> touchIdSwitch;
  std::shared_ptr<uikit::View> tLine;
  std::shared_ptr<uikit::View> bLine;
  std::shared_ptr<uikit::View> cellLine;

 private:
  void build();
};

}  // namespace qf::accountkit::ui
