/*
 * Builds the app's HTTP requests, sends them through a replaceable transport and turns each
 * outcome into a single completion call. A plain request goes from send to buildRequest, gets its
 * pinned certificate, and its reply passes decodeReply and handleResponseObject, which unwraps the
 * envelope and fills a model. Uploads and downloads take a parallel path through
 * buildTransferRequest and startTransfer and report a path or address instead of a model. Whatever
 * is refused before sending is reported through the main run loop, with the handle marked as
 * refused. The timeout, the injected transport and the last accepted certificate are shared by the
 * whole process.
 */
#include "network/ZQRNetworkManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>

#include <unistd.h>

#include "network/NSStringCommon.h"
#include "network/RequestStatistics.h"
#include "network/ServerConfig.h"
#include "network/SessionSource.h"
#include "network/ZQRNetworkRawResponse.h"
#include "model/ZQRNetworkSampleModel.h"
#include "foundation/ZQRNetworkValueText.h"
#include "platform/net/CookieJar.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/RandomSource.h"
#include "platform/runtime/Sandbox.h"
#include "platform/settings/AppSettings.h"
#include "platform/net/PercentEncoding.h"

namespace qf::network {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCoreErrorDomain = "ZQRNetworkErrorDomain";

ZQRError coreError(int code, std::string description) {
  ZQRError e;
  e.domain = kCoreErrorDomain;
  e.code = code;
  e.description = std::move(description);
  return e;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Cuts the parameters off a content type and normalises the rest, so " Application/JSON ;
// charset=utf-8" becomes "application/json". A missing header gives an empty text, which
// decodeReply treats as a case of its own; a value of blanks also ends up empty.
std::string lowerMime(const std::optional<std::string>& contentType) {
  if (!contentType) return {};
  std::string mime = contentType->substr(0, contentType->find(';'));
  mime.erase(0, mime.find_first_not_of(" \t"));
  mime.erase(mime.find_last_not_of(" \t") + 1);
  std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
  return mime;
}

bool acceptableJsonType(const std::string& mime) {
  return mime == "application/json" || mime == "text/json" || mime == "text/javascript" || mime == "text/plain";
}

// An empty body counts as blank too, because all_of is true for an empty range.
bool blank(const std::vector<uint8_t>& body) {
  return std::all_of(body.begin(), body.end(), [](uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The host whose pin applies: the parsed host, an IPv6 one without brackets.
std::string pinHostOf(const platform::UrlParts& address) {
  const std::string& host = address.host;
  // The literal "[::1]" becomes "::1", the form in which loadPolicyFile looks the host up in
  // hostPins.
  if (host.size() > 2 && host.front() == '[') return host.substr(1, host.size() - 2);
  return host;
}

// The platform's own hosts, the only ones the session header goes to: the
// REST, web and trusted hosts, and the document file server; over the line
// the web container draws too.
bool receivesSession(const platform::UrlParts& address, bool httpsInEffect) {
  if (mayReceiveSession(address, httpsInEffect)) return true;
  // The file server is a configured address, so it is parsed before the comparison; a setting that
  // does not parse as a web address matches no host.
  const auto files = platform::parseUrl(platform::AppSettings::shared().fileServer);
  return sessionTravelsOver(address, httpsInEffect) && files && files->isWeb() && files->host == address.host;
}

// The address a request or transfer goes to, read once; what is refused or
// read without a host fails before anything is sent.
std::optional<platform::UrlParts> readAddress(const std::string& url, std::optional<std::string>& refusal) {
  auto address = platform::parseUrl(url);
  if (!address || !address->isWeb() || address->host.empty()) {
    refusal = "The address is not an http or https address with a usable host; nothing was sent.";
    return std::nullopt;
  }
  return address;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: in "%41" the index test is 2 < 3 and the result is
    // "A", while "%4" fails it with 2 < 2 and is copied unchanged. A percent sign without two hex
    // digits after it is kept literally instead of failing.
    if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string restElementEncode(std::string_view text) {
  return platform::percentEncode(text, platform::kPathSegmentMarks);
}

// Under pinning an absolute http URL (its scheme as parseUrl reads it, in
// any letter case) is moved to https on the same host and port (443 when it
// gave none): it may carry the session header. What parseUrl cannot read is
// left as it is, for the build to refuse.
std::string upgradeIfPinned(const std::string& url, bool pinned) {
  if (!pinned) return url;
  const auto address = platform::parseUrl(url);
  if (!address || address->scheme != "http") return url;
  return address->withScheme("https").href;
}

std::mutex& transportMutex() {
  static std::mutex m;
  return m;
}

// Atomic, because the timeout can be changed while another thread is building a request. A change
// affects requests built afterwards, since each build copies the value into its request.
std::atomic<double> gRequestTimeout{ZQRNetworkManager::kRequestTimeout};

std::shared_ptr<platform::HttpTransport>& injectedTransport() {
  static std::shared_ptr<platform::HttpTransport> transport;
  return transport;
}

// The last pin found to be a certificate.
std::mutex& pinCacheMutex() {
  static std::mutex m;
  return m;
}

std::vector<uint8_t>& pinCache() {
  static std::vector<uint8_t> der;
  return der;
}

// Calls the completion at most once and keeps exceptions inside.
ZQRCompletion once(ZQRCompletion complete) {
  if (!complete) return nullptr;
  // The flag lives on the heap so that copies of the returned function share it; the reply handler
  // and the catch block in send can each hold one and still count as one completion.
  auto called = std::make_shared<bool>(false);
  return [called, complete = std::move(complete)](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
    // The flag is set before the call. If complete throws inside the reply handler, the handler's
    // catch block calls it again to report a failure, and that second call returns here without
    // effect.
    if (*called) return;
    *called = true;
    complete(success, std::move(object));
  };
}

void postFailure(const ZQRCompletion& complete, std::shared_ptr<ZQRNetworkErrorModel> error) {
  if (!complete) return;
  // Posting instead of calling keeps the completion out of the call that starts the request, so a
  // caller on the main loop has its handle before it hears of the failure.
  platform::RunLoop::main().post([complete, error] { complete(false, error); });
}

void reportDuration(const std::string& loggable, const std::shared_ptr<ZQRNetworkTask>& handle) {
  requestStatistics().zqr_requestDurationWithUrl(loggable, handle->zqr_duration());
}

// The file name a reply suggests: Content-Disposition, else the URL's last
// path element.
std::string suggestedFileName(const platform::HttpOutcome& outcome, const std::string& url) {
  if (auto disposition = outcome.header("Content-Disposition")) {
    const std::string& d = *disposition;
    // The extended form is tried first, so it wins when a header has both. From
    // "filename*=UTF-8''a%20b.pdf" the 10 characters of the key are skipped, the part up to the
    // two quotes is dropped and the rest decodes to "a b.pdf". The charset label is not looked at;
    // the decoded bytes are taken as they are.
    if (auto star = d.find("filename*="); star != std::string::npos) {
      std::string value = d.substr(star + 10);
      value = value.substr(0, value.find(';'));
      if (auto quote = value.find("''"); quote != std::string::npos) value = value.substr(quote + 2);
      return percentDecode(value);
    }
    if (auto plain = d.find("filename="); plain != std::string::npos) {
      std::string value = d.substr(plain + 9);
      if (!value.empty() && value.front() == '"') {
        // A quoted name may contain a semicolon, so it ends at the closing quote: "a;b.pdf" in
        // quotes stays whole, where the unquoted branch would stop at "a". Without a closing quote
        // the rest of the header is taken.
        value = value.substr(1, value.find('"', 1) - 1);
      } else {
        value = value.substr(0, value.find(';'));
      }
      return value;
    }
  }
  const auto source = platform::parseUrl(outcome.effectiveUrl.empty() ? url : outcome.effectiveUrl);
  if (!source) return {};
  // The effective address is preferred because redirects may have led away from the requested one.
  // A path of "/files/a%20b.pdf" gives "a b.pdf". Decoding can bring a slash back into the name,
  // so the caller still has to reduce the result to a bare file name.
  return percentDecode(source->path.substr(source->path.rfind('/') + 1));
}

std::atomic<uint64_t> g_downloadCounter{0};

}  // namespace

// --- task handle -------------------------------------------------------------

void ZQRNetworkTask::cancel() {
  // A refused request has no transport task, so cancelling its handle does nothing.
  if (task_) task_->cancel();
}

// A refused handle counts as finished at once, even though its failure completion may still be
// waiting in the main loop.
bool ZQRNetworkTask::finished() const { return refused_ || (task_ && task_->finished()); }

void ZQRNetworkTask::markDate() { startDate_ = platform::RunLoop::main().now(); }

// Reads the same clock as markDate, so the difference is meaningful; a handle that was never
// marked reports 0.
double ZQRNetworkTask::zqr_duration() const {
  if (!startDate_) return 0;
  return platform::RunLoop::main().now() - *startDate_;
}

// --- building -----------------------------------------------------------------

bool ZQRNetworkManager::pinningInEffect(bool switchOn, bool developerToolsBuild) {
  return platform::AppSettings::httpsInEffect(switchOn, developerToolsBuild);
}

// Signs the values alone, not their names. No key is made for an empty or non-object parameter
// set, and prepareParameter then adds none.
std::optional<std::string> ZQRNetworkManager::makeAppKey(const json& parameters) {
  if (!parameters.is_object() || parameters.empty()) return std::nullopt;
  // nlohmann keeps object keys in byte order, which is the plain code-unit
  // order the digest needs (upper case before lower case).
  std::string joined;
  // The key order decides the digest: with keys "b", "a" and "B" whose values read 2, 1 and 3, the
  // joined text is "312", because "B" sorts before "a". No separator goes between the values.
  for (const auto& [key, value] : parameters.items()) joined += foundation::valueText(value);
  // The shared text digest: a value holding a NUL ends the signed text there.
  return sha512(joined);
}

json ZQRNetworkManager::prepareParameter(const json& parameters, bool sign) {
  json prepared = parameters.is_object() ? parameters : json::object();
  // An appKey supplied by the caller is kept as it is. Otherwise the digest is taken before the
  // key is inserted, so it does not cover itself.
  if (sign && !prepared.contains("appKey")) {
    if (auto key = makeAppKey(prepared)) prepared["appKey"] = *key;
  }
  return prepared;
}

std::optional<std::string> ZQRNetworkManager::makeRestUrl(const std::string& path, const json& elements,
                                                         std::string* error) {
  std::string out = path;
  // Anything but an array adds nothing to the path. Slashes are put between elements but not
  // before the first, so the path must bring its own: "user/" with elements reading a and b gives
  // "user/a/b".
  if (!elements.is_array()) return out;
  for (size_t i = 0; i < elements.size(); ++i) {
    std::string text = foundation::valueText(elements[i]);
    // Percent-encoding does not change dots, and URL handling resolves such segments as "here" and
    // "one level up", which would send the request to a different path. They are refused instead
    // of being encoded.
    if (text == "." || text == "..") {
      if (error) *error = "The path element \"" + text + "\" is not allowed in a request path.";
      return std::nullopt;
    }
    out += restElementEncode(text);
    if (i + 1 < elements.size()) out += '/';
  }
  return out;
}

std::string ZQRNetworkManager::userAgentString() {
  return "QorfinityTradeIOS/" + platform::Bundle::main().shortVersion();
}

std::string ZQRNetworkManager::extensionsHeaderValue() {
  const SessionSource& session = sessionSource();
  // Without a login the value is the empty text, not an absent one, so configParamOnSerializer
  // still writes the header, with nothing in it.
  if (!session.isUserLogin()) return {};
  std::vector<std::string> pairs;
  if (auto token = session.ssoToken(); !token.empty()) pairs.push_back("token=" + token);
  if (auto uid = session.userId(); !uid.empty()) pairs.push_back("uid=" + uid);
  std::string value;
  // The ampersand is added before every pair but the first, so token abc and user 42 give
  // "token=abc&uid=42", and a missing token gives "uid=42" without a leading separator. The values
  // are inserted without encoding.
  for (const auto& pair : pairs) value += (value.empty() ? "" : "&") + pair;
  return value;
}

std::optional<std::string> ZQRNetworkManager::ssoCookieHeaderValue() {
  const SessionSource& session = sessionSource();
  if (!session.isUserLogin()) return std::nullopt;
  std::string token = session.ssoToken();
  if (token.empty()) return std::nullopt;
  return "sso_tk=" + token;
}

namespace {

void setHeader(platform::HttpRequest& request, const std::string& name, const std::optional<std::string>& value) {
  auto& headers = request.headers;
  // Earlier entries of the same name are removed first, so setting a header twice leaves one
  // entry, and an absent value works as a removal. Names are compared exactly, letter case
  // included.
  std::erase_if(headers, [&](const auto& header) { return header.first == name; });
  if (value) headers.emplace_back(name, *value);
}

}  // namespace

void ZQRNetworkManager::configParamOnSerializer(platform::HttpRequest& request) {
  setHeader(request, "Extensions", extensionsHeaderValue());
}

void ZQRNetworkManager::configCookiesOnSerializer(platform::HttpRequest& request) {
  // Unlike the Extensions header, this one disappears when there is no login or no token, because
  // the value is then absent instead of empty.
  setHeader(request, "Cookie", ssoCookieHeaderValue());
}

std::optional<std::vector<uint8_t>> ZQRNetworkManager::loadPolicyFile(const std::string& host, std::string* error) {
  const auto& settings = platform::AppSettings::shared();
  std::string setting = "pinnedCertificate";
  std::string name = settings.pinnedCertificate;
  // A pin configured for the exact host replaces the general one; there is no fallback to the
  // general certificate if the host's own cannot be read. The setting's name is carried along so
  // that the error can say which entry to correct.
  if (auto it = settings.hostPins.find(host); it != settings.hostPins.end()) {
    setting = "hostPins." + host;
    name = it->second;
  }
  std::string why;
  auto der = readPinnedCertificate(name, &why);
  // The reason is worded as the end of a sentence, such as "is not set", and completes the message
  // built here. New reasons in readPinnedCertificate need the same form.
  if (!der && error)
    *error = "The pinned certificate of the setting \"" + setting + "\" " + why + "; no connection was made.";
  return der;
}

std::optional<std::vector<uint8_t>> ZQRNetworkManager::readPinnedCertificate(const std::string& name,
                                                                             std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<std::vector<uint8_t>> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (name.empty()) return fail("is not set");
  fs::path path = name;
  // A relative name is looked up among the bundle's resources, while an absolute path is used as
  // given.
  if (path.is_relative()) {
    auto resource = platform::Bundle::main().resourcePath(name);
    if (!resource) return fail("cannot be found");
    path = *resource;
  }
  // A certificate is a few KiB; a device or FIFO named here would never end.
  constexpr size_t kMaxCertificateBytes = 64 * 1024;
  platform::AtomicFile::ReadProblem problem = platform::AtomicFile::ReadProblem::None;
  auto content = platform::AtomicFile::read(path, nullptr, kMaxCertificateBytes, &problem);
  if (!content) {
    if (problem == platform::AtomicFile::ReadProblem::Missing) return fail("cannot be found");
    if (problem == platform::AtomicFile::ReadProblem::NotRegularFile) return fail("is not a regular file");
    if (problem == platform::AtomicFile::ReadProblem::TooLarge) return fail("is larger than 64 KiB");
    return fail("cannot be read");
  }
  std::vector<uint8_t> der(content->begin(), content->end());
  // Every request reads its pin; bytes already found to be a certificate are
  // not decoded again.
  {
    std::lock_guard lock(pinCacheMutex());
    // The bytes, not the file name, are compared with the cache, so a replaced certificate file
    // takes effect at the next request. The cache holds a single certificate: hosts with different
    // pins used in turn are decoded again each time.
    if (!der.empty() && pinCache() == der) return der;
  }
  // Decoding happens outside the lock, so other requests do not wait for it. Two threads may
  // decode the same bytes at once; they then store equal values. A rejected file leaves the cache
  // as it was.
  if (!platform::isDerCertificate(der)) return fail("is not a DER certificate");
  std::lock_guard lock(pinCacheMutex());
  pinCache() = der;
  return der;
}

// Returns an error when the page must not load and nothing otherwise, so an empty result does not
// mean that a pin was set. It is also empty when pinning is off, when the host is neither the
// platform's nor a sign-on host, and for a plain http page, which goes on without the cookie
// store.
std::optional<platform::HttpError> ZQRNetworkManager::pinWebPageRequest(platform::HttpRequest& request,
                                                                       const platform::UrlParts& address) {
  if (!pinningInEffect(serverConfig().boolAuthSslCertificate(), platform_developerToolsBuild())) return std::nullopt;
  const auto& settings = platform::AppSettings::shared();
  auto isSsoHost = [&](const std::string& configured) {
    // The configured sign-on host is parsed as a full address so that both sides of the comparison
    // have been through parseUrl; the scheme is there just to make it parseable.
    const auto sso = platform::parseUrl("https://" + configured);
    return sso && sso->host == address.host;
  };
  if (!isPlatformHost(address.host) && !isSsoHost(settings.ssoPrimaryHost()) && !isSsoHost(settings.ssoSecondaryHost()))
    return std::nullopt;
  if (address.scheme != "https") {
    // Nothing proves the peer of a plain connection to be the platform.
    request.cookies = nullptr;
    return std::nullopt;
  }
  std::string reason;
  auto pin = loadPolicyFile(pinHostOf(address), &reason);
  if (!pin) return platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorCertificateRefused, reason};
  request.pins = {std::move(*pin)};
  return std::nullopt;
}

std::string ZQRNetworkManager::requestUrl(const std::string& path, bool pinned) {
  if (platform::UrlParts::isWebScheme(platform::urlScheme(path))) return upgradeIfPinned(path, pinned);
  return std::string(pinned ? "https://" : "http://") + serverConfig().restServerURL() + "/" + path;
}

std::string ZQRNetworkManager::loggableUrl(const std::string& url, const std::string& token) {
  return loggableUrl(url, token, {});
}

std::string ZQRNetworkManager::loggableUrl(const std::string& url, const std::string& token,
                                           const std::vector<std::string>& secretElements) {
  // Query and fragment are cut off first, so whatever they carry stays out of the log, even when
  // there is nothing else to hide.
  std::string base = url.substr(0, url.find_first_of("?#"));
  std::vector<std::string> hidden;
  for (const auto& secret : secretElements) {
    if (secret.empty()) continue;
    hidden.push_back(secret);
    // Both spellings are listed because makeRestUrl puts the encoded form into the address, while
    // an address given whole may contain the raw one.
    hidden.push_back(restElementEncode(secret));
  }
  if (!token.empty()) {
    hidden.push_back(token);
    hidden.push_back(restElementEncode(token));
  }
  if (hidden.empty()) return base;
  auto schemeEnd = base.find("://");
  size_t pathStart = base.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
  if (pathStart == std::string::npos) return base;
  std::string out = base.substr(0, pathStart);
  size_t pos = pathStart;
  while (pos < base.size()) {
    size_t next = base.find('/', pos + 1);
    std::string element = base.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    out += '/';
    out += std::find(hidden.begin(), hidden.end(), element) != hidden.end() ? "***" : element;
    if (next == std::string::npos) break;
    pos = next;
  }
  return out;
}

ZQRNetworkManager::Built ZQRNetworkManager::buildRequest(const std::string& method, const std::string& url,
                                                         const json& parameters, bool sign, bool developerToolsBuild) {
  Built built;
  // One reading of the switch decides the scheme, whether the session header may be sent and
  // whether a pin is needed, so these three cannot disagree within a request.
  bool pinned = pinningInEffect(serverConfig().boolAuthSslCertificate(), developerToolsBuild);
  std::string full = requestUrl(url, pinned);
  platform::HttpRequest& r = built.http;
  r.method = method;
  r.url = full;
  r.timeout = requestTimeout();
  r.cookies = platform::CookieJar::shared();
  r.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
               {"Accept", "application/json"},
               {"User-Agent", userAgentString()}};
  const auto address = readAddress(full, built.refusal);
  // The parsed form replaces the original text, so the address that was checked is also the one
  // that is sent and logged.
  if (address) r.url = address->href;
  if (address && receivesSession(*address, pinned)) configParamOnSerializer(r);
  // The test looks at the path as the caller passed it, not at the finished address, so the cookie
  // goes with relative "transfer/" paths, which requestUrl places on the REST server.
  if (startsWith(url, "transfer/")) configCookiesOnSerializer(r);
  json prepared = prepareParameter(parameters, sign);
  r.bodyKind = platform::HttpRequest::BodyKind::Form;
  for (const auto& [key, value] : prepared.items()) r.formFields.emplace_back(key, foundation::valueText(value));
  const SessionSource& session = sessionSource();
  built.loggableUrl = loggableUrl(r.url, session.isUserLogin() ? session.ssoToken() : std::string());
  // An empty pinHost tells send to go ahead without a pin. Building does not read the certificate
  // itself; that happens just before sending, where a failure can be reported.
  if (pinned && address) built.pinHost = pinHostOf(*address);
  return built;
}

double ZQRNetworkManager::requestTimeout() { return gRequestTimeout.load(); }

void ZQRNetworkManager::setRequestTimeout(std::optional<double> seconds) {
  // No value restores the built-in default instead of switching the timeout off.
  gRequestTimeout.store(seconds.value_or(kRequestTimeout));
}

void ZQRNetworkManager::setTransport(std::shared_ptr<platform::HttpTransport> transport) {
  std::lock_guard lock(transportMutex());
  injectedTransport() = std::move(transport);
}

// An injected transport takes precedence over the platform's shared one, and injecting null goes
// back to it. The returned reference does not share ownership, so an injected transport has to
// stay installed while it is in use.
platform::HttpTransport& ZQRNetworkManager::transport() {
  std::lock_guard lock(transportMutex());
  if (auto& t = injectedTransport()) return *t;
  return platform::HttpTransport::shared();
}

// --- reply handling -------------------------------------------------------------

std::optional<json> ZQRNetworkManager::decodeReply(const std::vector<uint8_t>& body,
                                                  const std::optional<std::string>& contentType, ZQRError* error) {
  std::string mime = lowerMime(contentType);
  json reply;
  // A reply with neither body nor type is accepted as JSON null. A body without a type falls
  // through to the next check and is refused, since an empty type is not on the list.
  if (blank(body) && mime.empty()) return reply;
  if (!acceptableJsonType(mime)) {
    *error = coreError(platform::kHttpErrorBadServerResponse,
                       "The reply's content type is not one of the accepted JSON types.");
    return std::nullopt;
  }
  if (blank(body)) return reply;
  // The transport already bounds the size; the depth is guarded in the parse.
  platform::BoundedJson::Options unlimited;
  unlimited.maxBytes = std::numeric_limits<std::size_t>::max();
  std::string why;
  auto parsed = platform::BoundedJson::parse(
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), unlimited, &why);
  // Nesting is told apart from bad syntax by the wording of the parser's reason, so a change to
  // that text would turn the first message into the second.
  if (!parsed) {
    *error = coreError(3840, why.starts_with("is nested deeper") ? "The reply is nested too deeply."
                                                                 : "The reply is not valid JSON.");
    return std::nullopt;
  }
  return std::move(*parsed);
}

void ZQRNetworkManager::handleResponseObject(const json& reply, const model::ZQRModelClass& modelClass,
                                             const ZQRCompletion& complete) {
  // The copy is needed because the other overload consumes the reply; without a completion the
  // copy is saved.
  if (complete) handleResponseObject(json(reply), modelClass, complete);
}

void ZQRNetworkManager::handleResponseObject(json&& reply, const model::ZQRModelClass& modelClass,
                                             const ZQRCompletion& complete) {
  if (!complete) return;
  std::string reason;
  auto envelope = ZQRNetworkRawResponse::initWithResponseObject(std::move(reply), &reason);
  // Here the reply is not a usable envelope, which gives code 2. The platform error is attached
  // just when a reason was given, so a completion must not expect one.
  if (!envelope) {
    std::optional<ZQRError> error;
    if (!reason.empty()) error = coreError(2, reason);
    complete(false, ZQRNetworkErrorModel::modelResponseFormatError(error));
    return;
  }
  // The result field decides success, not the code: result 1 with code 200 passes, and any other
  // result fails with the server's own code and message.
  if (!envelope->isValid() || envelope->result() != 1) {
    complete(false, ZQRNetworkErrorModel::modelWithCode(envelope->code(), envelope->message(), std::nullopt));
    return;
  }
  // Success without a model is a normal outcome, for replies with no data and for callers that
  // name no class. Completions must therefore check for null even when success is true.
  if (envelope->data().is_null() || !modelClass) {
    complete(true, nullptr);
    return;
  }
  std::shared_ptr<model::ZQRNetworkModel> model = modelClass.make();
  // The model is made empty and filled from the data; if that fails, the half-filled object is
  // dropped and the caller gets the reason instead.
  if (!model->initWithDictionary(envelope->data(), &reason)) {
    complete(false, ZQRNetworkErrorModel::modelResponseFormatError(coreError(2, reason)));
    return;
  }
  complete(true, std::move(model));
}

void ZQRNetworkManager::handleRequestError(const ZQRError& error, const ZQRCompletion& complete) {
  // Decoding failures come through here as well as transport errors, so a reply with a refused
  // content type or broken JSON reaches the user as code 1, the network text, and not as code 2.
  if (complete) complete(false, ZQRNetworkErrorModel::modelNetworkError(error));
}

// --- sending ----------------------------------------------------------------------

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::send(const std::string& method, const std::string& url,
                                                        const json& parameters, bool sign,
                                                        const model::ZQRModelClass& modelClass, ZQRFilter filter,
                                                        ZQRCompletion complete,
                                                        const std::vector<std::string>& secretElements) {
  // Created before the try block so that the catch can mark it and the caller gets a handle on
  // every path.
  auto handle = std::make_shared<ZQRNetworkTask>();
  complete = once(std::move(complete));
  try {
    Built built = buildRequest(method, url, parameters, sign, platform_developerToolsBuild());
    // buildRequest has already made a log address that hides the token; it is made again here
    // because the secret path elements are known just to this method.
    if (!secretElements.empty()) {
      const SessionSource& session = sessionSource();
      built.loggableUrl = loggableUrl(built.http.url, session.isUserLogin() ? session.ssoToken() : std::string(),
                                      secretElements);
    }
    if (built.refusal) {
      handle->refused_ = true;
      postFailure(complete, ZQRNetworkErrorModel::modelNetworkError(coreError(platform::kHttpErrorBadURL, *built.refusal)));
      return handle;
    }
    // The certificate is loaded before anything is handed to the transport, so a missing or
    // unreadable pin stops the request without a connection.
    if (!built.pinHost.empty()) {
      std::string reason;
      auto pin = loadPolicyFile(built.pinHost, &reason);
      if (!pin) {
        handle->refused_ = true;
        postFailure(complete, ZQRNetworkErrorModel::modelNetworkError(coreError(1, reason)));
        return handle;
      }
      built.http.pins = {std::move(*pin)};
    }
    bool isPost = method == "POST";
    std::string loggable = built.loggableUrl;
    // The handler keeps the handle alive until the reply has been handled, even if the caller
    // drops it, because the duration is read from it. It copies the completion instead of moving
    // it, since the catch block below may still need it.
    handle->task_ = transport().send(
        std::move(built.http),
        [handle, isPost, loggable, modelClass, filter = std::move(filter), complete](const platform::HttpOutcome& outcome) {
          try {
            if (outcome.error) {
              handleRequestError(*outcome.error, complete);
              return;
            }
            ZQRError decodeError;
            auto decoded = decodeReply(outcome.body, outcome.header("Content-Type"), &decodeError);
            if (!decoded) {
              handleRequestError(decodeError, complete);
              return;
            }
            json reply = std::move(*decoded);
            // A POST reports its duration before the completion runs, while a GET reports
            // afterwards and so includes filtering, model building and the completion itself.
            // Neither reports when the transport failed or the reply could not be decoded.
            if (isPost) {
              reportDuration(loggable, handle);
              handleResponseObject(std::move(reply), modelClass, complete);
            } else {
              // The filter sees the whole decoded reply, envelope included, and what it returns
              // must again be an envelope that handleResponseObject can read.
              if (filter) reply = filter(reply);
              handleResponseObject(std::move(reply), modelClass, complete);
              reportDuration(loggable, handle);
            }
          } catch (const std::exception&) {
            if (complete) complete(false, ZQRNetworkErrorModel::modelResponseFormatError(coreError(2, "The reply could not be handled.")));
          }
        });
    // Marked after the hand-over, so building the request and reading the pin are not part of the
    // measured time.
    handle->markDate();
  } catch (const std::exception&) {
    handle->refused_ = true;
    postFailure(complete, ZQRNetworkErrorModel::modelNetworkError(coreError(1, "The request could not be built.")));
  }
  return handle;
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::getRequestWithUrl(const std::string& url, const json& parameters,
                                                                     bool sign, const model::ZQRModelClass& modelClass,
                                                                     ZQRFilter filterBlock, ZQRCompletion complete) {
  return send("GET", url, parameters, sign, modelClass, std::move(filterBlock), std::move(complete));
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::getRequestWithUrl(const std::string& url, const json& parameters,
                                                                     bool sign, const model::ZQRModelClass& modelClass,
                                                                     ZQRCompletion complete) {
  return send("GET", url, parameters, sign, modelClass, nullptr, std::move(complete));
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::postRequestWithUrl(const std::string& url, const json& parameters,
                                                                      bool sign, const model::ZQRModelClass& modelClass,
                                                                      ZQRCompletion complete) {
  return send("POST", url, parameters, sign, modelClass, nullptr, std::move(complete));
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::restGetRequestWithUrl(const std::string& url, const json& parameters,
                                                                         const model::ZQRModelClass& modelClass,
                                                                         ZQRCompletion complete,
                                                                         const std::vector<std::string>& secretElements) {
  // The parameters become path elements, so the request is sent with an empty, unsigned parameter
  // set. A refused element is reported in the same way as a refusal in send: a handle marked as
  // refused and a completion posted later.
  std::string reason;
  auto path = makeRestUrl(url, parameters, &reason);
  if (!path) {
    auto handle = std::make_shared<ZQRNetworkTask>();
    handle->refused_ = true;
    postFailure(once(std::move(complete)),
                ZQRNetworkErrorModel::modelNetworkError(coreError(platform::kHttpErrorBadURL, reason)));
    return handle;
  }
  return send("GET", *path, json::object(), false, modelClass, nullptr, std::move(complete), secretElements);
}

// --- transfers --------------------------------------------------------------------

namespace {

// For failures before sending, the third argument of the completion is the error's description,
// the place where a successful transfer puts its path or address.
void postTransferFailure(const ZQRTransferCompletion& complete, const std::string& url, const ZQRError& error) {
  if (!complete) return;
  platform::RunLoop::main().post([complete, url, error] { complete(false, url, error.description, error); });
}

}  // namespace

ZQRNetworkManager::Built ZQRNetworkManager::buildTransferRequest(Transfer kind, const std::string& url,
                                                                 const json& parameters, bool developerToolsBuild) {
  Built built;
  bool pinned = pinningInEffect(serverConfig().boolAuthSslCertificate(), developerToolsBuild);
  platform::HttpRequest& r = built.http;
  r.method = kind == Transfer::Download ? "GET" : "POST";
  // No server is put in front of the address as requestUrl does for plain requests, so a transfer
  // needs an absolute one; a bare path is refused by readAddress.
  r.url = upgradeIfPinned(url, pinned);
  const auto address = readAddress(r.url, built.refusal);
  if (address) r.url = address->href;
  r.headers = {{"User-Agent", userAgentString()}};
  if (address && receivesSession(*address, pinned)) configParamOnSerializer(r);
  if (kind == Transfer::Download) {
    json prepared = prepareParameter(parameters, false);
    // Without parameters the request keeps its default body kind. Download parameters are never
    // signed.
    if (!prepared.empty()) {
      r.bodyKind = platform::HttpRequest::BodyKind::Form;
      for (const auto& [key, value] : prepared.items()) r.formFields.emplace_back(key, foundation::valueText(value));
    }
  } else {
    // The given bytes or file are the whole body; parameters have no place in it.
    r.headers.insert(r.headers.begin(), {"Content-Type", "application/octet-stream"});
    // A silent server must not keep the page that waits on the upload busy for good.
    r.timeout = requestTimeout();
    r.bodyKind = kind == Transfer::DataUpload ? platform::HttpRequest::BodyKind::Bytes
                                              : platform::HttpRequest::BodyKind::File;
  }
  const SessionSource& session = sessionSource();
  built.loggableUrl = loggableUrl(r.url, session.isUserLogin() ? session.ssoToken() : std::string());
  if (pinned && address) built.pinHost = pinHostOf(*address);
  return built;
}

// Shared last step of the transfers: it refuses bad addresses and missing pins before sending, and
// otherwise passes the outcome to the caller's handler. onOutcome runs just for requests that
// reached the transport; earlier failures go straight to the completion.
std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::startTransfer(
    Built built, const std::string& url, const ZQRTransferCompletion& complete, bool markStart,
    std::function<void(const platform::HttpOutcome&)> onOutcome) {
  auto handle = std::make_shared<ZQRNetworkTask>();
  if (built.refusal) {
    handle->refused_ = true;
    postTransferFailure(complete, url, coreError(platform::kHttpErrorBadURL, *built.refusal));
    return handle;
  }
  if (!built.pinHost.empty()) {
    std::string reason;
    auto pin = loadPolicyFile(built.pinHost, &reason);
    if (!pin) {
      handle->refused_ = true;
      postTransferFailure(complete, url, coreError(1, reason));
      return handle;
    }
    built.http.pins = {std::move(*pin)};
  }
  handle->task_ = transport().send(std::move(built.http), std::move(onOutcome));
  // The upload from memory passes false here, so the duration of its handle stays 0.
  if (markStart) handle->markDate();
  return handle;
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::uploadFileToUrl(const std::string& url, const json& parameters,
                                                                   std::vector<uint8_t> bodyData, ZQRProgress progress,
                                                                   ZQRTransferCompletion complete) {
  Built built = buildTransferRequest(Transfer::DataUpload, url, parameters);
  built.http.bytes = std::move(bodyData);
  built.http.progress = std::move(progress);
  // The reply is read directly instead of as an envelope: "success" and "url" are expected at its
  // top level. The last argument is the server's address for the file, or an empty text when it
  // gave none.
  return startTransfer(std::move(built), url, complete, false, [url, complete](const platform::HttpOutcome& outcome) {
    if (!complete) return;
    if (outcome.error) {
      complete(false, url, outcome.error->description, outcome.error);
      return;
    }
    // Replies that are nested too deeply are not parsed at all, and broken JSON yields a discarded
    // value instead of an exception. Neither is an object, so both end as success false with an
    // empty address and no error.
    json reply = platform::BoundedJson::nestedTooDeeply(outcome.body)
                     ? json(json::value_t::discarded)
                     : json::parse(outcome.body.begin(), outcome.body.end(), nullptr, false);
    bool success = false;
    std::string address;
    if (reply.is_object()) {
      if (auto it = reply.find("success"); it != reply.end()) {
        // The flag may be a boolean or a number: true and 1 mean success, 0 does not, and neither
        // does the text "true". A server that declines the file thus gives false without an error
        // object.
        success = it->is_boolean() ? it->get<bool>() : (it->is_number() && it->get<double>() != 0);
      }
      if (auto it = reply.find("url"); it != reply.end() && it->is_string()) address = it->get<std::string>();
    }
    complete(success, url, address, std::nullopt);
  });
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::uploadFileToUrl(const std::string& url, const json& parameters,
                                                                   const fs::path& localPath, ZQRProgress progress,
                                                                   ZQRTransferCompletion complete) {
  Built built = buildTransferRequest(Transfer::FileUpload, url, parameters);
  built.http.bodyFile = localPath;
  built.http.progress = std::move(progress);
  std::string pathText = localPath.string();
  return startTransfer(std::move(built), url, complete, true,
                       [url, pathText, complete](const platform::HttpOutcome& outcome) {
                         // Success means that the transport reported no error; the reply's body is
                         // not examined. The local path is passed back on failure too, so the
                         // failure text has to be taken from the error.
                         if (complete) complete(!outcome.error, url, pathText, outcome.error);
                       });
}

std::shared_ptr<ZQRNetworkTask> ZQRNetworkManager::downloadFileFromUrl(const std::string& url, const json& parameters,
                                                                       std::optional<fs::path> localPath,
                                                                       ZQRProgress progress, ZQRTransferCompletion complete,
                                                                       std::optional<size_t> maxBytes) {
  Built built = buildTransferRequest(Transfer::Download, url, parameters);
  built.http.maxDownloadBytes = maxBytes;
  fs::path documents = platform::Sandbox::shared().documents();
  bool named = localPath.has_value();
  // Without a path the name comes with the reply, so the body lands in a
  // hidden file in documents first.
  fs::path destination = named ? *localPath
                               : documents / (".download-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(++g_downloadCounter));
  built.http.downloadTo = destination;
  built.http.progress = std::move(progress);
  return startTransfer(
      std::move(built), url, complete, true,
      [url, named, destination, documents, complete](const platform::HttpOutcome& outcome) {
        std::optional<ZQRError> error = outcome.error;
        fs::path saved = destination;
        if (!error && !named) {
          // Keeping the last component stops a suggested name from leaving the documents folder:
          // "../a.txt" becomes "a.txt". A name that ends in a slash has no last component and is
          // refused below.
          std::string base = fs::path(suggestedFileName(outcome, url)).filename().string();
          std::error_code ec;
          if (base.empty() || base == "." || base == "..") {
            error = coreError(platform::kHttpErrorCannotCreateFile, "The reply suggests no usable file name.");
          } else {
            saved = documents / base;
            // Source and target share a folder, so this is a plain rename and not a copy. An
            // existing file of the same name is replaced.
            fs::rename(destination, saved, ec);
            if (ec) error = coreError(platform::kHttpErrorCannotCreateFile, "The downloaded file could not be moved into place.");
          }
          // The hidden file is the client's own, by its exact name; none
          // is removed through a Documents that is a link.
          if (error) {
            if (auto folder = platform::OwnFolder::inSandbox("Documents", platform::OwnFolder::Open::kExisting)) {
              folder->removeFile(destination.filename().string());
            }
          }
        }
        // Checked after the move, so the file gets its final name, or is cleaned up, even when
        // nobody waits for the result.
        if (!complete) return;
        if (error) {
          // On failure the path says where the file would have been, not that one exists there.
          complete(false, url, saved.string(), error);
        } else {
          complete(true, url, saved.string(), std::nullopt);
        }
      });
}

// --- developer and test builds ------------------------------------------------------

#ifdef QORFINITY_DEVELOPER_TOOLS

namespace {

void cannedAnswer(const model::ZQRModelClass& modelClass, ZQRCompletion complete) {
  if (!complete) return;
  // A draw of 0 gives a delay of 0.1 and a draw of 19 gives 2.0, which imitates a server with
  // varying response times.
  double delay = static_cast<double>(platform::RandomSource::below(20) + 1) / 10.0;
  // The sample is made right away and just its delivery is delayed. A class without a sample maker
  // still reports success, with a null model.
  auto model = modelClass.byTest ? modelClass.byTest() : nullptr;
  platform::RunLoop::main().postAfter(delay, [complete, model] { complete(true, model); });
}

}  // namespace

// Has the same parameters as the real GET so that a call can be switched over by name; the address
// and parameters are ignored and nothing is sent.
void ZQRNetworkManager::testGetRequestWithUrl(const std::string&, const json&, bool, const model::ZQRModelClass& modelClass,
                                              ZQRCompletion complete) {
  cannedAnswer(modelClass, std::move(complete));
}

void ZQRNetworkManager::testPostRequestWithUrl(const std::string&, const json&, bool, const model::ZQRModelClass& modelClass,
                                               ZQRCompletion complete) {
  cannedAnswer(modelClass, std::move(complete));
}

void ZQRNetworkManager::testRestGetRequestWithUrl(const std::string&, const json&, const model::ZQRModelClass& modelClass,
                                                  ZQRCompletion complete) {
  cannedAnswer(modelClass, std::move(complete));
}

void ZQRNetworkManager::testResponse() {
  json envelope = {{"result", 1}, {"code", 200}, {"data", model::ZQRNetworkSampleModel::sampleDictionary()}};
  // Result 1 and non-null data take the sample through the full path up to filling the model. The
  // empty completion is required, because handleResponseObject returns at once when it has none.
  handleResponseObject(envelope, model::ZQRModelClass::of<model::ZQRNetworkSampleModel>("ZQRNetworkSampleModel"),
                       [](bool, std::shared_ptr<model::ZQRNetworkModel>) {});
}

void ZQRNetworkManager::testHttp2() {
  const std::string& url = platform::AppSettings::shared().developerTestUrl;
  if (url.empty()) return;
  platform::HttpRequest request;
  request.url = url;
  // Goes straight to the transport with nothing but an address, so none of the headers, parameters
  // or pins that buildRequest arranges are involved.
  transport().send(std::move(request), [](const platform::HttpOutcome& outcome) {
    // The marker only tells a developer watching the exchange; nothing is kept.
    (void)(outcome.bodyText().find("You are using HTTP/2 right now!") != std::string::npos);
  });
}

void ZQRNetworkManager::testDownload() {
  const std::string& url = platform::AppSettings::shared().developerTestUrl;
  if (url.empty()) return;
  // The null parameters become an empty object in prepareParameter, so no form is attached. With
  // no path given, the file ends up in documents under the name that the reply suggests.
  downloadFileFromUrl(url, nullptr, std::nullopt, nullptr, nullptr);
}

#endif

}  // namespace qf::network
