#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "network/ZQRNetworkErrorModel.h"

namespace qf::wealth {

// What a fixed-term and a current-deposit product share. Amounts in fen,
// rates as percent text without the sign, periods in days.
class ZQRProjecBaseVoModel : public network::ZQRNetworkErrorModel {
 public:
  std::string projectCode;
  // "" when absent, so paths built from them keep their elements.
  std::string displayCode;
  std::string displayName;
  std::string venderCode;
  std::optional<int64_t> totalAmount;
  std::optional<int64_t> totalStock;
  std::string projectName;
  std::optional<int64_t> period;
  std::optional<int64_t> minPurchaseAmount;
  std::optional<int64_t> maxCanInvestAmount;
  std::optional<int64_t> riskRank;
  std::optional<int64_t> riskFlag;
  std::optional<int64_t> projectState;
  std::string userAnnualRate;
  std::string productProperties;
  std::optional<int64_t> projectRepaymentPlanType;
  std::optional<int64_t> usableStock;
  // 1 on sale, 2 sale not started, anything else sold out.
  std::optional<int64_t> buyFlag;
  std::string desc;

  // 1–2 "低", 3 "中", 4–5 "高", another rank its decimal text, none without one.
  std::optional<std::string> riskRankDescribe() const;
  // The word of a known risk level (1–2 "低", 3 "中", 4–5 "高"); none for others.
  static std::optional<std::string> riskLevelName(int64_t level);
  bool isNewUser() const;
  bool isStaff() const;
  bool isTransfer() const;
  bool isNewCurrent() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
