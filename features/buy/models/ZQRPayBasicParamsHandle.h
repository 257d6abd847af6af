#pragma once

#include <memory>
#include <mutex>

#include "features/buy/models/ZQRBasicParamsModel.h"

namespace qf::buy {

// Holds the pay service's parameters for the run.
class ZQRPayBasicParamsHandle {
 public:
  static ZQRPayBasicParamsHandle& shareBasicParams();

  std::shared_ptr<ZQRBasicParamsModel> basicParamsModel() const;
  void setBasicParamsModel(std::shared_ptr<ZQRBasicParamsModel> model);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ZQRBasicParamsModel> model_ = std::make_shared<ZQRBasicParamsModel>();
};

}  // namespace qf::buy
