#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The title row of a section of the wealth list.
class ZQRTitleTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRTitleTableViewCell"; }
  static double heightForCell() { return 44; }

  void buildViews();
  void setTitle(const std::string& title) { titlelable->setText(title); }

  std::shared_ptr<uikit::Label> titlelable;
};

}  // namespace qf::wealth
