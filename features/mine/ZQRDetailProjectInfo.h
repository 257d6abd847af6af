/*
 * Holds the product data that describe maps by key, with text as plain strings and the numbers and
 * contract list optional.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The product of an order's detail, with its contracts.
class ZQRDetailProjectInfo : public model::ZQRNetworkModel {
 public:
  std::string projectCode;
  std::string venderCode;
  std::string projectName;
  std::optional<int64_t> projectType;
  std::string expectYield;
  std::string dateOfValue;
  std::string maturityDate;
  std::optional<double> repayWay;  // repayment mode 1 to 4
  std::string financier;
  std::string desc;
  // May hold no value, which is distinct from an empty list, so test it before reading the
  // contracts.
  std::optional<std::vector<buy::ZQRProjectContracts>> projectContracts;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
