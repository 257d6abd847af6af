/*
 * Builds the delete confirmation from three fixed texts, then stores the caller's action on the
 * sheet.
 */
#include "features/cards/deleatePhoto.h"

namespace qf::cards {

std::shared_ptr<deleatePhoto> deleatePhoto::initWithAction(Action action) {
  auto sheet = std::make_shared<deleatePhoto>();
  sheet->build({"删除当前图片？", "删除", "取消"}, true);
  sheet->action = std::move(action);
  return sheet;
}

}  // namespace qf::cards
