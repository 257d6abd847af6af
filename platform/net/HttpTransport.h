#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf::platform {

class CookieJar;

// Error codes carried by a failed HttpOutcome (domain kHttpErrorDomain).
inline constexpr const char* kHttpErrorDomain = "NSURLErrorDomain";
inline constexpr int kHttpErrorUnknown = -1;
inline constexpr int kHttpErrorCancelled = -999;
inline constexpr int kHttpErrorBadURL = -1000;
inline constexpr int kHttpErrorTimedOut = -1001;
inline constexpr int kHttpErrorCannotConnect = -1004;
inline constexpr int kHttpErrorBadServerResponse = -1011;
inline constexpr int kHttpErrorCannotParseResponse = -1017;
inline constexpr int kHttpErrorCannotCreateFile = -3000;
inline constexpr int kHttpErrorFileDoesNotExist = -1100;
inline constexpr int kHttpErrorCertificateRefused = -1202;
// A redirect that cannot be followed (too many, a downgrade to http, or a
// request body that would go to another host).
inline constexpr int kHttpErrorRedirect = -1007;
// A reply grew past HttpRequest::maxBodyBytes (or maxDownloadBytes).
inline constexpr int kHttpErrorTooLarge = -1103;

// What a reply kept in memory may hold unless the request says otherwise.
inline constexpr size_t kHttpMaxBodyBytes = size_t{16} << 20;

struct HttpError {
  std::string domain = kHttpErrorDomain;
  int code = kHttpErrorUnknown;
  std::string description;  // never holds header values, bodies or queries
};

// One part of a multipart/form-data body. Either `bytes` or `file` is used.
struct MultipartPart {
  std::string field;
  std::string fileName;     // empty: a plain form field
  std::string contentType;  // empty: none given
  std::vector<uint8_t> bytes;
  std::optional<std::filesystem::path> file;
};

struct HttpRequest {
  enum class BodyKind { None, Form, Multipart, Bytes, File };

  std::string method = "GET";
  std::string url;
  // Ordered name/value pairs; an empty value is sent as an empty header.
  std::vector<std::pair<std::string, std::string>> headers;

  BodyKind bodyKind = BodyKind::None;
  std::vector<std::pair<std::string, std::string>> formFields;  // url-encoded by the transport
  std::vector<MultipartPart> parts;
  std::vector<uint8_t> bytes;
  std::filesystem::path bodyFile;  // streamed from disk

  // When set, the body goes to this file: written beside it under a name
  // isDownloadTemporary knows, then renamed.
  std::optional<std::filesystem::path> downloadTo;
  // A reply body kept in memory that grows past this fails with
  // kHttpErrorTooLarge as soon as it does; downloads to a file have no limit.
  size_t maxBodyBytes = kHttpMaxBodyBytes;
  // The same for a download to a file; none unless the caller sets one.
  std::optional<size_t> maxDownloadBytes;
  // Seconds for the whole exchange, every redirect hop together; 0: the
  // transport's default (HttpTransport::defaultTimeoutInterval), which
  // counts the time with nothing arriving or going out.
  double timeout = 0;
  // (done, total) for the upload and download; called on the main queue.
  std::function<void(int64_t sent, int64_t sendTotal, int64_t received, int64_t receiveTotal)> progress;

  std::shared_ptr<CookieJar> cookies;
  // Off: a redirect reply is the outcome (its target in `redirectUrl`), for
  // a caller that follows redirects itself.
  bool followRedirects = true;
  // DER certificates. When non-empty they are the only trust anchors and the
  // chain must contain one of them byte for byte.
  std::vector<std::vector<uint8_t>> pins;
  // Without pins: an extra CA bundle (PEM file) instead of the system store.
  std::optional<std::filesystem::path> caBundle;
};

struct HttpOutcome {
  long status = 0;
  // The final head's fields as received, names as sent, and its cookies
  // the only ones stored: none of an interim head, a head cut before its
  // blank line or a final status under 200, nor of a chunked body's trailer.
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<uint8_t> body;                                 // empty when downloadTo was set
  std::optional<std::filesystem::path> savedPath;
  std::string effectiveUrl;
  // The absolute target of a whole redirect reply that was not followed, as
  // resolveUrl read it; the Location as written when it cannot be read;
  // none for an empty Location, which names no target.
  std::string redirectUrl;
  std::optional<HttpError> error;  // set on any failure, status outside 200-299 included

  bool ok() const { return !error.has_value(); }
  // The reply came whole, its head read to its blank line and its body to
  // its end, whatever its status from 200 on: no error, or only the one a
  // status outside 200-299 gives. A head or body cut short, or a head
  // refused, carries its status and is not whole; nor is a final status
  // under 200 (a 101 nobody asked for), which fails as a reply that cannot
  // be parsed and keeps no body.
  bool arrivedWhole() const;
  // Case-insensitive header lookup; the last value wins.
  std::optional<std::string> header(std::string_view name) const;
  std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

// A running request. Cancelling before the outcome delivers one failure with
// kHttpErrorCancelled; afterwards it does nothing.
class HttpTask {
 public:
  virtual ~HttpTask() = default;
  virtual void cancel() = 0;
  virtual bool finished() const = 0;
};

// libcurl multi driven on the main loop's thread: the transfers' sockets
// are an IoSource of RunLoop::main(), so a reply is read by the thread that
// handles it, with no thread between them. One fresh connection per request.
// send() and cancel() may be called from any thread; from another thread
// the work goes through the main loop. The transport must be made while
// RunLoop::main() is the loop that will run it (a replaced main loop hands
// it on). Every address is read once by parseUrl and libcurl connects to
// what it wrote (without user info, never sent as credentials); an address
// it refuses fails with kHttpErrorBadURL and nothing is sent. Redirects (at
// most five) are followed by the transport itself, each Location resolved
// against the address it answered by that same reading, which alone decides
// the origin test, the headers, the cookies and the connection:
// to another host (name or port) only the harmless headers go along
// (Accept, Accept-Language, User-Agent) and cookies come from the jar for
// that host; a request whose body would be resent to another host fails
// instead.
// Completions are posted to RunLoop::main(), exactly once per request and
// never inside send(). Destroying the transport cancels what is in flight;
// no completion runs after that.
class HttpTransport {
 public:
  using Completion = std::function<void(const HttpOutcome&)>;

  HttpTransport();
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // The process-wide transport the app's clients share.
  static HttpTransport& shared();

  std::shared_ptr<HttpTask> send(HttpRequest request, Completion completion);

  // Number of requests not yet completed (for tests and shutdown).
  size_t inFlight() const;
  // The addresses of those requests, each without its user info, query and
  // fragment (they may hold a token), for a person told what is awaited.
  std::vector<std::string> inFlightAddresses() const;
  // Bytes of reply heads and bodies received so far, and bytes the peers
  // have taken of what was sent (as the connections count them, a TLS
  // record's own bytes among them), every request together: what tells a
  // wait on a slow transfer from a wait on nothing.
  uint64_t bytesReceived() const;
  uint64_t bytesSent() const;

  // What a request that names no time-out is given, so that no transfer
  // can wait for ever: its connection must be made within it, and once
  // made the transfer fails when nothing has arrived or gone out for that
  // long, counted from the last byte either way, not as an average speed:
  // a large file that keeps moving over a slow link is never cut, nor a
  // reply whose server sends a byte now and then while it works. On the
  // real clock, as every wait on a peer. Process-wide; tests set a short one.
  static constexpr double kDefaultTimeoutInterval = 60;
  static void setDefaultTimeoutInterval(double seconds);
  static double defaultTimeoutInterval();

  struct Impl;  // opaque; public only so libcurl's callbacks can name it

 private:
  std::shared_ptr<Impl> impl_;
};

// Whether the bytes hold exactly one DER-encoded X.509 certificate.
bool isDerCertificate(const std::vector<uint8_t>& bytes);

// Whether `entry`, a name in a download's folder, is one the transport
// writes a download to `name` under until it is complete; a process ended
// meanwhile leaves it, for the folder's owner to remove.
bool isDownloadTemporary(std::string_view entry, std::string_view name);

// Percent-encodes for application/x-www-form-urlencoded ("+" never used).
std::string formUrlEncode(std::string_view text);
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace qf::platform
