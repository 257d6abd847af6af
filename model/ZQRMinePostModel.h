#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::model {

// The generic reply of action endpoints.
class ZQRMinePostModel : public ZQRNetworkModel {
 public:
  bool result = false;
  // "网络失败" while no message is stored.
  std::string message() const { return message_.value_or("网络失败"); }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }

  static std::shared_ptr<ZQRMinePostModel> modelByTest();

 protected:
  void describe(ZQRModelMap& map) override;

 private:
  std::optional<std::string> message_;
};

}  // namespace qf::model
