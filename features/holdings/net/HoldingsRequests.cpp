/*
 * Builds the error for an operation without an endpoint; `what` opens the description, so it
 * should name the operation as a sentence subject.
 */
#include "features/holdings/net/HoldingsRequests.h"


namespace qf::holdings::holdings_requests {

std::shared_ptr<network::ZQRNetworkErrorModel> notConfiguredError(const std::string& what) {
  network::ZQRError error;
  error.domain = "ZQRHoldingsErrorDomain";
  error.code = 1;
  error.description = what + " has no configured endpoint.";
  return network::ZQRNetworkErrorModel::modelNetworkError(error);
}

}  // namespace qf::holdings::holdings_requests
