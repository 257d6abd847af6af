#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "network/ZQRNetworkClientManager.h"

namespace qf::wealth {

// The client of the fixed-term products and the order endpoints. Each call
// builds one request and sends it through the facade, which tells the
// presenter first and then the completion, once, on the main queue: a
// success with the reply model, or a failure with the error model. Amounts
// are in fen.
class ZQRFixedPrefixHeard {
 public:
  ZQRFixedPrefixHeard() = delete;
  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // A page of the fixed-term list (ZQRProjectPageModel).
  static Task fetchProjectsPageWithPageNo(int64_t pageNo, int64_t pageSize, const std::string& projectProperties,
                                          const Presenter& statePresenter, network::ZQRCompletion complete);
  // A page of the champion products (ZQRProjectPageModel); the properties
  // argument is not sent, the list always asks for kind 5.
  static Task fetchDisplayProjectListWithPageNo(int64_t pageNo, int64_t pageSize, const std::string& projectProperties,
                                                const Presenter& statePresenter, network::ZQRCompletion complete);
  // A product page (ZQRProjectDetailPageModel).
  static Task fetchProjectPageDetail(const std::string& displayCode, const std::string& venderCode,
                                     const Presenter& statePresenter, network::ZQRCompletion complete);
  // A page of a product's investments (ZQRProjectInvestmentPageModel); the
  // first page tells no presenter.
  static Task fetchProjectInvestmentsPageWithDisplayCode(const std::string& displayCode, const std::string& venderCode,
                                                         int64_t pageNo, int64_t pageSize,
                                                         const Presenter& statePresenter,
                                                         network::ZQRCompletion complete);
  // Buy step one (ZQRProjectDetailModel); the vendor code is not sent.
  static Task fetchBuyPageDetail(const std::string& displayCode, const std::string& venderCode,
                                 const Presenter& statePresenter, network::ZQRCompletion complete);
  // Buy step two for an amount (ZQRProjectBuyPageModel).
  static Task fetchBuyPageSteptTwoDetail(const std::string& displayCode, int64_t projectFeeAmount,
                                         const Presenter& statePresenter, network::ZQRCompletion complete);
  // Creates an order (ZQRProjectOrderModel). Order types: 1 fixed-term, 4
  // current deposit, 5 experience money, 6 transfer claim. `feature`
  // ("promotion:<id>", "transfer:<code>") is sent only when not empty.
  static Task fetchOrderBuy(const std::string& projectCode, const std::string& venderCode,
                            const std::optional<std::string>& feature, int64_t projectFeeAmount, int64_t orderType,
                            const Presenter& statePresenter, network::ZQRCompletion complete);
  // Cancels an order (ZQRProjectCancelOrderModel).
  static Task fetchCancleOrderBuyOrderCode(const std::string& orderCode, const std::string& token,
                                           const Presenter& statePresenter, network::ZQRCompletion complete);
  // The pay parameters of an order (ZQRProjectBuyModel).
  static Task fetchGetPayParamsOrderCode(const std::string& orderCode, const std::string& token,
                                         const Presenter& statePresenter, network::ZQRCompletion complete);
  // Checks a staff account (ZQRStaffValidationModel).
  static Task fetchPostStaffParamsAccount(const std::string& account, const std::string& password,
                                          const std::string& token, const Presenter& statePresenter,
                                          network::ZQRCompletion complete);
};

}  // namespace qf::wealth
