/*
 * Declares the object that the reply to fetchRegularDetail is decoded into, with the order's
 * figures beside its nested product, promotion and page.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/ZQRDetailProjectInfo.h"
#include "features/mine/ZQRInvestorPage.h"
#include "features/mine/ZQRPromotionInfo.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// An order-detail reply; only its product's contracts are read.
class ZQRRegularDetailModel : public model::ZQRNetworkModel {
 public:
  std::string orderCode;
  // Codes and amounts are optional, so a value that was never filled in stays distinct from a real
  // zero.
  std::optional<int64_t> orderStatus;
  std::optional<int64_t> orderShowStatus;
  std::optional<int64_t> projectStatus;
  std::optional<int64_t> projectShowStatus;
  std::optional<int64_t> orderFeeAmount;  // fen
  std::optional<int64_t> proceeds;  // fen
  std::optional<int64_t> totalProceeds;  // fen
  std::optional<int64_t> expectIncome;  // fen
  std::string bankCard;
  std::optional<double> period;  // days
  // Test each nested part before use; it starts out empty.
  std::optional<ZQRDetailProjectInfo> orderProjectInfo;
  std::optional<ZQRPromotionInfo> promotionInfo;
  std::optional<ZQRInvestorPage> page;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::mine
