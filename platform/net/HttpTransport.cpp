#include "platform/net/HttpTransport.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/crypto/Crypto.h"
#include "platform/net/CookieJar.h"
#include "platform/net/CurlHandles.h"
#include "platform/net/PercentEncoding.h"
#include "platform/net/ReplyHead.h"
#include "platform/net/UrlParts.h"
#include "platform/runtime/IoSource.h"
#include "platform/runtime/OwnFolder.h"
#include "platform/runtime/RunLoop.h"

namespace qf::platform {

namespace {

using Bytes = std::vector<uint8_t>;

// A download is written to "<name>.part-<task id>" beside its file.
constexpr std::string_view kDownloadTemporaryMark = ".part-";

HttpError makeError(int code, std::string description) {
  HttpError e;
  e.code = code;
  e.description = std::move(description);
  return e;
}

HttpOutcome failure(HttpError error) {
  HttpOutcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

HttpError errorForCurl(CURLcode rc) {
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
      return makeError(kHttpErrorTimedOut, "The request timed out.");
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return makeError(kHttpErrorCannotConnect, "Could not connect to the server.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return makeError(kHttpErrorCertificateRefused,
                       "The certificate for this server is invalid or not trusted.");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return makeError(kHttpErrorBadURL, "The URL is not valid.");
    case CURLE_FILESIZE_EXCEEDED:
      return makeError(kHttpErrorTooLarge, "The reply is larger than allowed.");
    case CURLE_TOO_MANY_REDIRECTS:
      return makeError(kHttpErrorRedirect, "The server redirected the request too many times.");
    case CURLE_WRITE_ERROR:
      return makeError(kHttpErrorCannotCreateFile, "The downloaded file could not be written.");
    case CURLE_READ_ERROR:
      return makeError(kHttpErrorFileDoesNotExist, "The file to upload could not be read.");
    default:
      return makeError(kHttpErrorUnknown, std::string("The network request failed: ") + curl_easy_strerror(rc));
  }
}

// A peer that answered something other than HTTP (or a status below 200 that
// ends the exchange): curl reports it as an unsupported protocol, which must
// not read as a bad URL when the request did reach a server.
bool answerWasNotHttp(CURL* easy, CURLcode rc, long status) {
  if (rc == CURLE_WEIRD_SERVER_REPLY) return true;
  // Only an informational status, then the end.
  if (rc == CURLE_GOT_NOTHING && status >= 100 && status < 200) return true;
  if (rc != CURLE_UNSUPPORTED_PROTOCOL || (status >= 200 && status != 0)) return false;
  char* peer = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &peer);
  return peer && *peer;
}

int pinIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Runs at depth 0 after OpenSSL has verified the chain against the pins as the
// only anchors; it also insists that one pin appears in the chain byte for
// byte, so nothing else that might sit in the store can vouch for the server.
int verifyPinned(int preverifyOk, X509_STORE_CTX* storeCtx) {
  if (!preverifyOk) return 0;
  if (X509_STORE_CTX_get_error_depth(storeCtx) != 0) return 1;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(storeCtx, SSL_get_ex_data_X509_STORE_CTX_idx()));
  if (!ssl) return 0;
  auto* pins = static_cast<const std::vector<Bytes>*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), pinIndex()));
  if (!pins) return 0;
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(storeCtx);
  for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
    unsigned char* der = nullptr;
    int len = i2d_X509(sk_X509_value(chain, i), &der);
    if (len <= 0) continue;
    bool match = std::any_of(pins->begin(), pins->end(), [&](const Bytes& pin) {
      return pin.size() == static_cast<size_t>(len) && std::memcmp(pin.data(), der, pin.size()) == 0;
    });
    OPENSSL_free(der);
    if (match) return 1;
  }
  X509_STORE_CTX_set_error(storeCtx, X509_V_ERR_CERT_UNTRUSTED);
  return 0;
}

}  // namespace

// Everything but send() and the tasks' cancel() runs on the main loop's
// thread, which drives the transfers through IoSource; the multi handle
// is never touched anywhere else.
struct HttpTransport::Impl : IoSource, std::enable_shared_from_this<HttpTransport::Impl> {
  struct Job;
  struct Task;

  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::shared_ptr<Job>> running;
  std::unordered_map<uint64_t, CURL*> byId;
  // What libcurl asked to watch, for which transfer, and when it next
  // wants a turn of its own.
  struct Watched {
    int what = 0;
    CURL* easy = nullptr;
  };
  std::map<curl_socket_t, Watched> sockets;
  std::optional<std::chrono::steady_clock::time_point> curlDue;
  std::atomic<size_t> inFlight{0};
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> sent{0};
  // The connections are looked at this often while transfers run, and
  // whenever one of them had something ready.
  std::optional<std::chrono::steady_clock::time_point> nextLook;
  std::atomic<uint64_t> nextId{1};
  // Cleared when the transport goes away; every posted delivery checks it.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  Impl();
  ~Impl() override;
  // On the loop's thread at once, from elsewhere through the loop.
  void onLoop(std::function<void(Impl&)> work);
  void start(const std::shared_ptr<Job>& job);
  void cancelJob(uint64_t id);
  // A set-up job joins the multi handle and the two indexes; untrack() undoes
  // it, while the caller still holds the job.
  void track(const std::shared_ptr<Job>& job);
  void untrack(Job& job);
  void requestCancel(uint64_t id) {
    onLoop([id](Impl& impl) { impl.cancelJob(id); });
  }
  bool setUp(Job& job);
  // The next hop of a redirect reply, or nullptr when `job` is not one (or,
  // with `refusal` set, when it must not be followed).
  std::shared_ptr<Job> redirected(Job& job, std::optional<HttpError>& refusal);
  void finish(const std::shared_ptr<Job>& job, CURLcode rc);
  void discard(Job& job);
  void collectFinished();
  // Reads the connections' own counts of what moved; see Job::lastMoved.
  void lookAtConnections(std::chrono::steady_clock::time_point now);
  // When the first transfer bounded by its quiet time falls quiet, if any.
  std::optional<std::chrono::steady_clock::time_point> quietDue() const;
  // Ends, as timed out, every transfer that has been quiet for its bound.
  bool endQuietOnes(std::chrono::steady_clock::time_point now);

  int64_t prepareWait(std::vector<pollfd>& fds) override;
  bool dispatch(std::span<const pollfd> fds) override;
  bool busy() const override { return inFlight.load() > 0; }
};

struct HttpTransport::Impl::Task : HttpTask, std::enable_shared_from_this<Task> {
  uint64_t id = 0;
  std::weak_ptr<Impl> owner;
  std::shared_ptr<std::atomic<bool>> alive;
  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};
  Completion completion;  // touched only by the delivery on the main loop
  std::function<void(int64_t, int64_t, int64_t, int64_t)> progress;

  void cancel() override;
  bool finished() const override { return done.load(); }

  // A completion often holds the task it belongs to (callers keep the task to
  // cancel it); dropping it breaks that cycle when no outcome will ever come.
  void abandon() {
    done.store(true);
    completion = nullptr;
    progress = nullptr;
  }
  void deliver(const HttpOutcome& outcome) {
    if (!alive->load()) {
      abandon();
      return;
    }
    if (done.exchange(true)) return;
    auto callback = std::move(completion);
    completion = nullptr;
    progress = nullptr;
    if (callback) callback(outcome);
  }
  void post(HttpOutcome outcome) {
    // A main loop torn down before the delivery runs must not leave the
    // completion (and whatever it holds) behind either.
    struct Pending {
      std::shared_ptr<Task> task;
      ~Pending() {
        if (task && !task->done.load()) task->abandon();
      }
    };
    auto pending = std::make_shared<Pending>();
    pending->task = shared_from_this();
    RunLoop::main().post([pending, outcome = std::move(outcome)] { pending->task->deliver(outcome); });
  }
};

struct HttpTransport::Impl::Job {
  HttpRequest request;
  std::shared_ptr<Task> task;
  double wallAtStart = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  int redirects = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  std::string url;
  std::string formBody;
  std::FILE* uploadFile = nullptr;
  std::FILE* downloadFile = nullptr;
  size_t downloaded = 0;
  std::filesystem::path tempPath;
  // The folder the temporary was made in, held so that it is renamed and
  // removed there by its name, whatever its path names meanwhile.
  std::optional<OwnFolder> downloadFolder;
  ReplyHead head;
  Bytes body;
  int64_t lastProgress[4] = {-1, -1, -1, -1};
  // The transport's count, set while the job runs.
  std::atomic<uint64_t>* received = nullptr;
  // A request that names no time-out fails once nothing has arrived or gone
  // out for `quietLimit` (zero: it names one), counted from its connection:
  // making that is what the connect time-out bounds. Moving is what libcurl
  // hands over either way, and what the connection's own counts show: a
  // body libcurl handed the system long ago may still be going out over a
  // slow link.
  std::chrono::steady_clock::duration quietLimit{};
  bool connected = false;
  std::chrono::steady_clock::time_point lastMoved;
  curl_off_t handedOut = 0;
  // The connection's bytes received and acknowledged by the peer, at the
  // last look.
  uint64_t wireIn = 0;
  uint64_t wireOut = 0;
  std::optional<HttpError> localError;

  ~Job() {
    if (uploadFile) std::fclose(uploadFile);
    if (downloadFile) std::fclose(downloadFile);
    if (mime) curl_mime_free(mime);
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }
};

void HttpTransport::Impl::Task::cancel() {
  if (done.load() || cancelled.exchange(true)) return;
  HttpOutcome outcome = failure(makeError(kHttpErrorCancelled, "cancelled"));
  post(std::move(outcome));
  if (auto impl = owner.lock()) impl->requestCancel(id);
}

namespace {

using Job = HttpTransport::Impl::Job;

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  size_t n = size * count;
  *job->received += n;
  job->lastMoved = std::chrono::steady_clock::now();
  if (job->downloadFile) {
    const size_t limit = job->request.maxDownloadBytes.value_or(SIZE_MAX);
    if (n > limit - std::min(job->downloaded, limit)) {
      // An endless body must not fill the disk.
      job->localError = makeError(kHttpErrorTooLarge, "The reply is larger than allowed.");
      return 0;
    }
    job->downloaded += n;
    return std::fwrite(data, 1, n, job->downloadFile);
  }
  if (n > job->request.maxBodyBytes - std::min(job->body.size(), job->request.maxBodyBytes)) {
    // Stop reading now: the rest of an endless reply must not be fetched.
    job->localError = makeError(kHttpErrorTooLarge, "The reply is larger than allowed.");
    return 0;
  }
  job->body.insert(job->body.end(), data, data + n);
  return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  size_t n = size * count;
  *job->received += n;
  job->lastMoved = std::chrono::steady_clock::now();
  long status = 0;
  curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
  // Cookies are the final head's alone, taken once it ended: before a
  // redirect's hop asks the jar, and never from an interim head or one cut
  // short.
  const bool ended = job->head.take(std::string_view(data, n), status);
  if (job->head.refused()) {
    // Stops the transfer: nothing after such a line is read.
    job->localError =
        makeError(kHttpErrorCannotParseResponse, "The reply's head holds a line that begins with a bare CR.");
    return 0;
  }
  if (!ended || !job->request.cookies) return n;
  for (const auto& [name, value] : job->head.fields()) {
    if (sameHeaderName(name, "Set-Cookie")) job->request.cookies->setCookieFromHeader(job->url, value, job->wallAtStart);
  }
  return n;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  size_t n = std::fread(buffer, 1, size * count, job->uploadFile);
  if (n == 0 && std::ferror(job->uploadFile)) return CURL_READFUNC_ABORT;
  return n;
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* job = static_cast<Job*>(user);
  if (job->task->cancelled.load()) return 1;
  if (ulNow > job->handedOut) {
    job->handedOut = ulNow;
    job->lastMoved = std::chrono::steady_clock::now();
  }
  if (!job->request.progress) return 0;
  int64_t values[4] = {ulNow, ulTotal, dlNow, dlTotal};
  if (std::equal(values, values + 4, job->lastProgress)) return 0;
  std::copy(values, values + 4, job->lastProgress);
  RunLoop::main().post([task = job->task, v0 = values[0], v1 = values[1], v2 = values[2], v3 = values[3]] {
    if (!task->alive->load() || task->done.load() || !task->progress) return;
    task->progress(v0, v1, v2, v3);
  });
  return 0;
}

// The connection is made (through any proxy, TLS included) and the request
// is about to go out.
int onConnected(void* user, char*, char*, int, int) {
  auto* job = static_cast<Job*>(user);
  job->connected = true;
  job->lastMoved = std::chrono::steady_clock::now();
  return CURL_PREREQFUNC_OK;
}

// The pins as one PEM text, the form libcurl takes as its only trust anchors.
// Wrapping the DER bytes needs no decoding here: libcurl decodes each pin
// once, as it would a bundle, and with no certificate among them it refuses
// the connection.
std::string pemOfPins(const std::vector<Bytes>& pins) {
  std::string pem;
  for (const auto& pin : pins) {
    if (pin.empty()) continue;
    std::string body = crypto::base64Encode(pin);
    pem += "-----BEGIN CERTIFICATE-----\n";
    for (size_t at = 0; at < body.size(); at += 64) pem.append(body, at, 64).push_back('\n');
    pem += "-----END CERTIFICATE-----\n";
  }
  return pem;
}

// libcurl has filled the context's store from the pins alone; what is left
// is to accept a pinned certificate that is not self-signed as an anchor and
// to check the chain against the pins byte for byte.
CURLcode installPins(CURL*, void* sslCtx, void* user) {
  auto* job = static_cast<Job*>(user);
  auto* ctx = static_cast<SSL_CTX*>(sslCtx);
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  if (!store) return CURLE_SSL_CERTPROBLEM;
  // A pin may be the server's own certificate, which is not self-signed when
  // a CA issued it; it must still count as an anchor.
  X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
  SSL_CTX_set_ex_data(ctx, pinIndex(), &job->request.pins);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verifyPinned);
  return CURLE_OK;
}

// Where a request goes, as parseUrl reads its address: the default port
// written out, so "host" and "host:443" under https are one origin.
struct Origin {
  std::string scheme, host;
  int port = 0;
  bool operator==(const Origin&) const = default;
};

Origin originOf(const UrlParts& address) {
  return {address.scheme, address.host, address.port.value_or(address.scheme == "https" ? 443 : 80)};
}

bool sendsBody(const HttpRequest& r) {
  if (r.bodyKind == HttpRequest::BodyKind::None) return false;
  return !(r.bodyKind == HttpRequest::BodyKind::Form && (r.method == "GET" || r.method == "HEAD" || r.method == "DELETE"));
}

// The only caller headers that may follow a redirect to another host: the
// others can hold a session, a signature or a secret meant for ours alone.
bool travelsToOtherHosts(std::string_view name) {
  return sameHeaderName(name, "Accept") || sameHeaderName(name, "Accept-Language") || sameHeaderName(name, "User-Agent");
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool validHeaderName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c > 32 && c < 127 && c != ':';
  });
}

// What libcurl is handed: parseUrl's writing without the user info. A user
// name or password would reach the host as credentials nobody meant for it
// (a host written before a "%5c@" reads as one), and the client never logs
// in that way.
std::string connectionAddress(const std::string& url) {
  const auto address = parseUrl(url);
  if (!address || address->userInfo.empty()) return url;
  return address->withoutUserInfo().href;
}

}  // namespace

namespace {

int onCurlSocket(CURL* easy, curl_socket_t socket, int what, void* user, void*) {
  auto* impl = static_cast<HttpTransport::Impl*>(user);
  if (what == CURL_POLL_REMOVE) impl->sockets.erase(socket);
  else impl->sockets[socket] = {what, easy};
  return 0;
}

int onCurlTimer(CURLM*, long timeoutMs, void* user) {
  auto* impl = static_cast<HttpTransport::Impl*>(user);
  if (timeoutMs < 0) impl->curlDue.reset();
  else impl->curlDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  return 0;
}

}  // namespace

HttpTransport::Impl::Impl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi = newMultiHandle();
  curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, onCurlSocket);
  curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, onCurlTimer);
  curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
}

HttpTransport::Impl::~Impl() {
  for (auto& [easy, job] : running) {
    curl_multi_remove_handle(multi, easy);
    discard(*job);
    job->task->abandon();
  }
  running.clear();
  curl_multi_cleanup(multi);
}

void HttpTransport::Impl::onLoop(std::function<void(Impl&)> work) {
  auto& loop = RunLoop::main();
  if (loop.isLoopThread()) {
    work(*this);
    return;
  }
  loop.post([weak = weak_from_this(), work = std::move(work)] {
    if (auto impl = weak.lock()) work(*impl);
  });
}

void HttpTransport::Impl::start(const std::shared_ptr<Job>& job) {
  if (job->task->cancelled.load()) {
    --inFlight;
    return;
  }
  if (!setUp(*job)) {
    discard(*job);
    job->task->post(failure(job->localError.value_or(makeError(kHttpErrorUnknown, "The request could not be set up."))));
    --inFlight;
    return;
  }
  track(job);
}

void HttpTransport::Impl::track(const std::shared_ptr<Job>& job) {
  job->received = &received;
  curl_multi_add_handle(multi, job->easy);
  running[job->easy] = job;
  byId[job->task->id] = job->easy;
}

void HttpTransport::Impl::untrack(Job& job) {
  curl_multi_remove_handle(multi, job.easy);
  byId.erase(job.task->id);
  running.erase(job.easy);
}

void HttpTransport::Impl::cancelJob(uint64_t id) {
  auto it = byId.find(id);
  if (it == byId.end()) return;
  auto job = running[it->second];
  untrack(*job);
  discard(*job);
  --inFlight;
}

int64_t HttpTransport::Impl::prepareWait(std::vector<pollfd>& fds) {
  for (const auto& [socket, watched] : sockets) {
    short events = 0;
    if (watched.what & CURL_POLL_IN) events |= POLLIN;
    if (watched.what & CURL_POLL_OUT) events |= POLLOUT;
    fds.push_back({socket, events, 0});
  }
  // libcurl is not asked to wake for a quiet transfer: the loop wakes for it.
  auto due = quietDue();
  for (const auto& other : {curlDue, nextLook}) {
    if (other && (!due || *other < *due)) due = other;
  }
  if (!due) return -1;
  auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*due - std::chrono::steady_clock::now()).count();
  return std::max<int64_t>(left, 0);
}

void HttpTransport::Impl::lookAtConnections(std::chrono::steady_clock::time_point now) {
  auto step = std::chrono::steady_clock::duration(std::chrono::seconds(1));
  bool anyConnected = false;
  for (const auto& [socket, watched] : sockets) {
    const auto it = running.find(watched.easy);
    if (it == running.end() || !it->second->connected) continue;
    Job& job = *it->second;
    anyConnected = true;
    // A short quiet bound is looked at more often, so it ends near its time.
    if (job.quietLimit > std::chrono::steady_clock::duration::zero()) step = std::min(step, job.quietLimit / 4);
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
      continue;
    }
    if (info.tcpi_bytes_acked > job.wireOut) {
      sent += info.tcpi_bytes_acked - job.wireOut;
      job.wireOut = info.tcpi_bytes_acked;
      job.lastMoved = now;
    }
    if (info.tcpi_bytes_received > job.wireIn) {
      job.wireIn = info.tcpi_bytes_received;
      job.lastMoved = now;
    }
  }
  if (anyConnected) nextLook = now + step;
  else nextLook.reset();
}

std::optional<std::chrono::steady_clock::time_point> HttpTransport::Impl::quietDue() const {
  std::optional<std::chrono::steady_clock::time_point> due;
  for (const auto& [easy, job] : running) {
    if (job->quietLimit == std::chrono::steady_clock::duration::zero() || !job->connected) continue;
    const auto at = job->lastMoved + job->quietLimit;
    if (!due || at < *due) due = at;
  }
  return due;
}

bool HttpTransport::Impl::endQuietOnes(std::chrono::steady_clock::time_point now) {
  std::vector<std::shared_ptr<Job>> quiet;
  for (const auto& [easy, job] : running) {
    if (job->quietLimit == std::chrono::steady_clock::duration::zero() || !job->connected) continue;
    if (now - job->lastMoved >= job->quietLimit) quiet.push_back(job);
  }
  for (const auto& job : quiet) {
    untrack(*job);
    if (job->task->cancelled.load()) discard(*job);
    else finish(job, CURLE_OPERATION_TIMEDOUT);
    --inFlight;
  }
  return !quiet.empty();
}

bool HttpTransport::Impl::dispatch(std::span<const pollfd> fds) {
  bool any = false;
  int still = 0;
  for (const auto& fd : fds) {
    if (!fd.revents) continue;
    int mask = 0;
    if (fd.revents & (POLLIN | POLLHUP)) mask |= CURL_CSELECT_IN;
    if (fd.revents & POLLOUT) mask |= CURL_CSELECT_OUT;
    if (fd.revents & (POLLERR | POLLNVAL)) mask |= CURL_CSELECT_ERR;
    curl_multi_socket_action(multi, fd.fd, mask, &still);
    any = true;
  }
  if (curlDue && *curlDue <= std::chrono::steady_clock::now()) {
    curlDue.reset();
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &still);
    any = true;
  }
  if (any) collectFinished();
  // The connections are looked at before any transfer is taken for quiet,
  // and after libcurl had what was ready: a loop late to wait does not take
  // bytes waiting to be read for silence.
  const auto now = std::chrono::steady_clock::now();
  const auto quiet = quietDue();
  if (any || (nextLook && now >= *nextLook) || (quiet && now >= *quiet)) lookAtConnections(now);
  return endQuietOnes(now) || any;
}

bool HttpTransport::Impl::setUp(Job& job) {
  HttpRequest& r = job.request;
  job.url = r.url;
  if (r.bodyKind == HttpRequest::BodyKind::Form && (r.method == "GET" || r.method == "HEAD" || r.method == "DELETE")) {
    // r.url is parseUrl's writing, so its first "#" starts the fragment and
    // its first "?" the query; the encoded fields change neither reading.
    std::string query = formEncode(r.formFields);
    const size_t hash = job.url.find('#');
    const size_t end = hash == std::string::npos ? job.url.size() : hash;
    if (!query.empty()) job.url.insert(end, (job.url.substr(0, end).find('?') == std::string::npos ? "?" : "&") + query);
  }
  CURL* e = newEasyHandle();
  if (!e) {
    job.localError = makeError(kHttpErrorUnknown, "The network request could not be created.");
    return false;
  }
  job.easy = e;
  curl_easy_setopt(e, CURLOPT_URL, connectionAddress(job.url).c_str());
  // Never in an address handed here; should one slip in, libcurl refuses it.
  curl_easy_setopt(e, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed in redirected(), which decides what goes along.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // One connection per request, as the callers expect no sharing.
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &job);
  // A proxy's answer to CONNECT is no head of the reply.
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &job);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onConnected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &job);
  if (r.timeout > 0) {
    // The timeout covers every hop of a redirect chain together.
    auto spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - job.started).count();
    long left = static_cast<long>((r.timeout - spent) * 1000);
    if (left <= 0) {
      job.localError = makeError(kHttpErrorTimedOut, "The request timed out.");
      return false;
    }
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left);
  } else {
    // The connection must be made within the default; from then on the
    // loop ends the transfer once it has been quiet that long (quietDue).
    const double quiet = defaultTimeoutInterval();
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(quiet * 1000));
    job.quietLimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(quiet));
  }
  if (!r.downloadTo) {
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
  } else if (r.maxDownloadBytes) {
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*r.maxDownloadBytes));
  }
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!r.pins.empty()) {
    // The pins reach libcurl as its CA text, the way a bundle would; a store
    // built here and swapped in from the context callback measured some
    // 250 µs more per pinned connection.
    std::string pem = pemOfPins(r.pins);
    if (pem.empty()) {
      job.localError = makeError(kHttpErrorCertificateRefused, "No pinned certificate was given.");
      return false;
    }
    curl_blob anchors{pem.data(), pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &anchors);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, installPins);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &job);
  } else if (r.caBundle) {
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_CAINFO, r.caBundle->c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  }

  bool ownAccept = false, ownCookie = false;
  for (const auto& [name, value] : r.headers) {
    ownAccept = ownAccept || sameHeaderName(name, "Accept");
    ownCookie = ownCookie || sameHeaderName(name, "Cookie");
    // curl drops "Name:" with an empty value; "Name;" sends it empty.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    job.headerList = curl_slist_append(job.headerList, line.c_str());
  }
  if (!ownAccept) job.headerList = curl_slist_append(job.headerList, "Accept:");
  job.headerList = curl_slist_append(job.headerList, "Expect:");
  if (r.cookies && !ownCookie) {
    std::string cookie = r.cookies->cookieHeaderForUrl(job.url, job.wallAtStart);
    if (!cookie.empty()) job.headerList = curl_slist_append(job.headerList, ("Cookie: " + cookie).c_str());
  }

  switch (r.bodyKind) {
    case HttpRequest::BodyKind::None:
      break;
    case HttpRequest::BodyKind::Form:
      if (r.method == "GET" || r.method == "HEAD" || r.method == "DELETE") break;
      job.formBody = formEncode(r.formFields);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.formBody.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, job.formBody.c_str());
      break;
    case HttpRequest::BodyKind::Bytes:
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.bytes.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.bytes.empty() ? "" : reinterpret_cast<const char*>(r.bytes.data()));
      break;
    case HttpRequest::BodyKind::File: {
      std::error_code ec;
      auto size = std::filesystem::file_size(r.bodyFile, ec);
      if (!ec) job.uploadFile = std::fopen(r.bodyFile.c_str(), "rbe");
      if (ec || !job.uploadFile) {
        job.localError = makeError(kHttpErrorFileDoesNotExist, "The file to upload does not exist or cannot be read.");
        return false;
      }
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
      curl_easy_setopt(e, CURLOPT_READFUNCTION, onRead);
      curl_easy_setopt(e, CURLOPT_READDATA, &job);
      break;
    }
    case HttpRequest::BodyKind::Multipart: {
      job.mime = curl_mime_init(e);
      for (const auto& part : r.parts) {
        curl_mimepart* p = curl_mime_addpart(job.mime);
        curl_mime_name(p, part.field.c_str());
        if (part.file) {
          std::error_code ec;
          if (!std::filesystem::is_regular_file(*part.file, ec) || curl_mime_filedata(p, part.file->c_str()) != CURLE_OK) {
            job.localError = makeError(kHttpErrorFileDoesNotExist, "The file to upload does not exist or cannot be read.");
            return false;
          }
        } else {
          curl_mime_data(p, reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
        }
        // curl_mime_filedata names the part after the file; the caller's name wins.
        curl_mime_filename(p, part.fileName.empty() ? nullptr : part.fileName.c_str());
        if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, job.mime);
      break;
    }
  }
  if (r.method == "POST") {
    if (r.bodyKind == HttpRequest::BodyKind::None) {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    }
  } else if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (r.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, job.headerList);

  if (r.downloadTo) {
    std::error_code ec;
    auto dir = r.downloadTo->parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    job.tempPath = *r.downloadTo;
    job.tempPath += std::string(kDownloadTemporaryMark) + std::to_string(job.task->id);
    job.downloadFolder = OwnFolder::open(dir.empty() ? "." : dir, "", OwnFolder::Open::kExisting);
    // Downloads are the app's own data (pictures, documents): owner-only,
    // whatever the umask, and never written through a link at the name.
    const int fd = !job.downloadFolder ? -1
                                       : ::openat(job.downloadFolder->descriptor(), job.tempPath.filename().c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    job.downloadFile = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !job.downloadFile) ::close(fd);
    if (!job.downloadFile) {
      job.tempPath.clear();
      job.localError = makeError(kHttpErrorCannotCreateFile, "The download destination cannot be written.");
      return false;
    }
  }
  return true;
}

std::shared_ptr<HttpTransport::Impl::Job> HttpTransport::Impl::redirected(Job& job, std::optional<HttpError>& refusal) {
  long status = 0;
  curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
  const auto location = lastHeader(job.head.fields(), "Location");
  if (!isRedirectStatus(status) || !location || location->empty()) return nullptr;
  // The hop is read once, against the address this hop went to, and that
  // one reading decides the origin test, the headers, the cookies, the pins
  // and the connection.
  const auto current = parseUrl(job.url);
  const auto hopAddress = current ? resolveUrl(*current, *location) : std::nullopt;
  if (job.redirects >= 5) {
    refusal = makeError(kHttpErrorRedirect, "The server redirected the request too many times.");
  } else if (!current || !hopAddress || !hopAddress->isWeb()) {
    refusal = makeError(kHttpErrorRedirect, "The server redirected the request to an address that is not valid.");
  } else if (current->scheme == "https" && hopAddress->scheme != "https") {
    refusal = makeError(kHttpErrorRedirect, "The server redirected the request away from a secure connection.");
  }
  if (refusal) return nullptr;
  const Origin from = originOf(*current);
  const Origin to = originOf(*hopAddress);

  HttpRequest next = job.request;
  bool toGet = (status == 303 && next.method != "HEAD") || ((status == 301 || status == 302) && next.method == "POST");
  if (toGet) next.method = "GET";
  // The query of a GET form was built into the first address; the new one stands as given.
  if (toGet || !sendsBody(next)) {
    next.bodyKind = HttpRequest::BodyKind::None;
    next.formFields.clear();
    next.parts.clear();
    next.bytes.clear();
  }
  if (from != to) {
    if (sendsBody(next)) {
      refusal = makeError(kHttpErrorRedirect, "The server redirected a request with a body to another host; it was not sent there.");
      return nullptr;
    }
    std::erase_if(next.headers, [](const auto& header) { return !travelsToOtherHosts(header.first); });
  }
  next.url = hopAddress->href;

  auto hop = std::make_shared<Job>();
  hop->request = std::move(next);
  hop->task = job.task;
  hop->wallAtStart = job.wallAtStart;
  hop->started = job.started;
  hop->redirects = job.redirects + 1;
  return hop;
}

void HttpTransport::Impl::discard(Job& job) {
  if (job.downloadFile) {
    std::fclose(job.downloadFile);
    job.downloadFile = nullptr;
  }
  if (!job.tempPath.empty()) {
    // Its own name, in the folder it made it in: nothing else goes.
    if (job.downloadFolder) job.downloadFolder->removeFile(job.tempPath.filename().string());
    job.tempPath.clear();
  }
}

void HttpTransport::Impl::finish(const std::shared_ptr<Job>& job, CURLcode rc) {
  HttpOutcome outcome;
  long status = 0;
  curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &status);
  outcome.status = status;
  outcome.effectiveUrl = job->url;
  const auto location = lastHeader(job->head.fields(), "Location");
  // An empty Location names no target (it would resolve to this very
  // address): the reply is the outcome, as when the transport follows
  // redirects itself. A reply cut short names none either.
  if (rc == CURLE_OK && !job->request.followRedirects && isRedirectStatus(status) && location && !location->empty()) {
    const auto current = parseUrl(job->url);
    const auto target = current ? resolveUrl(*current, *location) : std::nullopt;
    // A target no reading makes an http(s) address is handed on as the
    // server wrote it, for the caller to refuse as a redirect.
    outcome.redirectUrl = target ? target->href : *location;
  }
  outcome.headers = job->head.takeFields();
  if (rc != CURLE_OK) {
    if (job->localError) {
      outcome.error = *job->localError;
    } else {
      outcome.error = answerWasNotHttp(job->easy, rc, status)
                          ? makeError(kHttpErrorCannotParseResponse, "cannot parse response")
                          : errorForCurl(rc);
    }
  } else if (status < 200) {
    // A 101 nobody asked for, or any final status under 200, ends no
    // reply: what follows it is another protocol's bytes, not a body.
    outcome.error = makeError(kHttpErrorCannotParseResponse,
                              "The server answered with status " + std::to_string(status) + " and no final reply.");
    job->body.clear();
  } else if (status > 299) {
    outcome.error = makeError(kHttpErrorBadServerResponse, "The server answered with status " + std::to_string(status) + ".");
  }
  if (job->request.downloadTo) {
    if (job->downloadFile && std::fclose(job->downloadFile) != 0 && !outcome.error) {
      outcome.error = makeError(kHttpErrorCannotCreateFile, "The downloaded file could not be written.");
    }
    job->downloadFile = nullptr;
    if (!outcome.error) {
      const int folder = job->downloadFolder ? job->downloadFolder->descriptor() : -1;
      if (::renameat(folder, job->tempPath.filename().c_str(), folder, job->request.downloadTo->filename().c_str()) !=
          0) {
        outcome.error = makeError(kHttpErrorCannotCreateFile, "The downloaded file could not be moved into place.");
      } else {
        job->tempPath.clear();
        outcome.savedPath = *job->request.downloadTo;
      }
    }
    discard(*job);
  } else {
    outcome.body = std::move(job->body);
  }
  job->task->post(std::move(outcome));
}

void HttpTransport::Impl::collectFinished() {
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    CURLcode rc = msg->data.result;
    auto it = running.find(easy);
    if (it == running.end()) continue;
    auto job = it->second;
    untrack(*job);
    if (job->task->cancelled.load()) {
      discard(*job);
      --inFlight;
      continue;
    }
    if (rc == CURLE_OK && !job->head.ended()) {
      // The connection closed inside the head: the reply was cut short, and
      // neither its status nor its Location may be acted on.
      job->localError = makeError(kHttpErrorUnknown, "The connection closed before the reply's head ended.");
      rc = CURLE_PARTIAL_FILE;
    }
    std::optional<HttpError> refusal;
    auto hop = rc == CURLE_OK && job->request.followRedirects ? redirected(*job, refusal) : nullptr;
    if (!hop && !refusal) {
      finish(job, rc);
      --inFlight;
      continue;
    }
    discard(*job);
    if (hop && setUp(*hop)) {
      track(hop);
      continue;
    }
    if (hop) {
      discard(*hop);
      refusal = hop->localError.value_or(makeError(kHttpErrorUnknown, "The request could not be set up."));
    }
    HttpOutcome outcome = failure(std::move(*refusal));
    outcome.effectiveUrl = job->url;
    job->task->post(std::move(outcome));
    --inFlight;
  }
}

// ---------------------------------------------------------------------------

HttpTransport::HttpTransport() : impl_(std::make_shared<Impl>()) { RunLoop::main().addIoSource(impl_); }

HttpTransport::~HttpTransport() {
  impl_->alive->store(false);
  impl_.reset();
}

HttpTransport& HttpTransport::shared() {
  static HttpTransport transport;
  return transport;
}

size_t HttpTransport::inFlight() const { return impl_->inFlight.load(); }

std::vector<std::string> HttpTransport::inFlightAddresses() const {
  std::vector<std::string> addresses;
  auto gather = [&addresses](Impl& impl) {
    for (const auto& [easy, job] : impl.running) {
      const auto address = parseUrl(job->url);
      if (address) addresses.push_back(address->scheme + "://" + address->hostAndPort() + address->path);
    }
  };
  // Only the loop's thread touches the running jobs.
  if (RunLoop::main().isLoopThread()) gather(*impl_);
  return addresses;
}

uint64_t HttpTransport::bytesReceived() const { return impl_->received.load(); }

uint64_t HttpTransport::bytesSent() const { return impl_->sent.load(); }

namespace {
std::atomic<double> gDefaultTimeoutInterval{HttpTransport::kDefaultTimeoutInterval};
}  // namespace

void HttpTransport::setDefaultTimeoutInterval(double seconds) { gDefaultTimeoutInterval = seconds; }

double HttpTransport::defaultTimeoutInterval() { return gDefaultTimeoutInterval; }

std::shared_ptr<HttpTask> HttpTransport::send(HttpRequest request, Completion completion) {
  auto task = std::make_shared<Impl::Task>();
  task->id = impl_->nextId++;
  task->owner = impl_;
  task->alive = impl_->alive;
  task->completion = std::move(completion);
  task->progress = request.progress;

  std::optional<HttpError> refused;
  for (const auto& [name, value] : request.headers) {
    // Values often come from a server (a session token): one holding a
    // control byte fails its request rather than reaching a peer.
    if (!validHeaderName(name) || holdsControlByte(value)) {
      refused = makeError(kHttpErrorUnknown, "The header \"" + (validHeaderName(name) ? name : std::string("?")) +
                                                 "\" holds a control byte or an invalid name and was not sent.");
      break;
    }
  }
  // What libcurl connects to is what parseUrl wrote, so every check made on
  // that reading (host, pins, cookies) holds for the connection too.
  std::optional<UrlParts> address;
  if (!refused && !hasLineBreak(request.url)) address = parseUrl(request.url);
  if (!refused && (!address || !address->isWeb())) {
    refused = makeError(kHttpErrorBadURL, "The URL is not valid: it is not an http or https address with a usable host.");
  }
  if (!refused && !request.pins.empty() && address->scheme != "https") {
    // Pins only mean something over TLS; never send such a request in the clear.
    refused = makeError(kHttpErrorCertificateRefused, "A pinned request must use https.");
  }
  if (refused) {
    task->post(failure(std::move(*refused)));
    return task;
  }

  request.url = address->href;
  auto job = std::make_shared<Impl::Job>();
  job->request = std::move(request);
  job->task = task;
  job->wallAtStart = RunLoop::main().wallSeconds();
  ++impl_->inFlight;
  // The transfer starts on the loop's next turn, so no outcome can come
  // inside send().
  impl_->onLoop([job = std::move(job)](Impl& impl) { impl.start(job); });
  return task;
}

std::optional<std::string> HttpOutcome::header(std::string_view name) const { return lastHeader(headers, name); }

bool HttpOutcome::arrivedWhole() const {
  if (status < 200) return false;
  return !error || (error->code == kHttpErrorBadServerResponse && status > 299);
}

bool isDownloadTemporary(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name)) return false;
  entry.remove_prefix(name.size());
  if (!entry.starts_with(kDownloadTemporaryMark)) return false;
  entry.remove_prefix(kDownloadTemporaryMark.size());
  return !entry.empty() && entry.size() <= 20 &&
         std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDerCertificate(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  const unsigned char* p = bytes.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
  if (!cert) return false;
  X509_free(cert);
  return p == bytes.data() + bytes.size();
}

std::string formUrlEncode(std::string_view text) { return percentEncode(text); }

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += formUrlEncode(key);
    out += '=';
    out += formUrlEncode(value);
  }
  return out;
}

}  // namespace qf::platform
