/*
 * Shares one parameter model through a single instance, built on the first call. The mutex guards
 * the pointer's reading and replacing, not the fields of the model.
 */
#include "features/buy/models/ZQRPayBasicParamsHandle.h"

namespace qf::buy {

ZQRPayBasicParamsHandle& ZQRPayBasicParamsHandle::shareBasicParams() {
  static ZQRPayBasicParamsHandle handle;
  return handle;
}

std::shared_ptr<ZQRBasicParamsModel> ZQRPayBasicParamsHandle::basicParamsModel() const {
  std::lock_guard lock(mutex_);
  return model_;
}

void ZQRPayBasicParamsHandle::setBasicParamsModel(std::shared_ptr<ZQRBasicParamsModel> model) {
  std::lock_guard lock(mutex_);
  model_ = std::move(model);
}

}  // namespace qf::buy
