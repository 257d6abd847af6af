#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkClientManager.h"

namespace qf::network {

// The mixed endpoints no feature owns. Each operation only builds its
// parameters and sends through the request core or the facade. The model
// classes belong to the features that read the replies, so callers pass
// theirs; the defaults map nothing beyond the base model.
class ZQRNetworkClient {
 public:
  ZQRNetworkClient() = delete;
  using Presenter = ZQRNetworkClientManager::Presenter;
  using Task = std::shared_ptr<ZQRNetworkTask>;

  // A signed REST GET whose elements are "v1", the digest, then the first
  // value of each single-entry dictionary, up to the first null one.
  static Task fetchComplete(ZQRCompletion complete, const model::ZQRModelClass& modelClass, const std::string& url,
                            const std::vector<nlohmann::json>& withNomolParams);
  static Task fetchCurrentProjectsPageStatePresenter(const Presenter& statePresenter, ZQRCompletion complete,
                                                     const model::ZQRModelClass& modelClass = defaultModel("ZQRProjecCurrentModel"));
  static Task fetchProjectCurrentDetail(const std::string& displayCode, const Presenter& statePresenter,
                                        ZQRCompletion complete,
                                        const model::ZQRModelClass& modelClass = defaultModel("ZQRProjecCurrentModel"));
  // Page 1 tells no presenter.
  static Task fetchProjectInvestmentsPageWithProjectCode(
      const std::string& projectCode, const std::string& venderCode, int64_t pageNo, int64_t pageSize,
      const Presenter& statePresenter, ZQRCompletion complete,
      const model::ZQRModelClass& modelClass = defaultModel("ZQRProjectInvestmentPageModel"));
  static Task fetchUserTracdingRecordWithPageNo(int64_t pageNo, int64_t pageSize, const Presenter& statePresenter,
                                                ZQRCompletion complete,
                                                const model::ZQRModelClass& modelClass = defaultModel("ZQRTradingRecordPageModel"));
  static Task fetchUserTracdingRecordWithPageNo(int64_t pageNo, int64_t pageSize, const std::string& type,
                                                const Presenter& statePresenter, ZQRCompletion complete,
                                                const model::ZQRModelClass& modelClass = defaultModel("ZQRTradingRecordPageModel"));
  // Sets `appKey` to the digest of the dictionary, or removes it when there is none.
  static void addAppkeyToMuDic(nlohmann::json& dictionary);
  static Task postSetSafeCard(const std::string& cardId, ZQRCompletion complete);
  static Task contentFeedbackWith(const std::string& content, const Presenter& statePresenter, ZQRCompletion complete);
  // An unsigned POST whose `appKey` covers only the version and the token.
  static Task fetchTradeRecordeWithProjectType(const std::string& projectType, int64_t pageSize, int64_t pageNo,
                                               ZQRCompletion complete,
                                               const model::ZQRModelClass& modelClass = defaultModel("ZQRTradeRecorderPageModel"));
  static Task fetchRedemptionInfor(const std::string& orderCode, const Presenter& statePresenter,
                                   ZQRCompletion complete,
                                   const model::ZQRModelClass& modelClass = defaultModel("ZQRRedemptionListModel"));
  static Task fetchQuorUserId(const std::string& quorUserId, const std::string& token, const std::string& deviceToken,
                              const std::string& clientId, ZQRCompletion complete,
                              const model::ZQRModelClass& modelClass = defaultModel("ZQRPushMessageModel"));
  static Task fetchOpenBannerQuorUserId(const std::string& quorUserId, const std::string& token,
                                        const std::string& messageId, ZQRCompletion complete,
                                        const model::ZQRModelClass& modelClass = defaultModel("ZQRPushMessageModel"));
  // Forgets the region map the bank-card client caches ("adress_object").
  static void removeAdressObject();

  static model::ZQRModelClass defaultModel(const std::string& name);
};

}  // namespace qf::network
