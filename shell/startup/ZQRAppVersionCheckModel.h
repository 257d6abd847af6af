#pragma once

#include <cstdint>
#include <string>

#include "model/ZQRNetworkModel.h"

namespace qf::shell {

// The version check of the general data: 0 no update, 1 forced update, any
// other value an optional one.
class ZQRAppVersionCheckModel : public model::ZQRNetworkModel {
 public:
  int64_t status() const { return status_; }
  const std::string& content() const { return content_; }
  const std::string& url() const { return url_; }

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  int64_t status_ = 0;
  std::string content_;
  std::string url_;
};

}  // namespace qf::shell
