#include "platform/net/SyncHttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/net/CurlHandles.h"
#include "platform/net/ReplyHead.h"
#include "platform/net/UrlParts.h"

namespace qf::platform {

namespace {

struct Body {
  std::string bytes;
  bool tooLarge = false;
};

std::mutex gTrustMutex;
std::optional<std::filesystem::path> gTrustedCaBundle;

struct Head {
  CURL* easy = nullptr;
  ReplyHead reply;
};

size_t readHead(char* data, size_t size, size_t count, void* user) {
  auto* head = static_cast<Head*>(user);
  long status = 0;
  curl_easy_getinfo(head->easy, CURLINFO_RESPONSE_CODE, &status);
  head->reply.take(std::string_view(data, size * count), status);
  // Stops the transfer: nothing after a line the head may not hold is read.
  return head->reply.refused() ? 0 : size * count;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (n > SyncHttpGet::kMaxBody - body->bytes.size()) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->bytes.append(data, n);
  return n;
}

// What curl_easy_perform does, on a multi handle made here: the one it
// would make for itself opens descriptors that would cross an exec.
CURLcode perform(CURLM* multi, CURL* easy) {
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_FAILED_INIT;
  int running = 1;
  while (running) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
  }
  curl_multi_remove_handle(multi, easy);
  return result;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

void SyncHttpGet::setTrustedCaBundle(std::optional<std::filesystem::path> bundle) {
  std::lock_guard<std::mutex> lock(gTrustMutex);
  gTrustedCaBundle = std::move(bundle);
}

SyncHttpGet::Result SyncHttpGet::get(const std::string& url, double timeoutSeconds) {
  Result result;
  auto fail = [&result](long code, std::string text) {
    result.errorCode = code;
    result.errorText = std::move(text);
    return result;
  };
  auto address = parseUrl(url);
  if (!address || !address->isWeb() || address->host.empty())
    return fail(CURLE_URL_MALFORMAT, "not an http or https address with a usable host");
  initCurlOnce();
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(newMultiHandle(), &curl_multi_cleanup);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(newEasyHandle(), &curl_easy_cleanup);
  if (!multi || !curl) return fail(CURLE_FAILED_INIT, "could not start the request");
  std::optional<std::filesystem::path> trusted;
  {
    std::lock_guard<std::mutex> lock(gTrustMutex);
    trusted = gTrustedCaBundle;
  }
  double seconds = 10;
  if (std::isfinite(timeoutSeconds) && timeoutSeconds > 0) seconds = std::min(timeoutSeconds, 86400.0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);

  Body body;
  Head head;
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  // Worker threads: no signals for time-outs.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Redirects are followed here, each Location read as the transport reads it.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &readHead);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &head);
  // A proxy's answer to CONNECT is no head of the reply.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  if (trusted) curl_easy_setopt(h, CURLOPT_CAINFO, trusted->c_str());
  // A declared length over the limit is refused before any body is read.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));

  for (int redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail(CURLE_OPERATION_TIMEDOUT, "timed out");
    // User info is never sent: the client logs in no such way.
    const std::string href = address->withoutUserInfo().href;
    curl_easy_setopt(h, CURLOPT_URL, href.c_str());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    body = Body{};
    head = Head{h, {}};
    errorBuffer[0] = 0;
    const CURLcode code = perform(multi.get(), h);
    if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
      return fail(CURLE_FILESIZE_EXCEEDED, "reply over " + std::to_string(kMaxBody) + " bytes");
    if (head.reply.refused()) return fail(CURLE_WEIRD_SERVER_REPLY, "a line of the reply's head begins with a bare CR");
    if (code != CURLE_OK) return fail(code, errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    // libcurl ends a reply whose connection closed inside its head as if it
    // were whole; it was cut short, whatever its status said.
    if (!head.reply.ended()) return fail(CURLE_PARTIAL_FILE, "the connection closed before the reply's head ended");
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A 101 nobody asked for is followed by another protocol's bytes, not a body.
    if (status < 200)
      return fail(CURLE_WEIRD_SERVER_REPLY, "the server answered with status " + std::to_string(status) +
                                                " and no final reply");
    const auto location = lastHeader(head.reply.fields(), "Location");
    if (!isRedirectStatus(status) || !location || location->empty()) {
      result.status = status;
      result.body = std::move(body.bytes);
      return result;
    }
    if (redirects == kMaxRedirects) return fail(CURLE_TOO_MANY_REDIRECTS, "too many redirects");
    auto next = resolveUrl(*address, *location);
    if (!next || !next->isWeb() || next->host.empty())
      return fail(CURLE_URL_MALFORMAT, "redirected to an address that cannot be read");
    if (address->scheme == "https" && next->scheme != "https")
      return fail(CURLE_UNSUPPORTED_PROTOCOL, "redirected away from a secure connection");
    address = std::move(next);
  }
}

}  // namespace qf::platform
