#include "platform/web/WebContentView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "platform/net/CookieJar.h"
#include "platform/net/ReplyHead.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/DumpText.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextMetrics.h"

namespace qf::uikit {
namespace {

std::mutex gWebStateMutex;
// How long a page's queued evaluations wait once its runs took their slice
// of a turn: anything later than now lets what is due go first.
constexpr double kYieldSeconds = 0.01;
std::optional<std::filesystem::path> gTrustedCaBundle;
std::map<std::string, std::string> gPageScripts;
platform::script::PageLimits gScriptLimits;
double gDefaultTimeout = WebContentView::kDefaultTimeoutInterval;
WebContentView::MisuseHandler gMisuseHandler;
WebContentView::ConnectionPolicy gConnectionPolicy;

bool hasHeader(const platform::HttpRequest& request, std::string_view name) {
  for (const auto& [n, v] : request.headers)
    if (platform::sameHeaderName(n, name)) return true;
  return false;
}

bool hasScheme(const std::string& url, std::string_view scheme) {
  if (url.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

xmlNode* findTitle(xmlNode* node, int depth) {
  if (depth > 256) return nullptr;
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && n->name && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>("title")) == 0)
      return n;
    if (xmlNode* found = findTitle(n->children, depth + 1)) return found;
  }
  return nullptr;
}

bool isBlock(const xmlChar* name) {
  static const char* const kBlocks[] = {"p",  "div", "li", "ul", "ol", "h1", "h2", "h3",    "h4",
                                        "h5", "h6",  "tr", "table", "section", "article", "blockquote", "pre"};
  for (const char* b : kBlocks)
    if (xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(b)) == 0) return true;
  return false;
}

// The body's text as lines: blocks and <br> break, runs of white space are one blank.
void bodyText(xmlNode* node, std::string& out, int depth) {
  if (depth > 256) return;
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type == XML_TEXT_NODE && n->content) {
      for (const xmlChar* c = n->content; *c; ++c) {
        char ch = static_cast<char>(*c);
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
          if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
        } else {
          out += ch;
        }
      }
    } else if (n->type == XML_ELEMENT_NODE && n->name) {
      if (xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>("script")) == 0 ||
          xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>("style")) == 0 ||
          xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>("head")) == 0)
        continue;
      bool block = isBlock(n->name);
      bool br = xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>("br")) == 0;
      if ((block || br) && !out.empty() && out.back() != '\n') out += '\n';
      bodyText(n->children, out, depth + 1);
      if (block && !out.empty() && out.back() != '\n') out += '\n';
    }
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file URL ("file:///a/b%20c"), or none when it names
// another host or its escapes are broken.
std::optional<std::filesystem::path> filePathOf(const std::string& url) {
  if (!hasScheme(url, "file://")) return std::nullopt;
  std::string rest = url.substr(7);
  if (auto cut = rest.find_first_of("?#"); cut != std::string::npos) rest.resize(cut);
  if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    char decoded = static_cast<char>(hi * 16 + lo);
    if (decoded == '\0') return std::nullopt;
    path += decoded;
    i += 2;
  }
  return std::filesystem::path(path);
}

std::string schemeOf(const std::string& url) { return platform::urlScheme(url); }

std::string withoutFragment(const std::string& url) {
  auto hash = url.find('#');
  return hash == std::string::npos ? url : url.substr(0, hash);
}

}  // namespace

std::optional<std::filesystem::path> WebContentView::localPathOf(const std::string& fileURL) {
  return filePathOf(fileURL);
}

void WebContentView::loadData(const std::string& data, const std::string&, const std::string&,
                              const std::string& baseURL) {
  loadHTMLString(data, baseURL);
}

namespace {

// Without a clock of the limits' own, a page's window counts real time in
// every run: under a script's virtual clock the runs would take no time and
// the window would never refuse. The slice of a turn is the main loop's
// own, virtual there as the turns are, so what it queues does not depend
// on the machine's speed.
platform::script::PageScriptWindow windowOfLimits(const platform::script::PageLimits& limits) {
  auto clock = limits.clock;
  if (!clock) clock = [] { return std::chrono::steady_clock::now(); };
  return platform::script::PageScriptWindow(limits.windowBudget, limits.window, std::move(clock));
}

// None: the turn is counted on the window's clock, looked at once.
platform::script::ScriptBudget::Clock turnClockOfLimits(const platform::script::PageLimits& limits) {
  if (limits.clock) return nullptr;
  return [] {
    return std::chrono::steady_clock::time_point{} +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(platform::RunLoop::main().now()));
  };
}

}  // namespace

WebContentView::WebContentView()
    : window_(windowOfLimits(scriptLimits())),
      turnClock_(turnClockOfLimits(scriptLimits())),
      yieldSlice_(scriptLimits().yieldSlice),
      heapTimeCounts_(scriptLimits().hostClock.step.has_value()) {
  backgroundColor = Color{1, 1, 1, 1};
}

WebContentView::~WebContentView() {
  if (yieldTimer_) yieldTimer_->invalidate();
  if (task_) task_->cancel();
  // The page is gone: a run waiting for a panel ends with it dismissed.
  endTasks();
}

void WebContentView::setTrustedCaBundle(std::optional<std::filesystem::path> bundle) {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gTrustedCaBundle = std::move(bundle);
}

std::string WebContentView::userAgent() {
  if (auto registered = platform::UserDefaults::standard().stringForKey(kUserAgentDefaultsKey);
      registered && !registered->empty())
    return *registered;
  return platform::AppSettings::shared().webUserAgent;
}

void WebContentView::attachPageScript(const std::string& url, const std::string& script) {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gPageScripts[withoutFragment(url)] = script;
}

void WebContentView::clearPageScripts() {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gPageScripts.clear();
}

void WebContentView::setScriptLimits(platform::script::PageLimits limits) {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gScriptLimits = std::move(limits);
}

platform::script::PageLimits WebContentView::scriptLimits() {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  return gScriptLimits;
}

void WebContentView::setDefaultTimeoutInterval(double seconds) {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gDefaultTimeout = seconds;
}

double WebContentView::defaultTimeoutInterval() {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  return gDefaultTimeout;
}

void WebContentView::setConnectionPolicy(ConnectionPolicy policy) {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gConnectionPolicy = std::move(policy);
}

bool WebContentView::mayNavigate(const std::string& documentURL, const std::string& url) {
  return !platform::UrlParts::isWebScheme(schemeOf(documentURL)) || schemeOf(url) != "file";
}

void WebContentView::setMisuseHandler(MisuseHandler handler) {
  std::lock_guard<std::mutex> lock(gWebStateMutex);
  gMisuseHandler = std::move(handler);
}

void WebContentView::reportMisuse(const std::string& message) {
  MisuseHandler handler;
  {
    std::lock_guard<std::mutex> lock(gWebStateMutex);
    handler = gMisuseHandler;
  }
  if (handler) {
    handler(message);
    return;
  }
  // The client survives what a page or a delegate got wrong; the caller
  // goes on with the dismissed answer or without one.
  platform::Runtime::report(platform::Runtime::Severity::Warning, "web view: " + message);
}

bool WebContentView::runMainLoopOnce() {
  auto& loop = platform::RunLoop::main();
  if (loop.runOnce()) return true;
  // A real loop gave up after its longest wait; the caller ends its wait
  // without an answer. On the virtual clock nothing can come any more.
  if (loop.mode() == platform::RunLoop::Mode::Virtual)
    reportMisuse("a synchronous wait has nothing left to run that could end it");
  return false;
}

std::optional<std::string> WebContentView::titleOfDocument(const std::string& html) {
  if (html.empty() || html.size() > kMaxDocumentBytes) return std::nullopt;
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc) return std::nullopt;
  std::optional<std::string> title;
  if (xmlNode* node = findTitle(xmlDocGetRootElement(doc), 0)) {
    xmlChar* text = xmlNodeGetContent(node);
    title = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    if (text) xmlFree(text);
  }
  xmlFreeDoc(doc);
  return title;
}

std::string WebContentView::bodyTextOf(const std::string& html) {
  if (html.empty() || html.size() > kMaxDocumentBytes) return {};
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  std::string text;
  if (doc) {
    bodyText(xmlDocGetRootElement(doc), text, 0);
    xmlFreeDoc(doc);
  } else {
    // What no parser recovers is laid out as given.
    text = html;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

double WebContentView::bodyOffsetHeight(const std::string& html, double width) {
  constexpr double kBodyMargin = 8;
  const std::string text = bodyTextOf(html);
  if (text.empty()) return 0;
  double inner = std::max(width - 2 * kBodyMargin, 1.0);
  return TextMetrics::measure(text, Font::system(16), inner).height + 2 * kBodyMargin;
}

const std::shared_ptr<ScrollView>& WebContentView::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<ScrollView>(bounds());
    addSubview(scrollView_);
    scrollViewCreated(*scrollView_);
  }
  return scrollView_;
}

void WebContentView::layoutSubviews() {
  View::layoutSubviews();
  if (scrollView_) scrollView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

void WebContentView::setScriptAnswer(const std::string& script, std::optional<nlohmann::json> value) {
  answers_[script] = std::move(value);
}

std::optional<std::optional<nlohmann::json>> WebContentView::tableAnswer(const std::string& script) const {
  auto it = answers_.find(script);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

void WebContentView::cancelUnderway() {
  if (task_) {
    task_->cancel();
    task_.reset();
  }
  pending_ = false;
  ++generation_;
}

void WebContentView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  assertMainThread("WebContentView::loadHTMLString");
  auto keep = sharedView();
  cancelUnderway();
  uint64_t generation = generation_;
  request_.reset();
  historyTarget_.reset();
  documentAgent_ = userAgent();
  pending_ = true;
  loadDidStart();
  commitDocument(baseURL.empty() ? "about:blank" : baseURL, html);
  std::weak_ptr<WebContentView> weak = weakSelf();
  platform::RunLoop::main().post([weak, generation] {
    auto self = weak.lock();
    if (!self || generation != self->generation_) return;
    self->pending_ = false;
    self->loadDidFinish();
  });
}

void WebContentView::readAddress(platform::HttpRequest& request) {
  if (!platform::UrlParts::isWebScheme(schemeOf(request.url))) return;
  if (const auto address = platform::parseUrl(request.url); address && address->isWeb()) request.url = address->href;
}

void WebContentView::loadRequest(platform::HttpRequest request, URLRequestCachePolicy cachePolicy) {
  readAddress(request);
  WebNavigation navigation;
  navigation.mainDocumentURL = request.url;
  navigation.request = std::move(request);
  assertMainThread("WebContentView::loadRequest");
  auto keep = sharedView();
  if (!decideNavigation(navigation, false)) return;
  loadMainFrame(std::move(navigation.request), cachePolicy, false);
}

bool WebContentView::startNavigation(WebNavigation navigation) {
  assertMainThread("WebContentView::startNavigation");
  auto keep = sharedView();
  // A page on the web never opens local files, in no frame; its history
  // stays reachable.
  if (navigation.type != WebViewNavigationType::BackForward && !mayNavigate(documentURL_, navigation.request.url))
    return false;
  const std::string asWritten = navigation.request.url;
  readAddress(navigation.request);
  if (navigation.mainDocumentURL == asWritten) navigation.mainDocumentURL = navigation.request.url;
  if (!decideNavigation(navigation, false)) return false;
  proceed(std::move(navigation));
  return true;
}

void WebContentView::proceed(WebNavigation navigation) {
  if (!navigation.mainFrame) {
    subFrames_.push_back(std::move(navigation));
    return;
  }
  loadMainFrame(std::move(navigation.request), URLRequestCachePolicy::UseProtocolCachePolicy,
                navigation.type == WebViewNavigationType::BackForward);
}

void WebContentView::goBack() {
  if (!canGoBack()) return;
  WebNavigation navigation;
  navigation.request.url = history_[static_cast<size_t>(historyIndex_ - 1)];
  navigation.mainDocumentURL = navigation.request.url;
  navigation.type = WebViewNavigationType::BackForward;
  historyTarget_ = historyIndex_ - 1;
  if (!startNavigation(std::move(navigation))) historyTarget_.reset();
}

void WebContentView::goForward() {
  if (!canGoForward()) return;
  WebNavigation navigation;
  navigation.request.url = history_[static_cast<size_t>(historyIndex_ + 1)];
  navigation.mainDocumentURL = navigation.request.url;
  navigation.type = WebViewNavigationType::BackForward;
  historyTarget_ = historyIndex_ + 1;
  if (!startNavigation(std::move(navigation))) historyTarget_.reset();
}

void WebContentView::reload() {
  if (historyIndex_ < 0) return;
  WebNavigation navigation;
  navigation.request = request_.value_or(platform::HttpRequest{});
  navigation.request.url = history_[static_cast<size_t>(historyIndex_)];
  navigation.mainDocumentURL = navigation.request.url;
  navigation.type = WebViewNavigationType::Reload;
  historyTarget_ = historyIndex_;
  if (!startNavigation(std::move(navigation))) historyTarget_.reset();
}

void WebContentView::loadMainFrame(platform::HttpRequest request, URLRequestCachePolicy cachePolicy, bool historyMove) {
  if (!historyMove) historyTarget_.reset();
  if (task_ || pending_) {
    // The replaced load fails as cancelled now, while the view is still
    // loading; its own late completion is ignored.
    if (task_) task_->cancel();
    task_.reset();
    pending_ = false;
    replacing_ = true;
    const uint64_t replaced = ++generation_;
    loadDidFail(platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorCancelled, "cancelled"}, true);
    replacing_ = false;
    // A delegate that started a load of its own from the failure wins.
    if (generation_ != replaced) return;
  }
  documentAgent_ = userAgent();
  if (!hasHeader(request, "User-Agent")) request.headers.emplace_back("User-Agent", documentAgent_);
  // A server that accepts and never answers must not keep the page loading.
  if (!(request.timeout > 0)) request.timeout = defaultTimeoutInterval();
  loadDeadline_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(std::min(request.timeout, 86400.0)));
  redirects_ = 0;
  uint64_t generation = ++generation_;
  if (platform::UrlParts::isWebScheme(schemeOf(request.url))) {
    jar_ = request.cookies ? request.cookies : platform::CookieJar::shared();
    request.cookies = jar_;
    request.followRedirects = false;
    const auto refused = prepareWebRequest(request);
    loads_.push_back({request.url, request.method, request.headers, cachePolicy, request.timeout});
    request_ = request;
    if (refused) {
      platform::HttpOutcome outcome;
      outcome.effectiveUrl = request.url;
      outcome.error = *refused;
      completeLater(std::move(outcome), generation);
    } else {
      send(std::move(request), generation);
    }
  } else {
    loads_.push_back({request.url, request.method, request.headers, cachePolicy, request.timeout});
    request_ = request;
    loadFile(request, generation);
  }
  loadDidStart();
}

std::optional<platform::HttpError> WebContentView::prepareWebRequest(platform::HttpRequest& request) {
  const auto address = platform::parseUrl(request.url);
  if (!address || !address->isWeb())
    return platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorBadURL, "unreadable address"};
  // Every check before this one read the address this way: the fetch goes
  // exactly where they looked.
  request.url = address->href;
  request.pins.clear();
  request.caBundle.reset();
  ConnectionPolicy policy;
  std::optional<std::filesystem::path> trusted;
  {
    std::lock_guard<std::mutex> lock(gWebStateMutex);
    policy = gConnectionPolicy;
    trusted = gTrustedCaBundle;
  }
  if (policy) {
    if (auto refused = policy(request, *address)) return refused;
  }
  if (trusted && request.pins.empty()) request.caBundle = trusted;
  return std::nullopt;
}

void WebContentView::loadFile(const platform::HttpRequest& request, uint64_t generation) {
  // Read now, reported on a later turn as the transport would.
  platform::HttpOutcome outcome;
  outcome.effectiveUrl = request.url;
  if (!hasScheme(request.url, "file://")) {
    outcome.error = platform::HttpError{platform::kHttpErrorDomain, kWebErrorUnsupportedURL, "unsupported URL"};
  } else if (auto path = filePathOf(request.url); !path) {
    outcome.error = platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorBadURL, "bad file URL"};
  } else {
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(*path, ec);
    const auto size = regular ? std::filesystem::file_size(*path, ec) : 0;
    std::ifstream in(*path, std::ios::binary);
    if (!regular || ec || !in) {
      outcome.error =
          platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorFileDoesNotExist, "no such file"};
    } else if (size > kMaxDocumentBytes) {
      outcome.error = platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorTooLarge, "file too large"};
    } else {
      outcome.status = 200;
      outcome.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  completeLater(std::move(outcome), generation);
}

void WebContentView::completeLater(platform::HttpOutcome outcome, uint64_t generation) {
  pending_ = true;
  std::weak_ptr<WebContentView> weak = weakSelf();
  platform::RunLoop::main().post([weak, generation, outcome = std::move(outcome)] {
    auto self = weak.lock();
    if (!self || generation != self->generation_) return;
    self->pending_ = false;
    self->finish(generation, outcome);
  });
}

void WebContentView::send(platform::HttpRequest request, uint64_t generation) {
  std::weak_ptr<WebContentView> weak = weakSelf();
  // The transport stops a page past the document cap as it comes.
  request.maxBodyBytes = std::min(request.maxBodyBytes, kMaxDocumentBytes);
  // A redirect's hop has what the load has left; one that starts past it
  // times out at once, never sent.
  const double left = std::chrono::duration<double>(loadDeadline_ - std::chrono::steady_clock::now()).count();
  if (!(left > 0)) {
    platform::HttpOutcome outcome;
    outcome.effectiveUrl = request.url;
    outcome.error = platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorTimedOut, "The request timed out."};
    completeLater(std::move(outcome), generation);
    return;
  }
  request.timeout = left;
  // The transport never completes inside send(), so the task is stored first.
  task_ = platform::HttpTransport::shared().send(std::move(request), [weak, generation](const platform::HttpOutcome& outcome) {
    if (auto self = weak.lock()) self->finish(generation, outcome);
  });
}

bool WebContentView::followRedirect(uint64_t generation, const platform::HttpOutcome& outcome) {
  if (outcome.redirectUrl.empty() || !request_) return false;
  auto fail = [this](const char* why) {
    task_.reset();
    loadDidFail(platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorRedirect, why}, true);
    return true;
  };
  if (redirects_ >= kMaxRedirects) return fail("The server redirected the request too many times.");
  // The Location is read against the page's address as the transport reads
  // it ("https:x" and "https:/x" stay on this host), and once: the policy,
  // the checks and the fetch all take that reading.
  const auto base = platform::parseUrl(request_->url);
  const auto location = outcome.header("Location");
  const auto target = base && location ? platform::resolveUrl(*base, *location) : platform::parseUrl(outcome.redirectUrl);
  // Like any navigation of a web page, a redirect never leads to a local
  // file or another scheme.
  if (!target || !target->isWeb() || target->host.empty())
    return fail("The server redirected the request to an address that is not valid.");
  if (schemeOf(request_->url) == "https" && target->scheme != "https")
    return fail("The server redirected the request away from a secure connection.");
  ++redirects_;
  platform::HttpRequest next = *request_;
  // Credentials in a Location are never sent, so the page's address does not
  // show them either.
  next.url = target->withoutUserInfo().href;
  next.method = "GET";
  next.bodyKind = platform::HttpRequest::BodyKind::None;
  next.formFields.clear();
  next.parts.clear();
  next.bytes.clear();
  next.cookies = jar_;
  // What the page's first request carried for its own host (a token, a
  // signature) never follows a redirect.
  std::erase_if(next.headers, [](const auto& header) { return !platform::sameHeaderName(header.first, "User-Agent"); });
  if (auto refused = prepareWebRequest(next)) {
    task_.reset();
    loadDidFail(*refused, true);
    return true;
  }
  WebNavigation navigation;
  navigation.request = next;
  navigation.mainDocumentURL = next.url;
  task_.reset();
  if (!decideNavigation(navigation, true)) {
    // A policy that started a load of its own replaced this one.
    if (generation != generation_) {
      loadDidFail(platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorCancelled, "cancelled"}, true);
    } else {
      refuseLoad("The navigation policy refused the redirect.");
    }
    return true;
  }
  if (generation != generation_) return true;  // the policy started another load
  loads_.push_back({next.url, next.method, next.headers, loads_.empty() ? URLRequestCachePolicy::UseProtocolCachePolicy
                                                                          : loads_.back().cachePolicy,
                    next.timeout});
  request_ = next;
  send(std::move(next), generation);
  return true;
}

void WebContentView::refuseLoad(const std::string& why) {
  task_.reset();
  historyTarget_.reset();
  loadDidFail(platform::HttpError{kWebKitErrorDomain, kWebErrorFrameLoadInterruptedByPolicyChange, why}, true);
}

void WebContentView::stopLoading() {
  if (pending_ && !task_) {
    pending_ = false;
    ++generation_;
    historyTarget_.reset();
    loadDidFail(platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorCancelled, "cancelled"}, true);
    return;
  }
  if (task_) task_->cancel();
}

void WebContentView::failNow(const platform::HttpError& error, bool provisional) {
  historyTarget_.reset();
  loadDidFail(error, provisional);
}

void WebContentView::failLoad(const platform::HttpError& error, bool provisional) {
  auto keep = sharedView();
  if (task_ || pending_) {
    if (task_) task_->cancel();
    task_.reset();
    pending_ = false;
    ++generation_;
  }
  failNow(error, provisional);
}

void WebContentView::finish(uint64_t generation, const platform::HttpOutcome& outcome) {
  auto keep = sharedView();
  // A replaced load was reported when it was replaced.
  if (generation != generation_) return;
  // A reply the transfer broke off (a body cut short, a head refused) or
  // one whose final status is under 200 is neither a page nor a redirect,
  // whatever status came first: the transport and the blocking GET read it
  // so too.
  const bool whole = outcome.arrivedWhole();
  if (whole && outcome.status >= 300 && outcome.status < 400 && followRedirect(generation, outcome)) return;
  task_.reset();
  // A page past the cap is refused: its load fails as refused (the page
  // shows its error view), never as an empty page or a cancelled load.
  if ((outcome.error && outcome.error->code == platform::kHttpErrorTooLarge) ||
      outcome.body.size() > kMaxDocumentBytes)
    return failNow(platform::HttpError{platform::kHttpErrorDomain, platform::kHttpErrorTooLarge, "page too large"},
                   true);
  // A page that came whole is shown, whatever its status; nothing of a
  // broken one is, and its load fails with the transport's error.
  if (!whole) return failNow(outcome.error.value_or(platform::HttpError{}), true);
  commitDocument(outcome.effectiveUrl.empty() && request_ ? request_->url : outcome.effectiveUrl, outcome.bodyText());
  // A page script may have started another load.
  if (generation != generation_) return;
  loadDidFinish();
}

void WebContentView::commitDocument(const std::string& url, std::string text) {
  // The old document's scripts end before the new one shows.
  endTasks();
  documentURL_ = url;
  document_ = std::move(text);
  shownText_ = bodyTextOf(document_);
  if (historyTarget_) {
    historyIndex_ = *historyTarget_;
    historyTarget_.reset();
  } else if (historyIndex_ < 0 || history_[static_cast<size_t>(historyIndex_)] != url) {
    history_.resize(static_cast<size_t>(historyIndex_ + 1));
    history_.push_back(url);
    historyIndex_ = static_cast<long>(history_.size()) - 1;
  }
  context_.reset();
  auto& page = context();
  documentDidStart(page);
  const std::string source = [&] {
    std::lock_guard<std::mutex> lock(gWebStateMutex);
    auto it = gPageScripts.find(withoutFragment(url));
    return it == gPageScripts.end() ? std::string() : it->second;
  }();
  if (!source.empty()) {
    std::weak_ptr<WebContentView> weak = weakSelf();
    runPageTask(source, [weak](const platform::script::PageRunResult& result) {
      auto self = weak.lock();
      if (self && !result.ok()) self->recordPageError(std::string("page script: ") + result.error);
    });
  }
  documentDidEnd(page);
  const double height = bodyHeightOverride_.value_or(std::ceil(bodyOffsetHeight(document_, frame().size.width)));
  scrollView()->setContentSize({frame().size.width, height});
}

platform::script::PageContext& WebContentView::context() {
  if (context_) return *context_;
  auto limits = scriptLimits();
  if (!limits.grace) limits.grace = platform::AppSettings::shared().scriptHostGrace;
  if (!limits.startWait) limits.startWait = platform::AppSettings::shared().scriptHostStart;
  context_ = std::make_unique<platform::script::PageContext>(std::move(limits));
  auto& page = *context_;
  using nlohmann::json;
  std::weak_ptr<WebContentView> weak = weakSelf();
  page.defineGlobalAlias("window");
  page.defineGlobalAlias("self");
  page.defineValue("document.title", titleOfDocument(document_).value_or(""));
  page.defineValue("navigator.userAgent", documentAgent_.empty() ? userAgent() : documentAgent_);
  const std::string url = documentURL_;
  page.defineGetter("document.cookie", [url](const json&) {
    std::string text;
    if (url.empty() || !(hasScheme(url, "http://") || hasScheme(url, "https://"))) return std::optional<json>(text);
    for (const auto& cookie : platform::CookieJar::shared()->cookiesForPageScript(url)) {
      if (!text.empty()) text += "; ";
      text += cookie.name + "=" + cookie.value;
    }
    return std::optional<json>(text);
  });
  page.defineGetter("document.body.offsetHeight", [weak](const json&) {
    auto self = weak.lock();
    if (!self) return std::optional<json>(0);
    if (self->bodyHeightOverride_) return std::optional<json>(*self->bodyHeightOverride_);
    return std::optional<json>(std::ceil(bodyOffsetHeight(self->document_, self->frame().size.width)));
  });
  auto text = [](const json& args, size_t i) {
    if (args.size() <= i || args[i].is_null()) return std::string();
    return args[i].is_string() ? args[i].get<std::string>() : args[i].dump();
  };
  using Reply = platform::script::PageContext::Reply;
  page.defineAsyncFunction("alert", [weak, text](const json& args, Reply reply) {
    askPanel(weak, PanelKind::Alert, text(args, 0), "", std::move(reply));
  });
  page.defineAsyncFunction("confirm", [weak, text](const json& args, Reply reply) {
    askPanel(weak, PanelKind::Confirm, text(args, 0), "", std::move(reply));
  });
  page.defineAsyncFunction("prompt", [weak, text](const json& args, Reply reply) {
    askPanel(weak, PanelKind::Prompt, text(args, 0), text(args, 1), std::move(reply));
  });
  prepareContext(page);
  return page;
}

platform::script::PageRunResult WebContentView::runPageScript(
    const std::string& script, std::function<void(const platform::script::PageRunResult&)> done) {
  return runPageTask(script, std::move(done));
}

// ------------------------------------------------------------ panels and the page's tasks

namespace {

const char* panelName(int kind) {
  static const char* const kNames[] = {"alert", "confirm", "prompt"};
  return kNames[kind];
}

}  // namespace

struct WebContentView::PanelState {
  PanelKind kind = PanelKind::Alert;
  std::weak_ptr<WebContentView> view;
  std::atomic<int> answers{0};
  // The page's answer, and whether a run waits for it; a completion may
  // come from any thread.
  std::mutex mutex;
  std::optional<nlohmann::json> answer;
  bool waiting = false;
  // Where the waiting run gets its answer (main thread only).
  std::optional<platform::script::PageContext::Reply> reply;

  std::optional<nlohmann::json> answered() {
    std::lock_guard<std::mutex> lock(mutex);
    return answer;
  }
  // Sets the answer unless there is one; false when there was.
  bool settle(nlohmann::json value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (answer) return false;
    answer = std::move(value);
    return true;
  }
  // Marks the run as waiting unless the answer came meanwhile.
  bool startWaiting() {
    std::lock_guard<std::mutex> lock(mutex);
    if (answer) return false;
    waiting = true;
    return true;
  }
  // What the page's call answers: alert nothing, confirm a boolean, prompt
  // a text or null.
  std::optional<nlohmann::json> pageValue() {
    const nlohmann::json given = answered().value_or(dismissedAnswer(kind));
    switch (kind) {
      case PanelKind::Alert: return std::nullopt;
      case PanelKind::Confirm: return given.is_boolean() ? given : nlohmann::json(false);
      case PanelKind::Prompt: return given.is_string() ? given : nlohmann::json(nullptr);
    }
    return std::nullopt;
  }

  static void deliver(const std::shared_ptr<PanelState>& state, nlohmann::json value) {
    bool resume = false;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      // Read as dismissed already (the document went away): nobody waits.
      if (state->answer) return;
      state->answer = std::move(value);
      resume = state->waiting;
    }
    if (!resume) return;
    // The run goes on on a later turn, not inside whatever answered.
    platform::RunLoop::main().post([state] {
      if (auto view = state->view.lock()) view->answeredWhileWaiting(state);
    });
  }
};

struct WebContentView::PanelCompletion::Keeper {
  std::shared_ptr<PanelState> state;
  ~Keeper() {
    if (state->answers.load() != 0) return;
    // A panel of a page already gone was answered for it; nobody misses it.
    if (!state->answered())
      reportMisuse(std::string("the page's ") + panelName(static_cast<int>(state->kind)) +
                   " panel was never answered");
    PanelState::deliver(state, dismissedAnswer(state->kind));
  }
};

WebContentView::PanelCompletion::PanelCompletion(std::shared_ptr<PanelState> state)
    : keeper_(std::make_shared<Keeper>()) {
  keeper_->state = std::move(state);
}

void WebContentView::PanelCompletion::operator()(nlohmann::json answer) const {
  const auto& state = keeper_->state;
  if (state->answers.fetch_add(1) != 0) {
    reportMisuse(std::string("the page's ") + panelName(static_cast<int>(state->kind)) +
                 " panel was answered twice");
    return;
  }
  PanelState::deliver(state, std::move(answer));
}

void WebContentView::PanelCompletion::dismiss() const { (*this)(dismissedAnswer(keeper_->state->kind)); }

nlohmann::json WebContentView::dismissedAnswer(PanelKind kind) {
  return kind == PanelKind::Confirm ? nlohmann::json(false) : nlohmann::json(nullptr);
}

bool WebContentView::waitingForPanel() const { return waitingPanel_ != nullptr; }

void WebContentView::askPanel(const std::weak_ptr<WebContentView>& weak, PanelKind kind, const std::string& message,
                              const std::string& defaultText, platform::script::PageContext::Reply reply) {
  auto self = weak.lock();
  auto state = std::make_shared<PanelState>();
  state->kind = kind;
  state->view = weak;
  if (!self) {
    reply(state->pageValue());
    return;
  }
  const char* name = panelName(static_cast<int>(kind));
  if (self->endingTasks_) {
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              std::string("A page's ") + name + " panel came while its document went away; it reads as dismissed");
    reply(state->pageValue());
    return;
  }
  self->showPanel(kind, message, defaultText, PanelCompletion(state));
  if (state->answered()) {
    reply(state->pageValue());
    return;
  }
  if (!reply.mayWait()) {
    // Inside a call the page's run does not own (a nested run, a run made
    // outside the page's tasks): nothing can hold the script here.
    if (state->settle(dismissedAnswer(kind)))
      platform::Runtime::report(platform::Runtime::Severity::Warning,
                                std::string("A page's ") + name +
                                    " panel cannot wait for its answer here; it reads as dismissed");
    reply(state->pageValue());
    return;
  }
  if (!state->startWaiting()) {
    reply(state->pageValue());
    return;
  }
  // The run waits in its script host; nothing of the client is held.
  state->reply = std::move(reply);
  self->waitingPanel_ = std::move(state);
}

platform::script::PageRunResult WebContentView::runPageTask(
    const std::string& script, std::function<void(const platform::script::PageRunResult&)> done, bool yields) {
  if (context_ && context_->answering()) {
    // From inside the page's own run: at once, on that run's time.
    auto result = context_->run(script);
    if (done) done(result);
    return result;
  }
  if (!platform::RunLoop::main().isLoopThread() || endingTasks_) {
    // Off the main thread: at once.
    auto result = runCharged(script);
    if (done) done(result);
    return result;
  }
  if (running_ || !queuedTasks_.empty() || yieldTimer_ || (yields && sinceTurn_ >= yieldSlice_)) {
    queuedTasks_.push_back({script, std::move(done)});
    if (!running_) scheduleYield();
    platform::script::PageRunResult waiting;
    waiting.status = platform::script::PageRunStatus::kWaiting;
    return waiting;
  }
  auto keep = sharedView();
  return startTask({script, std::move(done)});
}

bool WebContentView::evaluationWaits() const {
  if (!platform::RunLoop::main().isLoopThread() || endingTasks_) return false;
  if (context_ && context_->answering()) return false;
  return running_ || !queuedTasks_.empty() || yieldTimer_ || sinceTurn_ >= yieldSlice_;
}

platform::script::PageRunResult WebContentView::runCharged(const std::string& script) {
  if (auto refused = refusedRun()) return *refused;
  const auto start = startWatch();
  auto result = context().run(script);
  chargeRun(withHeapTime(spentSince(start), result));
  return result;
}

std::optional<platform::script::PageRunResult> WebContentView::refusedRun() {
  const auto admission = window_.admit();
  if (admission.admitted) return std::nullopt;
  if (admission.firstRefusal)
    platform::Runtime::report(platform::Runtime::Severity::Warning,
                              "A page ran scripts for " + std::to_string(window_.budget().count()) + " ms within " +
                                  std::to_string(window_.window().count()) +
                                  " ms; its further scripts fail until that time has passed");
  platform::script::PageRunResult refused;
  refused.status = platform::script::PageRunStatus::kTimeLimit;
  refused.error = platform::script::PageScriptWindow::kRefusedError;
  return refused;
}

void WebContentView::chargeRun(const RunSpent& spent) {
  window_.charge(spent.window);
  if (!platform::RunLoop::main().isLoopThread()) return;
  sinceTurn_ += spent.turn;
  if (turnPosted_) return;
  // Runs before this task are of the same turn; it finds the loop turned.
  std::weak_ptr<Responder> weak = weak_from_this();
  turnPosted_ = true;
  platform::RunLoop::main().post([weak] {
    auto self = std::static_pointer_cast<WebContentView>(weak.lock());
    if (!self) return;
    self->sinceTurn_ = {};
    self->turnPosted_ = false;
  });
}

void WebContentView::scheduleYield() {
  if (yieldTimer_) return;
  std::weak_ptr<Responder> weak = weak_from_this();
  yieldTimer_ = platform::RunLoop::main().postAfter(kYieldSeconds, [weak] {
    auto self = std::static_pointer_cast<WebContentView>(weak.lock());
    if (!self) return;
    self->yieldTimer_.reset();
    self->sinceTurn_ = {};
    self->driveTasks();
  });
}

void WebContentView::dropQueuedScripts() { failQueuedScripts("the page went away before the script ran"); }

void WebContentView::failQueuedScripts(const std::string& why) {
  if (yieldTimer_) yieldTimer_->invalidate();
  yieldTimer_.reset();
  auto queued = std::move(queuedTasks_);
  queuedTasks_.clear();
  platform::script::PageRunResult failed;
  failed.status = platform::script::PageRunStatus::kException;
  failed.error = why;
  for (auto& task : queued)
    if (task.done) task.done(failed);
}

void WebContentView::pageWillGoAway() {
  View::pageWillGoAway();
  dropQueuedScripts();
}

platform::script::PageRunResult WebContentView::startTask(PageTask task) {
  if (auto refused = refusedRun()) {
    if (task.done) task.done(*refused);
    return *refused;
  }
  auto ended = std::make_shared<std::optional<platform::script::PageRunResult>>();
  const auto start = startWatch();
  auto result = context().start(task.script, [ended](const platform::script::PageRunResult& r) { *ended = r; });
  const auto waited = spentSince(start);
  chargeRun(*ended ? withHeapTime(waited, **ended) : waited);
  if (*ended) {
    if (task.done) task.done(**ended);
    return **ended;
  }
  // It waits for a panel; it ends in finishWaitingRun.
  running_ = true;
  runningResult_ = std::move(ended);
  runningDone_ = std::move(task.done);
  runningCharged_ = waited;
  return result;
}

WebContentView::RunStart WebContentView::startWatch() const {
  const auto window = window_.now();
  return {window, turnClock_ ? turnClock_() : window};
}

WebContentView::RunSpent WebContentView::spentSince(const RunStart& start) const {
  const auto window = window_.now() - start.window;
  return {window, turnClock_ ? turnClock_() - start.turn : window};
}

WebContentView::RunSpent WebContentView::withHeapTime(RunSpent spent,
                                                      const platform::script::PageRunResult& result) const {
  const auto heap = heapTimeOf(result);
  return {std::max(spent.window, heap), std::max(spent.turn, heap)};
}

WebContentView::RunSpent WebContentView::resumeWaitingRun(const std::shared_ptr<PanelState>& state) {
  const auto start = startWatch();
  if (state->reply) (*state->reply)(state->pageValue());
  auto spent = spentSince(start);
  runningCharged_.window += spent.window;
  runningCharged_.turn += spent.turn;
  if (*runningResult_) {
    // What the heap counted past what was charged while it waited is this
    // part's too.
    const auto heap = heapTimeOf(**runningResult_);
    if (heap > runningCharged_.window) spent.window += heap - runningCharged_.window;
    if (heap > runningCharged_.turn) spent.turn += heap - runningCharged_.turn;
  }
  return spent;
}

platform::script::PageScriptWindow::Duration WebContentView::heapTimeOf(
    const platform::script::PageRunResult& result) const {
  // A heap on a clock that moves by work (a test's) counts the run's time
  // where the client, waiting on its own clock, would see none.
  return heapTimeCounts_ ? result.heapTime : platform::script::PageScriptWindow::Duration{};
}

void WebContentView::finishWaitingRun() {
  if (!running_ || !*runningResult_) return;  // it waits for a panel again
  const auto result = **runningResult_;
  auto done = std::move(runningDone_);
  running_ = false;
  runningResult_.reset();
  runningDone_ = nullptr;
  if (done) done(result);
}

void WebContentView::driveTasks() {
  while (!running_ && !queuedTasks_.empty() && !yieldTimer_) {
    if (sinceTurn_ >= yieldSlice_) {
      scheduleYield();
      return;
    }
    PageTask next = std::move(queuedTasks_.front());
    queuedTasks_.erase(queuedTasks_.begin());
    startTask(std::move(next));
  }
}

void WebContentView::answeredWhileWaiting(const std::shared_ptr<PanelState>& state) {
  if (state != waitingPanel_ || !running_) return;
  auto keep = sharedView();
  waitingPanel_.reset();
  chargeRun(resumeWaitingRun(state));
  finishWaitingRun();
  driveTasks();
}

void WebContentView::endTasks() {
  if (endingTasks_) return;
  // From inside the run itself nothing can be ended here.
  if (context_ && context_->answering()) return;
  endingTasks_ = true;
  while (running_) {
    auto state = std::exchange(waitingPanel_, nullptr);
    if (!state || !state->reply) break;
    state->settle(dismissedAnswer(state->kind));
    window_.charge(resumeWaitingRun(state).window);
    finishWaitingRun();
  }
  if (running_) {
    // A run that waits for nothing it can be given ends as failed.
    platform::script::PageRunResult failed;
    failed.status = platform::script::PageRunStatus::kException;
    failed.error = "the page's document went away while its script waited";
    *runningResult_ = failed;
    finishWaitingRun();
  }
  failQueuedScripts("the page's document went away before the script ran");
  endingTasks_ = false;
}

std::string WebContentView::describeContent() const {
  std::string d = "url=\"" + documentURL_ + "\"";
  if (isLoading()) d += " loading";
  if (!shownText_.empty()) d += " text=" + dumpQuote(shownText_);
  return d;
}

}  // namespace qf::uikit
