#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/cards/base/ChangeCardParamModel.h"
#include "features/cards/base/PostBindCardParam.h"
#include "features/cards/base/ZQRBankCardModel.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkManager.h"
#include "platform/ui/Image.h"

namespace qf::cards {

// Requests of the bank-card pages. Every completion runs once, on the main
// queue. An operation that sends the session token, called while nobody is
// logged in, sends nothing and fails with code 1014 (so the caller offers a
// login) after telling its presenter start and end; it returns no task.
class ZQRBankCardNet {
 public:
  using Task = std::shared_ptr<network::ZQRNetworkTask>;
  using Presenter = network::ZQRNetworkClientManager::Presenter;

  ZQRBankCardNet() = delete;

  // Binds the card (ZQRCardBindModel).
  static Task postUserToBankCardRelationWithParam(const PostBindCardParam& param, network::ZQRCompletion complete);

  // Sends the SMS code that authorises binding a card to the given phone.
  static Task postShortMessageCodeBeforeBankCardRelationToTelePhone(const std::string& telephone,
                                                                     network::ZQRCompletion complete);

  // Checks the typed full number of the card to replace against its record id.
  static Task chetchOriginCardNo(const std::string& bankCardNo, int64_t cardId, network::ZQRCompletion complete);

  // Asks to replace the old card by the new one, with the collected photos.
  static Task postChangeCardWithParamModel(const ChangeCardParamModel& param, network::ZQRCompletion complete);

  // The user's cards (ZQRMineBankCardsModel); `special` "0" lists them all.
  static Task fetchBankCardList(const std::string& special, network::ZQRCompletion complete);
  // The cards that can pay for a business type ("1" current deposit, "2"
  // fixed term).
  static Task fetchBankCardListStatePresenter(const std::string& special, const std::string& busiType,
                                              const Presenter& statePresenter, network::ZQRCompletion complete);

  // The banks whose cards can pay, with their limits (ZQRBankLimitModel).
  static Task fetchBankLimit(const Presenter& statePresenter, network::ZQRCompletion complete);

  // The administrative regions (ZQRRegionModel), fetched once per run and
  // then answered from the user defaults.
  static Task fetchAdministrativeRegionWithComplate(network::ZQRCompletion complete);

  // Lists the user's cards and hands one of them, picked at random (from the
  // run's RandomSource), to the closure; none when the list fails or is empty.
  static Task fetchDefaultBankCardModel(std::function<void(std::optional<ZQRBankCardModel> card)> block);
  // The user's certified card for a business type; the completion gets the
  // ZQRBankCardModel or the error model.
  static Task fetchUserDefaultBankCard(const std::string& busiType, const Presenter& statePresenter,
                                       network::ZQRCompletion complete);

  // Uploads one document photo, redrawn 600 wide, as a JPEG to the file
  // server; the closure gets the stored file's URL, or none. A failed upload
  // (an empty image or unusable upload settings included) shows
  // "上传图片失败"; a success without a URL reports none silently. The
  // closure runs once, on the main queue; no task when nothing was sent.
  static Task upLoadBankCardImage(std::shared_ptr<uikit::Image> image,
                                  std::function<void(std::optional<std::string> url)> complete);
  // A newly signed upload address; none while the signing key or the file
  // server setting is unusable (reported once per setting value).
  static std::optional<std::string> post_photo_address();
  // The pairs "key=value" joined by "&": with `sort` in ascending key order
  // and digested as upper-case MD5, else in the dictionary's order as is.
  static std::string paramStrWithDic(const nlohmann::json& dic, bool sort);

  // Where the region map is kept between calls.
  static constexpr const char* kRegionCacheKey = "adress_object";
};

}  // namespace qf::cards
