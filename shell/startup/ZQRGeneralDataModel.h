#pragma once

#include <optional>
#include <string>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "model/ZQRNetworkModel.h"
#include "shell/services/ZQRHotfixPatchModel.h"
#include "shell/startup/ZQRAppVersionCheckModel.h"

namespace qf::shell {

// What the backend tells every start: server time, the pay service's
// parameters, the version check and a script-patch descriptor.
class ZQRGeneralDataModel : public model::ZQRNetworkModel {
 public:
  const std::string& nowTime() const { return nowTime_; }
  const std::optional<buy::ZQRBasicParamsModel>& payBasicParams() const { return payBasicParams_; }
  const std::optional<ZQRAppVersionCheckModel>& versionCheck() const { return versionCheck_; }
  std::optional<ZQRHotfixPatchModel> hotfixPatch;

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  std::string nowTime_;
  std::optional<buy::ZQRBasicParamsModel> payBasicParams_;
  std::optional<ZQRAppVersionCheckModel> versionCheck_;
};

}  // namespace qf::shell
