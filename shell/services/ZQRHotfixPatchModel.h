#pragma once

#include <optional>
#include <string>

#include "model/ZQRNetworkModel.h"

namespace qf::shell {

// The script-patch descriptor of the general data. Parsed and kept, never
// acted on.
class ZQRHotfixPatchModel : public model::ZQRNetworkModel {
 public:
  const std::optional<std::string>& version() const { return version_; }
  std::optional<std::string> characteristic;
  std::optional<std::string> url;

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  std::optional<std::string> version_;
};

}  // namespace qf::shell
