#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/DateText.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// A product item of the home sections and the wealth lists.
class ZQRProjectModel : public model::ZQRNetworkModel {
 public:
  // Drawn as an image card of `backgroundUrl` only.
  bool isEmpty = false;
  std::string displayCode;
  std::string displayName;
  std::string venderCode;
  bool isTransfer = false;
  // 1 fixed-term, 4 current deposit.
  int64_t projectType = 0;
  std::optional<int64_t> period;
  std::optional<int64_t> minPurchaseAmount;
  std::string userAnnualRate;
  std::string minLast7AnnualRate;
  std::string maxLast7AnnualRate;
  std::optional<int64_t> buyFlag;
  std::optional<int64_t> usableStock;
  std::optional<int64_t> totalStock;
  std::optional<int64_t> riskRank;
  std::optional<int64_t> bearingBase;
  std::optional<foundation::Date> nowTime;
  std::optional<foundation::Date> startTime;
  std::string httpUrl;
  std::string nativeUrl;
  std::string activityName;
  std::string backgroundUrl;
  std::string productDesc;

  // "高" for 4 and 5, "中" for 3, "低" for anything else and for none.
  std::string getRiskDesc() const;
  // Whether the sale has started by the server's time: no start time, or
  // one strictly before `nowTime`.
  bool projectSales() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
