#include "platform/web/WebView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "platform/net/CookieJar.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextMetrics.h"

namespace qf::uikit {
namespace {

std::mutex gTrustMutex;
std::optional<std::filesystem::path> gTrustedCaBundle;

bool sameHeaderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool hasHeader(const platform::HttpRequest& request, std::string_view name) {
  for (const auto& [n, v] : request.headers)
    if (sameHeaderName(n, name)) return true;
  return false;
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

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

WebView::WebView() { backgroundColor = Color{1, 1, 1, 1}; }

void WebView::setTrustedCaBundle(std::optional<std::filesystem::path> bundle) {
  std::lock_guard<std::mutex> lock(gTrustMutex);
  gTrustedCaBundle = std::move(bundle);
}

std::string WebView::userAgent() {
  if (auto registered = platform::UserDefaults::standard().stringForKey(kUserAgentDefaultsKey);
      registered && !registered->empty())
    return *registered;
  return platform::AppSettings::shared().webUserAgent;
}

std::optional<std::string> WebView::titleOfDocument(const std::string& html) {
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

double WebView::bodyOffsetHeight(const std::string& html, double width) {
  constexpr double kBodyMargin = 8;
  if (html.empty() || html.size() > kMaxDocumentBytes) return 0;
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
  if (text.empty()) return 0;
  double inner = std::max(width - 2 * kBodyMargin, 1.0);
  return TextMetrics::measure(text, Font::system(16), inner).height + 2 * kBodyMargin;
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  assertMainThread("WebView::loadHTMLString");
  if (task_) {
    task_->cancel();
    task_.reset();
  }
  uint64_t generation = ++generation_;
  request_.reset();
  documentURL_ = baseURL.empty() ? "about:blank" : baseURL;
  document_ = html;
  htmlPending_ = true;
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(sharedView());
  platform::RunLoop::main().post([weak, generation] {
    auto self = weak.lock();
    if (!self || generation != self->generation_) return;
    self->htmlPending_ = false;
    if (auto d = self->delegate()) d->webViewDidFinishLoad(*self);
  });
}

void WebView::loadRequest(platform::HttpRequest request) {
  WebNavigation navigation;
  navigation.mainDocumentURL = request.url;
  navigation.request = std::move(request);
  startNavigation(std::move(navigation));
}

bool WebView::startNavigation(WebNavigation navigation) {
  assertMainThread("WebView::startNavigation");
  auto keep = sharedView();
  if (auto d = delegate()) {
    if (!d->webViewShouldStartLoad(*this, navigation)) return false;
  }
  if (!navigation.mainFrame) {
    subFrames_.push_back(std::move(navigation));
    return true;
  }
  load(std::move(navigation.request));
  return true;
}

void WebView::load(platform::HttpRequest request) {
  htmlPending_ = false;
  if (task_) {
    // The replaced load fails as cancelled now, while the view is still
    // loading; its own late completion is ignored.
    task_->cancel();
    ++generation_;
    if (auto d = delegate()) {
      platform::HttpError cancelled{platform::kHttpErrorDomain, platform::kHttpErrorCancelled, "cancelled"};
      d->webViewDidFailLoad(*this, cancelled);
    }
  }
  if (!hasHeader(request, "User-Agent")) request.headers.emplace_back("User-Agent", userAgent());
  {
    std::lock_guard<std::mutex> lock(gTrustMutex);
    if (gTrustedCaBundle && request.pins.empty()) request.caBundle = gTrustedCaBundle;
  }
  if (!request.cookies) request.cookies = platform::CookieJar::shared();
  request.followRedirects = false;
  request_ = request;
  redirects_ = 0;
  uint64_t generation = ++generation_;
  send(std::move(request), generation);
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::send(platform::HttpRequest request, uint64_t generation) {
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(sharedView());
  // The transport never completes inside send(), so the task is stored first.
  task_ = platform::HttpTransport::shared().send(std::move(request), [weak, generation](const platform::HttpOutcome& outcome) {
    if (auto self = weak.lock()) self->finish(generation, outcome);
  });
}

bool WebView::followRedirect(uint64_t generation, const platform::HttpOutcome& outcome) {
  if (outcome.redirectUrl.empty() || !request_) return false;
  auto fail = [this](const char* why) {
    task_.reset();
    platform::HttpError error{platform::kHttpErrorDomain, platform::kHttpErrorRedirect, why};
    if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
    return true;
  };
  if (redirects_ >= kMaxRedirects) return fail("The server redirected the request too many times.");
  const std::string& target = outcome.redirectUrl;
  bool toHttps = target.rfind("https://", 0) == 0;
  if (!toHttps && target.rfind("http://", 0) != 0) return fail("The server redirected the request to an address that is not valid.");
  if (request_->url.rfind("https://", 0) == 0 && !toHttps)
    return fail("The server redirected the request away from a secure connection.");
  ++redirects_;
  platform::HttpRequest next = *request_;
  next.url = target;
  next.method = "GET";
  next.bodyKind = platform::HttpRequest::BodyKind::None;
  next.formFields.clear();
  next.parts.clear();
  next.bytes.clear();
  // What the page's first request carried for its own host (a token, a
  // signature) never follows a redirect.
  std::erase_if(next.headers, [](const auto& header) { return !sameHeaderName(header.first, "User-Agent"); });
  request_ = next;
  send(std::move(next), generation);
  return true;
}

void WebView::stopLoading() {
  if (htmlPending_) {
    htmlPending_ = false;
    ++generation_;
  }
  if (task_) task_->cancel();
}

void WebView::finish(uint64_t generation, const platform::HttpOutcome& outcome) {
  auto keep = sharedView();
  // A replaced load was reported when it was replaced.
  if (generation != generation_) return;
  if (outcome.status >= 300 && outcome.status < 400 && followRedirect(generation, outcome)) return;
  task_.reset();
  // A page that answered (any status) is shown; only a load that got no
  // answer fails.
  bool answered = outcome.status >= 100 && (!outcome.error || outcome.error->code != platform::kHttpErrorCancelled);
  if (!answered) {
    platform::HttpError error = outcome.error.value_or(platform::HttpError{});
    if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
    return;
  }
  if (outcome.body.size() > kMaxDocumentBytes) {
    platform::HttpError error{platform::kHttpErrorDomain, platform::kHttpErrorBadServerResponse, "page too large"};
    if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
    return;
  }
  documentURL_ = outcome.effectiveUrl.empty() && request_ ? request_->url : outcome.effectiveUrl;
  document_ = outcome.bodyText();
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
  scripts_.push_back(script);
  std::string s = trimmed(script);
  if (!s.empty() && s.back() == ';') s = trimmed(s.substr(0, s.size() - 1));
  if (s == "document.title") return titleOfDocument(document_).value_or("");
  if (s == "document.body.offsetHeight") {
    double h = bodyOffsetHeight(document_, frame().size.width);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(h));
    return buf;
  }
  if (s == "document.cookie") {
    if (documentURL_.empty()) return "";
    auto jar = request_ && request_->cookies ? request_->cookies : platform::CookieJar::shared();
    std::string text;
    for (const auto& cookie : jar->cookiesForUrl(documentURL_)) {
      if (cookie.httpOnly) continue;
      if (!text.empty()) text += "; ";
      text += cookie.name + "=" + cookie.value;
    }
    return text;
  }
  return "";
}

void WebView::evaluateJavaScript(const std::string& script, const ScriptHandler& handler) {
  auto keep = sharedView();
  if (scriptError_) {
    scripts_.push_back(script);
    if (handler) handler("", scriptError_);
    return;
  }
  std::string result = stringByEvaluatingJavaScript(script);
  if (handler) handler(result, std::nullopt);
}

std::string WebView::describeContent() const {
  std::string d = "url=\"" + documentURL_ + "\"";
  if (isLoading()) d += " loading";
  return d;
}

}  // namespace qf::uikit
