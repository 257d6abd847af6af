#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The "more" row under a section of the wealth list.
class ZQRMoreTableViewCell : public ui::ZRQBaseTableViewCell {
 public:
  using ZRQBaseTableViewCell::ZRQBaseTableViewCell;
  std::string className() const override { return "ZQRMoreTableViewCell"; }

  void buildViews();
  // Hides the top line and shows the text.
  void setBtnText(const std::string& text);

  std::shared_ptr<uikit::Label> showText;
};

}  // namespace qf::wealth
