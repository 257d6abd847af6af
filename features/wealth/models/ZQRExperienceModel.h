#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::wealth {

// The user's experience-money account; amounts in fen.
class ZQRExperienceModel : public model::ZQRNetworkModel {
 public:
  std::string projectName;
  // 0: not used yet; anything else: invested.
  std::optional<int64_t> status;
  std::optional<int64_t> totalEarn;
  std::optional<int64_t> hadMoney;
  std::optional<int64_t> usedMoney;
  std::optional<int64_t> prefMoney;
  std::string endDate;
  // 1 ended, 2 expired, anything else held.
  std::optional<int64_t> orderStatus;
  std::string projectCode;
  std::string venderCode;

  // Yuan with grouping and two decimals; "0.00" without earnings.
  std::string getTotalEarn() const;
  // Yuan without grouping or a final ".00"; "0" when absent.
  std::string getHadMoney() const;
  std::string getUsedMoney() const;
  std::string getPrfMoney() const;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::wealth
