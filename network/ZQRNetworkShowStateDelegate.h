#pragma once

#include <memory>

namespace qf::model {
class ZQRNetworkModel;
}  // namespace qf::model

namespace qf::network {

// What a page's presenter is told about a request: before it is sent, and
// when it ended with what the completion receives (a model, none, or a
// ZQRNetworkErrorModel on failure). Both operations do nothing by default.
class ZQRNetworkShowStateDelegate {
 public:
  virtual ~ZQRNetworkShowStateDelegate() = default;
  virtual void netWorkStartRequest() {}
  virtual void netWorkEndRequestReult(bool success, const std::shared_ptr<model::ZQRNetworkModel>& modle) {}
};

}  // namespace qf::network
