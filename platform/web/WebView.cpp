#include "platform/web/WebView.h"

#include <mutex>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "platform/runtime/UserDefaults.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/MainThread.h"

namespace qf::uikit {
namespace {

std::mutex gTrustMutex;
std::optional<std::filesystem::path> gTrustedCaBundle;

bool hasHeader(const platform::HttpRequest& request, std::string_view name) {
  for (const auto& [n, v] : request.headers) {
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return true;
  }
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

void WebView::loadRequest(platform::HttpRequest request) {
  WebNavigation navigation;
  navigation.mainDocumentURL = request.url;
  navigation.request = std::move(request);
  startNavigation(std::move(navigation));
}

bool WebView::startNavigation(WebNavigation navigation) {
  assertMainThread();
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
  request_ = request;
  uint64_t generation = ++generation_;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(sharedView());
  // The transport never completes inside send(), so the task is stored first.
  task_ = platform::HttpTransport::shared().send(std::move(request), [weak, generation](const platform::HttpOutcome& outcome) {
    if (auto self = weak.lock()) self->finish(generation, outcome);
  });
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::stopLoading() {
  if (task_) task_->cancel();
}

void WebView::finish(uint64_t generation, const platform::HttpOutcome& outcome) {
  auto keep = sharedView();
  // A replaced load was reported when it was replaced.
  if (generation != generation_) return;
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
  return "";
}

std::string WebView::describeContent() const {
  std::string d = "url=\"" + documentURL_ + "\"";
  if (isLoading()) d += " loading";
  return d;
}

}  // namespace qf::uikit
