/*
 * Sends the bank-card requests: binding, message codes, card change, card lists, limits, regions
 * and the photo upload. Calls made for a user read the session token first and, without one, end
 * through failWithoutSession; limits, regions and the upload do not ask for it here. The rest
 * calls put their values into a signed path, the others pass a parameter object. Two paths do more
 * than send: the region map is answered from UserDefaults once it has been stored, and a photo is
 * checked, scaled and encoded before it goes to an address signed with the configured key.
 */
#include "features/cards/base/ZQRBankCardNet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "features/cards/base/ZQRBankLimitModel.h"
#include "features/cards/base/ZQRCardBindModel.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "features/cards/base/ZQRRegionModel.h"
#include "foundation/NSStringMD5.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/SessionRequests.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/RandomSource.h"
#include "platform/crypto/Crypto.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "shell/services/ZQR_FMDeviceManager.h"

namespace qf::cards {
namespace {

using nlohmann::json;
using network::ZQRCompletion;
using model::ZQRModelClass;
using Task = ZQRBankCardNet::Task;
using Presenter = ZQRBankCardNet::Presenter;

using network::session_requests::sessionToken;

// Without a session the server could only refuse; the caller's error handler
// turns 1014 into a login offer.
Task failWithoutSession(const Presenter& statePresenter, ZQRCompletion complete) {
  return network::session_requests::failUnsent(statePresenter, std::move(complete),
                                               network::session_requests::noSessionError());
}

std::string fingerprint() { return shell::ZQR_FMDeviceManager::getDeviceInfoStr(); }

// Callers give the same values twice, by name for the digest and in path order for the address. A
// value added to one list belongs in the other as well.
json restPath(const std::string& version, json digestFields, std::vector<std::string> values) {
  return network::session_requests::signedPath(version, std::move(digestFields), {values.begin(), values.end()});
}

Task signedPost(const std::string& url, const json& parameters, const ZQRModelClass& modelClass,
                ZQRCompletion complete) {
  return network::ZQRNetworkManager::postRequestWithUrl(url, parameters, true, modelClass, std::move(complete));
}

// An absent id becomes empty text, so it cannot be mistaken for record 0.
std::string idText(const std::optional<int64_t>& id) { return id ? std::to_string(*id) : ""; }

constexpr double kPhotoWidth = 600;
constexpr double kPhotoJpegQuality = 0.5;
constexpr const char* kUploadFailedText = "上传图片失败";

// Once per distinct value of a setting, and never with the value: only its
// digest is kept to notice a change.
void reportUploadsOff(const std::string& setting, const std::string& value, const std::string& reason) {
  static std::mutex mutex;
  static std::map<std::string, std::string> lastReported;
  const std::string digest = platform::crypto::sha512Hex(value);
  std::lock_guard lock(mutex);
  // The first lookup creates an empty entry, which never equals a digest, so even an empty setting
  // is reported once. Only the latest digest is kept per setting: a change from A to B and back to
  // A gives three reports.
  if (lastReported[setting] == digest) return;
  lastReported[setting] = digest;
  platform::Runtime::report(platform::Runtime::Severity::Warning, "document-photo uploads off: " + reason);
}

// Host and port of the file-server setting as every fetch reads an address
// (a bare "host:port" read as https); its scheme and path are not used, and
// user info makes it unusable.
std::optional<std::string> fileServerAuthority(const std::string& fileServer) {
  const std::string scheme = platform::urlScheme(fileServer);
  const auto address = platform::parseUrl(scheme == "http" || scheme == "https" ? fileServer : "https://" + fileServer);
  if (!address || !address->isWeb() || !address->userInfo.empty()) return std::nullopt;
  return address->hostAndPort();
}

// Text is taken as it is because dump() would put quotes around it. True becomes "1", the number 5
// becomes "5" and null becomes "null".
std::string dictionaryValueText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return value.dump();
}

// Every way an upload can fail ends alike: one message, then none.
void finishFailedUpload(const std::function<void(std::optional<std::string>)>& complete) {
  network::Functions::infoHandle(kUploadFailedText);
  if (complete) complete(std::nullopt);
}

}  // namespace

// The session is checked before the parameters are built, so no device fingerprint is collected
// for a request that will not be sent. There is no presenter here, hence the nullptr.
Task ZQRBankCardNet::postUserToBankCardRelationWithParam(const PostBindCardParam& param, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{{"version", "v1"},           {"token", *token},
                        {"platform", "1"},           {"blackBox", fingerprint()},
                        {"cardId", param.cardId},     {"userName", param.userName},
                        {"bankCardNo", param.bankCardNo}, {"telephone", param.telephone},
                        {"messageCode", param.messageCode}};
  return signedPost("api/user/bindCard", parameters, ZQRModelClass::of<ZQRCardBindModel>(), std::move(complete));
}

Task ZQRBankCardNet::postShortMessageCodeBeforeBankCardRelationToTelePhone(const std::string& telephone,
                                                                           ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{
      {"version", "v1"}, {"token", *token}, {"platform", "1"}, {"blackBox", fingerprint()}, {"telephone", telephone}};
  return signedPost("api/user/sendMessageCode", parameters, ZQRModelClass::of<model::ZQRMinePostModel>(),
                    std::move(complete));
}

Task ZQRBankCardNet::chetchOriginCardNo(const std::string& bankCardNo, int64_t cardId, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{
      {"version", "v1"}, {"token", *token}, {"bankCardNo", bankCardNo}, {"cardId", std::to_string(cardId)}};
  return network::ZQRNetworkManager::getRequestWithUrl("api/user/cardCertification", parameters, true,
                                                       ZQRModelClass::of<model::ZQRMinePostModel>(),
                                                       std::move(complete));
}

// Values the pages have not filled in go out as empty text, so the request carries the same set of
// keys each time. Whether the photos are complete is for the caller to ask through pageTwoOk.
Task ZQRBankCardNet::postChangeCardWithParamModel(const ChangeCardParamModel& param, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  const json parameters{{"version", "v1"},
                        {"token", *token},
                        {"platform", "1"},
                        {"blackBox", fingerprint()},
                        {"oldBankCardId", idText(param.oldCardId)},
                        {"newBankCardId", idText(param.changeCardId)},
                        {"photoUrl", param.imgUrl_a.value_or("")},
                        {"bankPhotoUrl", param.imgUrl_b.value_or("")},
                        {"identityPhotoFrontUrl", param.imgUrl_c.value_or("")},
                        {"identityPhotoReverseUrl", param.imgUrl_d.value_or("")},
                        {"registerRegion", param.registerRegion.value_or("")},
                        {"reason", param.reason.value_or("")},
                        {"oldBankCardNo", param.originCardNo.value_or("")}};
  return signedPost("api/user/changeBindCard", parameters, ZQRModelClass::of<model::ZQRMinePostModel>(),
                    std::move(complete));
}

Task ZQRBankCardNet::fetchBankCardList(const std::string& special, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(nullptr, std::move(complete));
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCards/", restPath("v3", {{"token", *token}, {"special", special}}, {*token, special}),
      ZQRModelClass::of<ZQRMineBankCardsModel>(), nullptr, std::move(complete));
}

// Differs from fetchBankCardList in using v4, where busiType joins both the digest and the path as
// the last value. The presenter is also passed on when there is no session.
Task ZQRBankCardNet::fetchBankCardListStatePresenter(const std::string& special, const std::string& busiType,
                                                     const Presenter& statePresenter, ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(statePresenter, std::move(complete));
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCards/",
      restPath("v4", {{"token", *token}, {"special", special}, {"busiType", busiType}}, {*token, special, busiType}),
      ZQRModelClass::of<ZQRMineBankCardsModel>(), statePresenter, std::move(complete));
}

// Needs no session: the path is signed over an empty set of fields and carries no values.
Task ZQRBankCardNet::fetchBankLimit(const Presenter& statePresenter, ZQRCompletion complete) {
  return network::ZQRNetworkClientManager::restGetRequestWithUrl("api/pay/bankCardLimits/",
                                                                 restPath("v3", json::object(), {}),
                                                                 ZQRModelClass::of<ZQRBankLimitModel>(),
                                                                 statePresenter, std::move(complete));
}

Task ZQRBankCardNet::fetchUserDefaultBankCard(const std::string& busiType, const Presenter& statePresenter,
                                              ZQRCompletion complete) {
  auto token = sessionToken();
  if (!token) return failWithoutSession(statePresenter, std::move(complete));
  return network::ZQRNetworkClientManager::restGetRequestWithUrl(
      "api/user/myCertCard/", restPath("v3", {{"token", *token}, {"busiType", busiType}}, {*token, busiType}),
      ZQRModelClass::of<ZQRBankCardModel>(), statePresenter, std::move(complete));
}

// Hands over a random card from the list, so two calls may give different ones. No session, a
// failed request, a reply of another type and an empty list all give none.
Task ZQRBankCardNet::fetchDefaultBankCardModel(std::function<void(std::optional<ZQRBankCardModel> card)> block) {
  return fetchBankCardList("0", [block = std::move(block)](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    if (!block) return;
    auto model = std::dynamic_pointer_cast<ZQRMineBankCardsModel>(object);
    if (!success || !model || !model->result || model->result->empty()) return block(std::nullopt);
    const auto& cards = *model->result;
    // The empty list has returned above, so the bound is at least 1; with three cards the index is
    // 0, 1 or 2.
    block(cards[platform::RandomSource::below(static_cast<uint32_t>(cards.size()))]);
  });
}

Task ZQRBankCardNet::fetchAdministrativeRegionWithComplate(ZQRCompletion complete) {
  auto& defaults = platform::UserDefaults::standard();
  // With a readable cached map the completion runs before this method returns, and the returned
  // task is null. Callers must cope with both. An unreadable entry is removed and the request goes
  // out as if nothing had been stored.
  if (defaults.hasKey(kRegionCacheKey)) {
    auto cached = defaults.dictionaryForKey(kRegionCacheKey);
    auto model = std::make_shared<ZQRRegionModel>();
    if (cached && model->initWithDictionary(*cached)) {
      if (complete) complete(true, model);
      return nullptr;
    }
    // A value that no longer reads as a map would fail every later call.
    defaults.removeObjectForKey(kRegionCacheKey);
  }
  // Only a reply that passed the envelope check and decoded is kept, so an
  // error envelope that happens to carry a data object is never cached.
  auto data = std::make_shared<json>();
  // The two callbacks share `data`: the first sees the raw reply and sets its data object aside,
  // the second learns whether the reply was accepted and only then stores it.
  return network::ZQRNetworkManager::getRequestWithUrl(
      "api/extra/map", json::object(), true, ZQRModelClass::of<ZQRRegionModel>(),
      [data](const json& reply) {
        if (reply.is_object()) {
          if (auto it = reply.find("data"); it != reply.end() && it->is_object()) *data = *it;
        }
        // The reply goes on unchanged; this step only takes a copy from it.
        return reply;
      },
      [data, complete = std::move(complete)](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        // Without a data object in the reply `data` is still null, which is not an object, so
        // nothing is stored and the next call asks the server again.
        if (success && std::dynamic_pointer_cast<ZQRRegionModel>(object) && data->is_object()) {
          platform::UserDefaults::standard().setDictionary(kRegionCacheKey, *data);
        }
        if (complete) complete(success, std::move(object));
      });
}

// The flag changes both order and result: with `sort` the pairs are ordered and the upper-case MD5
// of the joined text comes back, without it the joined text itself. Unsorted, {"a": true, "b": 2}
// gives "a=1&b=2". Anything but an object counts as having no pairs.
std::string ZQRBankCardNet::paramStrWithDic(const json& dic, bool sort) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (dic.is_object()) {
    for (const auto& [key, value] : dic.items()) pairs.emplace_back(key, dictionaryValueText(value));
  }
  if (sort) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return foundation::isFront(b.first, a.first); });
  }
  std::string joined;
  for (const auto& [key, value] : pairs) {
    if (!joined.empty()) joined += "&";
    joined += key + "=" + value;
  }
  return sort ? foundation::md532BitUpper(joined) : joined;
}

// The key is checked before the server, so when both settings are unusable only the key is
// reported on this call.
std::optional<std::string> ZQRBankCardNet::post_photo_address() {
  const auto& settings = platform::AppSettings::shared();
  const std::string& key = settings.secrets.fileUploadSignKey;
  if (!platform::isFileUploadSignKey(key)) {
    reportUploadsOff("secrets.fileUploadSignKey", key,
                     "secrets.fileUploadSignKey is not 32 lower-case hexadecimal characters");
    return std::nullopt;
  }
  const auto authority = fileServerAuthority(settings.fileServer);
  if (!authority) {
    reportUploadsOff("fileServer", settings.fileServer, "fileServer has no usable host");
    return std::nullopt;
  }
  // Whole milliseconds, rounded down: 12.3456 seconds become 12345.
  const auto millis = static_cast<int64_t>(std::floor(platform::RunLoop::main().wallSeconds() * 1000));
  const std::string timestamp = std::to_string(millis);
  // The key enters only the digest; the address carries the signature.
  const std::string sign = paramStrWithDic({{"key", key}, {"name", "BINDCARD"}, {"timestamp", timestamp}}, true);
  // The name and timestamp here must be the very values that were signed, or the signature no
  // longer fits the address. The file name, signature type and source are outside the digest. The
  // scheme is https even when the setting says http.
  return "https://" + *authority + "/fdfs/uploadfile/?filename=bank.jpeg&name=BINDCARD&sign=" + sign +
         "&signtype=MD5&source=iOS&timestamp=" + timestamp;
}

Task ZQRBankCardNet::upLoadBankCardImage(std::shared_ptr<uikit::Image> image,
                                         std::function<void(std::optional<std::string> url)> complete) {
  // Reports the failure through the main run loop, not from within this call. It moves `complete`
  // away, so each use has to return at once, as a later step would find the callback gone.
  auto failLater = [&complete] {
    platform::RunLoop::main().post([complete = std::move(complete)] { finishFailedUpload(complete); });
    return Task();
  };
  // Written as "not greater than zero" so that a NaN size is refused too. It also keeps the
  // division by the width below valid.
  if (!image || !(image->size().width > 0) || !(image->size().height > 0)) return failLater();
  auto address = post_photo_address();
  if (!address) return failLater();
  const uikit::Size size = image->size();
  // The width becomes 600 and the height follows the proportions: 3000 x 4000 gives 600 x 800. A
  // strip of 1200 x 1 would be 0.5 high, which rounds down to 0 and is refused.
  const uikit::Size scaled{kPhotoWidth, std::floor(kPhotoWidth * size.height / size.width)};
  if (scaled.height < 1) return failLater();
  // Has to come before the encoding, which reads the picture through the same `image` pointer.
  network::Functions::scaleImage(image, scaled);
  std::vector<uint8_t> jpeg = platform::media::ImageCodec::shared().encodeJPEG(*image, kPhotoJpegQuality);
  if (jpeg.empty()) return failLater();
  return network::ZQRNetworkManager::uploadFileToUrl(
      *address, nullptr, std::move(jpeg), nullptr,
      [complete = std::move(complete)](bool success, const std::string&, const std::string& url,
                                       const std::optional<network::ZQRError>&) {
        if (!success) return finishFailedUpload(complete);
        if (!complete) return;
        // An empty address from a successful upload is passed on as none, so the caller has just
        // the optional to test.
        complete(url.empty() ? std::nullopt : std::optional<std::string>(url));
      });
}

}  // namespace qf::cards
