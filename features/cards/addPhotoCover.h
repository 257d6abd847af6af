#pragma once

#include <memory>
#include <string>

#include "features/cards/PhotoActionSheet.h"

namespace qf::cards {

// Where a photo comes from: "拍照" (1), "从手机相册选择" (2), "取消" (3).
class addPhotoCover : public PhotoActionSheet {
 public:
  static std::shared_ptr<addPhotoCover> initWithAction(Action action);
  using PhotoActionSheet::PhotoActionSheet;
  std::string className() const override { return "addPhotoCover"; }
};

}  // namespace qf::cards
