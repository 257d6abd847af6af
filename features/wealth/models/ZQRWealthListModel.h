#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "features/wealth/models/ZQRSingleItemModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The wealth list: its sections in display order.
class ZQRWealthListModel : public model::ZQRNetworkModel {
 public:
  std::optional<std::vector<ZQRSingleItemModel>> productClassList;

  // A canned list for the developer-only test request forms.
  static std::shared_ptr<ZQRWealthListModel> modelByTest();

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
