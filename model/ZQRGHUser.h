#pragma once

#include <memory>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::model {

// Sample model exercising renamed keys and the date transformer.
class ZQRGHUser : public ZQRNetworkModel {
 public:
  std::optional<std::string> name;
  std::optional<foundation::Date> createdAt;  // "created_at"
  bool meUser = false;
  bool isMeUser() const { return meUser; }

  static std::shared_ptr<ZQRGHUser> modelByTest();

 protected:
  void describe(ZQRModelMap& map) override;
};

}  // namespace qf::model
