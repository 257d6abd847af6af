/*
 * Builds the three-choice photo source sheet and attaches the caller's action before handing it
 * out.
 */
#include "features/cards/addPhotoCover.h"

namespace qf::cards {

std::shared_ptr<addPhotoCover> addPhotoCover::initWithAction(Action action) {
  auto sheet = std::make_shared<addPhotoCover>();
  sheet->build({"拍照", "从手机相册选择", "取消"}, false);
  sheet->action = std::move(action);
  return sheet;
}

}  // namespace qf::cards
