#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/ZQRNetworkClientManager.h"

namespace qf::buy {

// The promotion endpoints: coupons that fit a purchase, the user's coupon
// lists and the experience-money pages. Every call is a signed REST GET whose
// presenter is told first and whose completion runs once on the main queue;
// each returns its task so a page can cancel it. Amounts are in fen.
class ZQRPromotionNetworkClient {
 public:
  ZQRPromotionNetworkClient() = delete;
  using Presenter = network::ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<network::ZQRNetworkTask>;

  // Coupons for a purchase of `projectFeeAmount` of a product, for the
  // logged-in user (ZQRPromotionListPageModel).
  static Task fetchUserPromotionList(const std::string& displayCode, int64_t projectFeeAmount,
                                     const Presenter& statePresenter, network::ZQRCompletion complete);
  // A page of a coupon list; `url` names the list ("promotion/coupon/
  // availablelist/", "promotion/coupon/historylist/") (ZQRCouponModel).
  static Task fetchCouponWithURL(const std::string& url, const std::string& token, int64_t pageNo, int64_t pageSize,
                                 const Presenter& statePresenter, network::ZQRCompletion complete);
  // The experience-money account (ZQRExperienceModel).
  static Task fetchExperienceInfo(const std::string& token, const Presenter& statePresenter,
                                  network::ZQRCompletion complete);
  // An experience-money project (ZQRExperienceDetailModel).
  static Task fetchExperienceProjectCode(const std::string& projectCode, const std::string& venderCode,
                                         const Presenter& statePresenter, network::ZQRCompletion complete);
  // Invests the experience money in a project (ZQRExperienceOrderModel).
  static Task fetchExperienceOrderWithToken(const std::string& token, const std::string& projectCode,
                                            const std::string& venderCode, const Presenter& statePresenter,
                                            network::ZQRCompletion complete);
};

}  // namespace qf::buy
