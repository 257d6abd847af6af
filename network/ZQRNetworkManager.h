#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/ZQRNetworkModel.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/UrlParts.h"

namespace qf::network {

// The handle of a started request: cancels it and times it.
class ZQRNetworkTask {
 public:
  void cancel();
  bool finished() const;

  void markDate();
  std::optional<double> zqr_startDate() const { return startDate_; }
  void setZqr_startDate(std::optional<double> seconds) { startDate_ = seconds; }
  // Seconds from the marked start to now on the main loop's clock; 0 unmarked.
  double zqr_duration() const;

 private:
  friend class ZQRNetworkManager;
  std::shared_ptr<platform::HttpTask> task_;
  std::optional<double> startDate_;
  bool refused_ = false;  // never reached the transport
};

// (success, model or none, or on failure a ZQRNetworkErrorModel)
using ZQRCompletion = std::function<void(bool success, std::shared_ptr<model::ZQRNetworkModel> object)>;
// Sees the decoded reply of a GET; what it returns is validated in its place.
using ZQRFilter = std::function<nlohmann::json(const nlohmann::json& reply)>;
// (success, the URL as passed, a message / address / local path, the transport error)
using ZQRTransferCompletion =
    std::function<void(bool success, const std::string& url, const std::string& text, const std::optional<ZQRError>& error)>;
using ZQRProgress = std::function<void(int64_t sent, int64_t sendTotal, int64_t received, int64_t receiveTotal)>;

// The one place the client talks HTTP to the backend. Every completion runs
// once, on the main queue, never inside the call.
class ZQRNetworkManager {
 public:
  static constexpr double kRequestTimeout = 20;
  // The time limit in seconds requests and uploads carry: kRequestTimeout
  // unless a test set a shorter one, so that a silent server fails within
  // the test (none puts kRequestTimeout back).
  static double requestTimeout();
  static void setRequestTimeout(std::optional<double> seconds);

  static std::shared_ptr<ZQRNetworkTask> getRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                           bool sign, const model::ZQRModelClass& modelClass,
                                                           ZQRFilter filterBlock, ZQRCompletion complete);
  static std::shared_ptr<ZQRNetworkTask> getRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                           bool sign, const model::ZQRModelClass& modelClass,
                                                           ZQRCompletion complete);
  static std::shared_ptr<ZQRNetworkTask> postRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                            bool sign, const model::ZQRModelClass& modelClass,
                                                            ZQRCompletion complete);
  // `url` is a REST path ending in "/"; `parameters` an array of path elements.
  // `secretElements` are element values (an SMS code, say) that logs and
  // statistics show as "***", like the token.
  static std::shared_ptr<ZQRNetworkTask> restGetRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                               const model::ZQRModelClass& modelClass, ZQRCompletion complete,
                                                               const std::vector<std::string>& secretElements = {});

  // Transfers: the URL is used as passed; nothing is signed or decoded as an envelope.
  static std::shared_ptr<ZQRNetworkTask> uploadFileToUrl(const std::string& url, const nlohmann::json& parameters,
                                                         std::vector<uint8_t> bodyData, ZQRProgress progress,
                                                         ZQRTransferCompletion complete);
  static std::shared_ptr<ZQRNetworkTask> uploadFileToUrl(const std::string& url, const nlohmann::json& parameters,
                                                         const std::filesystem::path& localPath, ZQRProgress progress,
                                                         ZQRTransferCompletion complete);
  // A body past `maxBytes` fails the download with kHttpErrorTooLarge and
  // leaves no file.
  static std::shared_ptr<ZQRNetworkTask> downloadFileFromUrl(const std::string& url, const nlohmann::json& parameters,
                                                             std::optional<std::filesystem::path> localPath,
                                                             ZQRProgress progress, ZQRTransferCompletion complete,
                                                             std::optional<size_t> maxBytes = std::nullopt);

  // SHA-512 (lower-case hex) of the values joined in ascending key order;
  // none for an absent or empty dictionary or an empty joined text.
  static std::optional<std::string> makeAppKey(const nlohmann::json& parameters);
  static nlohmann::json prepareParameter(const nlohmann::json& parameters, bool sign);
  // Appends percent-encoded elements ("/" included). An element "." or ".."
  // is refused: none, with the reason in `error`.
  static std::optional<std::string> makeRestUrl(const std::string& path, const nlohmann::json& elements,
                                                std::string* error = nullptr);
  static std::string userAgentString();
  // The `Extensions` header: "token=…&uid=…" when logged in, else empty.
  static std::string extensionsHeaderValue();
  // "sso_tk=<token>", or none without a token.
  static std::optional<std::string> ssoCookieHeaderValue();
  // Sets the `Extensions` header on a request, replacing any earlier one.
  static void configParamOnSerializer(platform::HttpRequest& request);
  // Sets "Cookie" to the `sso_tk` pair; without a token the "Cookie" header
  // is cleared.
  static void configCookiesOnSerializer(platform::HttpRequest& request);
  // The DER pin for a host: its `hostPins` entry, else `pinnedCertificate`.
  // None (with a reason naming the setting, never its content) when it
  // cannot be read or is no certificate.
  static std::optional<std::vector<uint8_t>> loadPolicyFile(const std::string& host, std::string* error = nullptr);
  // The DER certificate a pin setting names (relative: a bundle resource;
  // absolute: a file), or none with why not ("cannot be found", "is not a
  // DER certificate").
  static std::optional<std::vector<uint8_t>> readPinnedCertificate(const std::string& name, std::string* why);
  // A web page's connection held to what the client's own requests hold:
  // with pinning in effect, https to a platform host (the REST, web and
  // trusted hosts, and the SSO web hosts) carries that host's pin and is
  // refused (with the reason) when the pin cannot be read, and plain http to
  // one of them carries none of the shared jar's cookies; any other host
  // keeps the system's trust.
  static std::optional<platform::HttpError> pinWebPageRequest(platform::HttpRequest& request,
                                                              const platform::UrlParts& address);

  // A reply body as the JSON value reply handling takes (null for an empty
  // body), or none with the failure to report in `error`.
  static std::optional<nlohmann::json> decodeReply(const std::vector<uint8_t>& body,
                                                   const std::optional<std::string>& contentType, ZQRError* error);
  static void handleResponseObject(const nlohmann::json& reply, const model::ZQRModelClass& modelClass,
                                   const ZQRCompletion& complete);
  // The same for a reply the caller no longer needs: its `data` is not copied.
  static void handleResponseObject(nlohmann::json&& reply, const model::ZQRModelClass& modelClass,
                                   const ZQRCompletion& complete);
  static void handleRequestError(const ZQRError& error, const ZQRCompletion& complete);

  // Whether requests go over https with pinning: always outside
  // developer-tools builds, else as the environment switch says.
  static bool pinningInEffect(bool switchOn, bool developerToolsBuild);

  // The request a GET or POST sends, built without sending: its address read
  // once by platform::parseUrl, and that reading decides the address sent,
  // the pin and whether the `Extensions` header goes along (only to the
  // platform's own hosts: the REST, web, trusted and file-server hosts).
  // `refusal` is set when it must not be sent (an address parseUrl refuses
  // or reads without a host). `pinHost` is the host whose pin applies
  // (empty without pinning).
  struct Built {
    platform::HttpRequest http;
    std::string loggableUrl;
    std::string pinHost;
    std::optional<std::string> refusal;
  };
  static Built buildRequest(const std::string& method, const std::string& url, const nlohmann::json& parameters,
                            bool sign, bool developerToolsBuild = platform_developerToolsBuild());
  // What a transfer sends apart from its body, progress and destination: the
  // URL as passed, read as buildRequest reads it (moved to https under
  // pinning), User-Agent and, to the platform's own hosts, `Extensions`,
  // and no Accept header or cookie; an upload stops at requestTimeout() as
  // other requests do, a download has no time limit and carries the
  // parameters in its query.
  enum class Transfer { DataUpload, FileUpload, Download };
  static Built buildTransferRequest(Transfer kind, const std::string& url, const nlohmann::json& parameters,
                                    bool developerToolsBuild = platform_developerToolsBuild());
  // Absolute URL for a path: the REST host under the chosen scheme, or an
  // absolute URL kept (one platform::parseUrl reads as http, in any letter
  // case, moved to https under pinning).
  static std::string requestUrl(const std::string& path, bool pinned);
  // The URL as statistics and logs may see it: no query or fragment, and
  // every path element equal to the token replaced by "***".
  static std::string loggableUrl(const std::string& url, const std::string& token);
  // The same, also hiding every element equal to one of `secretElements`.
  static std::string loggableUrl(const std::string& url, const std::string& token,
                                 const std::vector<std::string>& secretElements);

  // The transport requests go through (the shared one unless a test sets another).
  static void setTransport(std::shared_ptr<platform::HttpTransport> transport);

#ifdef QORFINITY_DEVELOPER_TOOLS
  // Developer and test builds only: canned answers that never touch the
  // network, and fetches of the `developerTestUrl` setting.
  static void testGetRequestWithUrl(const std::string& url, const nlohmann::json& parameters, bool sign,
                                    const model::ZQRModelClass& modelClass, ZQRCompletion complete);
  static void testPostRequestWithUrl(const std::string& url, const nlohmann::json& parameters, bool sign,
                                     const model::ZQRModelClass& modelClass, ZQRCompletion complete);
  static void testRestGetRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                        const model::ZQRModelClass& modelClass, ZQRCompletion complete);
  static void testResponse();
  static void testHttp2();
  static void testUpload() {}
  static void testDownload();
#endif

 private:
  static constexpr bool platform_developerToolsBuild() {
#ifdef QORFINITY_DEVELOPER_TOOLS
    return true;
#else
    return false;
#endif
  }
  static std::shared_ptr<ZQRNetworkTask> send(const std::string& method, const std::string& url,
                                              const nlohmann::json& parameters, bool sign,
                                              const model::ZQRModelClass& modelClass, ZQRFilter filter, ZQRCompletion complete,
                                              const std::vector<std::string>& secretElements = {});
  static platform::HttpTransport& transport();
  // Attaches the pin and sends; a pin that cannot be read fails the transfer
  // on the main queue and nothing is sent.
  static std::shared_ptr<ZQRNetworkTask> startTransfer(Built built, const std::string& url,
                                                       const ZQRTransferCompletion& complete, bool markStart,
                                                       std::function<void(const platform::HttpOutcome&)> onOutcome);
};

}  // namespace qf::network
