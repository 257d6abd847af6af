#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "features/mine/MasterAccount.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::mine {

// The Mine tab's reply: the user's totals, his sub-accounts and the counts
// shown on the card and coupon entries.
class ZQRMineModel : public model::ZQRNetworkModel {
 public:
  std::optional<int64_t> orderNum;
  std::optional<int64_t> cardNumbers;
  std::optional<int64_t> couponNumbers;
  // From the reply's "accountInfoVo"; none when the reply has none.
  std::optional<MasterAccount> accountInfoModel;

  // The logged-in user's certified name, else his masked phone number; the
  // name the reply sends is never shown.
  std::string realUserName() const;

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  std::string sentRealUserName_;
};

}  // namespace qf::mine
