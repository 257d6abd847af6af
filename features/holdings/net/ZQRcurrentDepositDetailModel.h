#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRAnnualRateStepVoModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::holdings {

// The user's holding in one current-deposit product. The redemption steps
// share the instance the account page loaded and write the chosen amount into
// it; those client-side fields are not mapped from replies.
class ZQRcurrentDepositDetailModel : public model::ZQRNetworkModel {
 public:
  std::string projectName;
  std::string displayCode;
  std::string projectCode;
  std::string venderCode;
  std::optional<int64_t> proceeds;  // fen, yesterday's income
  std::optional<int64_t> currentRedeemable;  // fen
  std::optional<int64_t> totalIncome;  // fen
  std::optional<int64_t> assets;  // fen
  std::optional<std::vector<ZQRAnnualRateStepVoModel>> annualRateSteps;  // none when the reply has no ladder
  std::optional<int64_t> buyFlag;
  std::optional<int64_t> safeCardType;
  std::optional<int64_t> dailyCurrentRedeemable;  // fen
  std::optional<int64_t> isRedeem;  // 0: redemption closed; absent or other: open
  std::string recordUrl;
  std::optional<int64_t> minRedeemable;  // fen
  std::optional<int64_t> interestAmount;  // fen
  std::optional<int64_t> noInterestAmount;  // fen
  std::optional<int64_t> holdAmount;  // fen
  std::optional<int64_t> buyToConfirmAmount;  // fen
  std::optional<int64_t> redeemToConfirmAmount;  // fen
  std::optional<int64_t> redeemToPayAmount;  // fen
  std::optional<int64_t> dealWithMoey;  // fen
  std::optional<std::string> productProperties;
  std::optional<std::string> openFlag;  // "0" hides the asset details' expander

  // Client side: the redemption amount chosen, decimal text in fen.
  std::string inPutRedeemMoney;
  // Client side: the trade password the check accepted.
  std::string tradePassWord;

  // The new current-deposit product: its flags are present and say so.
  bool isNewCurrentProduct() const;
  // Redemption is closed only by an `isRedeem` of 0.
  bool redemptionClosed() const { return isRedeem.has_value() && *isRedeem == 0; }

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::holdings
