#include "platform/net/PercentEncoding.h"
#include "accountkit/service/RQASNetworkManager.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "accountkit/service/RQASDeviceManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/net/CookieJar.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/settings/AppSettings.h"

namespace qf::accountkit {
namespace {

constexpr double kRequestTimeout = 20;

std::mutex gSharedNetworkManagerMutex;
std::shared_ptr<RQASNetworkManager> gSharedNetworkManager;
std::optional<std::filesystem::path> gCaBundle;  // guarded by gSharedNetworkManagerMutex

std::string lowerCase(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool acceptableContentType(const platform::HttpOutcome& outcome) {
  auto type = outcome.header("Content-Type");
  if (!type) return true;
  std::string media = lowerCase(type->substr(0, type->find(';')));
  while (!media.empty() && media.back() == ' ') media.pop_back();
  while (!media.empty() && media.front() == ' ') media.erase(media.begin());
  return media == "application/json" || media == "text/html" || media == "text/plain";
}

RQASError errorFrom(const platform::HttpError& e) { return RQASError{e.domain, e.code, e.description}; }

RQASError decodeError(const std::string& why) { return RQASError{kRQASNetworkErrorDomain, kRQASErrorCannotDecode, why}; }

// The signing time from a clock answer: `stime` must be a number (a JSON
// boolean counts as 1 or 0).
std::optional<double> signingTime(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto it = answer.find("stime");
  if (it == answer.end()) return std::nullopt;
  if (it->is_boolean()) return (it->get<bool>() ? 1.0 : 0.0) - 10;
  if (!it->is_number()) return std::nullopt;
  double s = it->get<double>();
  if (!std::isfinite(s)) return std::nullopt;
  return s - 10;
}

}  // namespace

RQASNetworkManager& RQASNetworkManager::sharedNetworkManager() {
  std::lock_guard<std::mutex> lock(gSharedNetworkManagerMutex);
  if (!gSharedNetworkManager) gSharedNetworkManager = std::shared_ptr<RQASNetworkManager>(new RQASNetworkManager());
  return *gSharedNetworkManager;
}

void RQASNetworkManager::resetShared() {
  std::lock_guard<std::mutex> lock(gSharedNetworkManagerMutex);
  gSharedNetworkManager.reset();
}

RQASNetworkManager::RQASNetworkManager() : cookies_(std::make_shared<platform::CookieJar>()) {
  std::string uuid = RQASDeviceManager::getQuorDeviceUUID();
  baseParams_ = {{"clientip", RQASDeviceManager::getIPAddress(true)},
                 {"registService", "mapp"},
                 {"equipType", RQASDeviceManager::getDeviceSpecificModel()},
                 {"equipID", uuid},
                 {"deviceid", uuid}};
}

void RQASNetworkManager::setCountryInfoSource(CountryInfoSource source) {
  std::lock_guard<std::mutex> lock(mutex_);
  countryInfo_ = std::move(source);
}

void RQASNetworkManager::setTrustedCaBundle(std::optional<std::filesystem::path> bundle) {
  std::lock_guard<std::mutex> lock(gSharedNetworkManagerMutex);
  gCaBundle = std::move(bundle);
}

nlohmann::json RQASNetworkManager::baseParameterDict() const {
  nlohmann::json dict;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dict = baseParams_;
  }
  dict["lang"] = RQASDeviceManager::currentLanguage();
  return dict;
}

std::optional<std::string> RQASNetworkManager::domainFromSsoUrl(const std::string& ssoUrl) {
  // Read as every request of the kit will read it: what the fetch refuses
  // leaves the kit on its default address instead of failing each request.
  const auto address = platform::parseUrl(ssoUrl);
  if (!address || !address->isWeb() || !address->userInfo.empty() || address->query || address->fragment)
    return std::nullopt;
  // Always over https: an http address without a port is taken on https's own.
  std::string path = address->path;
  while (!path.empty() && path.back() == '/') path.pop_back();
  return "https://" + address->withScheme("https").hostAndPort() + path + "/";
}

std::optional<RQASCountryInfoModel> RQASNetworkManager::currentCountryInfo() const {
  CountryInfoSource source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    source = countryInfo_;
  }
  if (source) return source();
  return RQASUserManager::defaultUserManager().currentCountryInfoModel();
}

std::string RQASNetworkManager::getMainDomain() const {
  auto info = currentCountryInfo();
  if (info) {
    if (auto domain = domainFromSsoUrl(info->sso_url)) return *domain;
  }
  return platform::AppSettings::shared().accountService;
}

std::string RQASNetworkManager::getEntireRequestURL(const std::string& route) const { return getMainDomain() + route; }

std::string RQASNetworkManager::requestManager() {
  bool hasCountry = currentCountryInfo().has_value();
  std::string domain = getMainDomain();
  std::lock_guard<std::mutex> lock(mutex_);
  if (baseClient_ && countryClient_) return *countryClient_;
  if (!baseClient_) {
    baseClient_ = domain;
    return *baseClient_;
  }
  if (hasCountry) {
    countryClient_ = domain;
    return *countryClient_;
  }
  return *baseClient_;
}

void RQASNetworkManager::resetRequestManagers() {
  std::lock_guard<std::mutex> lock(mutex_);
  baseClient_.reset();
  countryClient_.reset();
}

std::string RQASNetworkManager::getEntireQuery(const nlohmann::json& parameters, bool urlEncoding) {
  std::string out;
  if (!parameters.is_object()) return out;
  // A JSON object iterates its keys in byte order, which is the signing order.
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    if (!out.empty()) out += '&';
    std::string value = it.value().is_string() || it.value().is_number() || it.value().is_boolean()
                            ? RQAS_textValue(it.value())
                            : (it.value().is_null() ? std::string() : it.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    out += urlEncoding ? escapeQueryComponent(it.key(), true) : it.key();
    out += '=';
    out += urlEncoding ? escapeQueryComponent(value, false) : value;
  }
  return out;
}

std::string RQASNetworkManager::escapeQueryComponent(std::string_view text, bool isKey) {
  return platform::percentEncode(text, isKey ? "-._~[]" : platform::kUnreservedMarks);
}

std::string RQASNetworkManager::md5TokenWithQuery(const std::string& query, double serverTime) const {
  double truncated = std::trunc(serverTime);
  long long t = 0;
  if (std::isfinite(truncated) && std::fabs(truncated) < 9.2e18) t = static_cast<long long>(truncated);
  std::string T = std::to_string(t);
  return RQAS_md5(platform::AppSettings::shared().secrets.accountTokenSalt + T + query) + "." + T;
}

platform::HttpRequest RQASNetworkManager::baseRequest() const {
  platform::HttpRequest request;
  {
    std::lock_guard<std::mutex> lock(gSharedNetworkManagerMutex);
    request.caBundle = gCaBundle;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  request.cookies = cookies_;
  request.timeout = kRequestTimeout;
  return request;
}

void RQASNetworkManager::fillFromBase(platform::HttpRequest& request) const {
  auto base = baseRequest();
  if (!request.cookies) request.cookies = base.cookies;
  if (!request.caBundle) request.caBundle = base.caBundle;
  if (!(request.timeout > 0)) request.timeout = base.timeout;
}

void RQASNetworkManager::sendPlain(platform::HttpRequest request,
                                   std::function<void(const platform::HttpOutcome&)> completion) {
  fillFromBase(request);
  platform::HttpTransport::shared().send(std::move(request), std::move(completion));
}

void RQASNetworkManager::getServerTimeSuccess(std::function<void(double)> success, Failure failure) {
  requestManager();
  auto request = baseRequest();
  request.method = "GET";
  request.url = getMainDomain() + "open/time";
  request.headers.push_back({"Cache-Control", "no-cache"});
  platform::HttpTransport::shared().send(std::move(request), [success, failure](const platform::HttpOutcome& outcome) {
    std::optional<nlohmann::json> answer;
    if ((outcome.ok() || !outcome.body.empty()) && !platform::BoundedJson::nestedTooDeeply(outcome.body)) {
      auto parsed = nlohmann::json::parse(outcome.body.begin(), outcome.body.end(), nullptr, false);
      if (!parsed.is_discarded()) answer = std::move(parsed);
    }
    if (outcome.ok() && answer) {
      if (auto t = signingTime(*answer)) {
        success(*t);
        return;
      }
    }
    RQASLogger::logWithType(RQASLogTypeWarning, "The account service clock gave no usable time");
    std::optional<RQASError> error;
    if (outcome.error) error = errorFrom(*outcome.error);
    std::optional<nlohmann::json> passed = outcome.ok() ? answer : std::nullopt;
    // An object that is no refusal either would reach the caller as a failure
    // without code or message; it is an undecodable clock answer instead.
    if (passed && passed->is_object() && !passed->contains("errorCode") && !passed->contains("message")) {
      passed.reset();
      error = decodeError("the clock answer has no numeric time");
    }
    if (failure) failure(passed, error);
  });
}

void RQASNetworkManager::get(const std::string& route, const nlohmann::json& parameters, Success success,
                             Failure failure, const std::string& pathSuffix) {
  sendSigned("GET", route, pathSuffix, parameters, std::nullopt, std::move(success), std::move(failure));
}

void RQASNetworkManager::post(const std::string& route, const nlohmann::json& parameters, Success success,
                              Failure failure) {
  sendSigned("POST", route, "", parameters, std::nullopt, std::move(success), std::move(failure));
}

void RQASNetworkManager::post(const std::string& route, const nlohmann::json& parameters, std::vector<uint8_t> formData,
                              Success success, Failure failure) {
  sendSigned("POST", route, "", parameters, std::move(formData), std::move(success), std::move(failure));
}

void RQASNetworkManager::sendSigned(const std::string& method, const std::string& route, const std::string& pathSuffix,
                                    const nlohmann::json& parameters, std::optional<std::vector<uint8_t>> formData,
                                    Success success, Failure failure) {
  nlohmann::json merged = baseParameterDict();
  if (parameters.is_object())
    for (auto it = parameters.begin(); it != parameters.end(); ++it) merged[it.key()] = it.value();
  merged["version"] = "3.0";
  auto self = shared_from_this();
  getServerTimeSuccess(
      [self, method, route, pathSuffix, merged, formData, success, failure](double t) {
        std::string client = self->requestManager();
        std::string domain = self->getMainDomain();
        std::string path = route + pathSuffix;
        std::string rawQuery = getEntireQuery(merged, false);
        auto request = self->baseRequest();
        request.method = method;
        request.headers.push_back({"TK", self->md5TokenWithQuery(domain + path + rawQuery, t)});
        if (method == "GET") {
          request.url = client + path + "?" + getEntireQuery(merged, true);
        } else {
          request.url = client + path;
          std::vector<std::pair<std::string, std::string>> fields;
          for (auto it = merged.begin(); it != merged.end(); ++it) fields.push_back({it.key(), RQAS_textValue(it.value())});
          if (formData) {
            request.bodyKind = platform::HttpRequest::BodyKind::Multipart;
            for (auto& [k, v] : fields) {
              platform::MultipartPart part;
              part.field = k;
              part.bytes.assign(v.begin(), v.end());
              request.parts.push_back(std::move(part));
            }
            platform::MultipartPart file;
            file.field = "img";
            file.fileName = "image.jpg";
            file.contentType = "image/jpeg";
            file.bytes = *formData;
            request.parts.push_back(std::move(file));
          } else {
            request.bodyKind = platform::HttpRequest::BodyKind::Form;
            request.formFields = std::move(fields);
          }
        }
        // Only the address and route: the query and path suffix may carry a
        // token, a phone number or an e-mail address.
        RQASLogger::logWithType(RQASLogTypeInfo, method + ": " + client + route);
        platform::HttpTransport::shared().send(std::move(request),
                                               [self, success, failure](const platform::HttpOutcome& outcome) {
                                                 self->finish(outcome, success, failure, false);
                                               });
      },
      failure);
}

void RQASNetworkManager::startOperationWithRequest(platform::HttpRequest request, Success success, Failure failure) {
  auto self = shared_from_this();
  getServerTimeSuccess(
      [self, request = std::move(request), success, failure](double t) mutable {
        std::erase_if(request.headers, [](const auto& h) { return lowerCase(h.first) == "tk"; });
        request.headers.push_back({"TK", self->md5TokenWithQuery("", t)});
        self->fillFromBase(request);
        platform::HttpTransport::shared().send(std::move(request),
                                               [self, success, failure](const platform::HttpOutcome& outcome) {
                                                 self->finish(outcome, success, failure, true);
                                               });
      },
      [failure](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>&) {
        if (failure) failure(answer, std::nullopt);
      });
}

void RQASNetworkManager::finish(const platform::HttpOutcome& outcome, const Success& success, const Failure& failure,
                                bool replay) {
  auto fail = [&](const std::optional<nlohmann::json>& answer, const std::optional<RQASError>& error) {
    if (failure) failure(answer, replay ? std::nullopt : error);
  };
  if (!outcome.ok()) {
    fail(std::nullopt, errorFrom(*outcome.error));
    return;
  }
  if (!acceptableContentType(outcome)) {
    fail(std::nullopt, decodeError("the answer has an unexpected content type"));
    return;
  }
  if (platform::BoundedJson::nestedTooDeeply(outcome.body)) {
    fail(std::nullopt, decodeError("the answer is nested too deeply"));
    return;
  }
  auto answer = nlohmann::json::parse(outcome.body.begin(), outcome.body.end(), nullptr, false);
  if (answer.is_discarded()) {
    fail(std::nullopt, decodeError("the answer is not JSON"));
    return;
  }
  if (answer.is_object()) {
    auto status = answer.find("status");
    if (status != answer.end() && RQAS_truthValue(*status)) {
      if (success) success(answer);
      return;
    }
  }
  fail(answer, std::nullopt);
}

std::string RQASNetworkManager::getURLWithRoute(const std::string& route, const nlohmann::json& parameters) const {
  nlohmann::json merged = baseParameterDict();
  if (parameters.is_object())
    for (auto it = parameters.begin(); it != parameters.end(); ++it) merged[it.key()] = it.value();
  std::string query = getEntireQuery(merged, true);
  std::string url = getMainDomain() + route;
  return query.empty() ? url : url + "?" + query;
}

}  // namespace qf::accountkit
