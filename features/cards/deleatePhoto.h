#pragma once

#include <memory>
#include <string>

#include "features/cards/PhotoActionSheet.h"

namespace qf::cards {

// Confirms deleting a photo: the question (1), "删除" in red (2), "取消" (3).
class deleatePhoto : public PhotoActionSheet {
 public:
  static std::shared_ptr<deleatePhoto> initWithAction(Action action);
  using PhotoActionSheet::PhotoActionSheet;
  std::string className() const override { return "deleatePhoto"; }
};

}  // namespace qf::cards
