/*
 * Carries calls between a web page and the kit. Outward, it fills a script template with the
 * object and function names and runs it in the page. Inward, it watches navigations for the bridge
 * scheme, checks which page they come from, decodes the address and passes the call to the
 * delegate. Injection and interception are separate steps: the screen that uses them runs the
 * first after a load and the second before each navigation.
 */
#include "accountkit/ui/web/RQASWebviewJavaScriptInjecter.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "platform/net/UrlParts.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Utf16.h"

namespace qf::accountkit::ui {
namespace {

constexpr size_t kMaxTemplateBytes = 64 * 1024;

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative char values, which
  // non-ASCII bytes can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One broken escape rejects the whole text. "%7B" gives 7 * 16 + 11 = 123, which is "{"; a "+"
// stays a plus sign.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: in "a%4" the sign is at 1 and the size is 3, so the text is
    // rejected.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool isValidUtf8(const std::string& s) {
  // Text that comes back from UTF-16 unchanged had nothing replaced or dropped on the way.
  return uikit::utf16::toUtf8(uikit::utf16::toUtf16(s)) == s;
}

}  // namespace

std::string RQASWebviewJavaScriptInjecter::hostOf(const std::string& url) {
  const auto address = platform::parseUrl(url);
  return address ? address->host : "";
}

bool RQASWebviewJavaScriptInjecter::isPlatformPage(const std::string& url) {
  // The page's host as its fetch read it: only an https page of the account
  // service's own hosts may use the bridge.
  const auto address = platform::parseUrl(url);
  if (!address || address->scheme != "https" || address->host.empty()) return false;
  const auto& settings = platform::AppSettings::shared();
  // Empty settings are skipped below, and hosts are compared for equality, so a subdomain of an
  // allowed host does not match.
  std::vector<std::string> allowed{settings.accountServiceWebHost, settings.accountCentreHost};
  allowed.insert(allowed.end(), settings.trustedHosts.begin(), settings.trustedHosts.end());
  for (const auto& a : allowed)
    if (!a.empty() && platform::configuredHost(a) == address->host) return true;
  return false;
}

std::optional<RQASWebviewJavaScriptInjecter::BridgeCall> RQASWebviewJavaScriptInjecter::parseBridgeURL(
    const std::string& url) {
  auto colon = url.find(':');
  // The scheme is compared in lower case, so a page may write it in any case.
  if (colon == std::string::npos || lower(url.substr(0, colon)) != kScheme) return std::nullopt;
  BridgeCall call;
  std::string rest = url.substr(colon + 1);
  if (rest.starts_with("//")) rest = rest.substr(2);
  // With no delimiter the result is npos, and substr then takes all of the remaining text as the
  // call name.
  size_t hostEnd = rest.find_first_of("/?#");
  call.call = rest.substr(0, hostEnd);
  auto q = url.find('?');
  if (q != std::string::npos) {
    auto hash = url.find('#', q);
    std::string query = url.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
    auto decoded = percentDecode(query);
    if (!decoded || !isValidUtf8(*decoded)) {
      RQASLogger::logWithType(RQASLogTypeError, "Bridge call \"" + call.call + "\": the parameter is not percent-encoded UTF-8");
    } else {
      call.parameter = std::move(*decoded);
    }
  }
  // A call with an undecodable parameter is still returned. An address ending in "?" has an empty
  // parameter, while one with no "?" has none.
  return call;
}

bool RQASWebviewJavaScriptInjecter::webViewShouldStartLoad(uikit::WebView&, const uikit::WebNavigation& navigation) {
  const std::string& url = navigation.request.url;
  auto colon = url.find(':');
  // The scheme is tested before the sender, so ordinary navigations pass from any page and bridge
  // addresses are stopped even when refused.
  if (colon == std::string::npos || lower(url.substr(0, colon)) != kScheme) return true;
  // The sender is judged by the main document's address; the bridge address itself says nothing
  // about its origin.
  if (!navigation.mainFrame || !isPlatformPage(navigation.mainDocumentURL)) {
    std::string host = hostOf(navigation.mainDocumentURL);
    RQASLogger::logWithType(RQASLogTypeWarning, std::string("Bridge call refused from ") +
                                                    (navigation.mainFrame ? "the page of " : "a sub-frame of ") +
                                                    (host.empty() ? std::string("an unknown page") : host));
    return false;
  }
  auto call = parseBridgeURL(url);
  // Locking keeps the delegate alive for the length of the call. With no delegate the navigation
  // is still blocked.
  if (auto d = delegate.lock(); d && call) d->webviewInjecterDidRecieveJSCall(*this, call->call, call->parameter);
  return false;
}

void RQAS_injectJavaScriptObject(uikit::WebView& webView, const std::string& object, const std::string& function) {
  auto bundle = RQASResourceBundle::QuorLoginSDKResourceBundle();
  std::string text;
  std::error_code ec;
  auto path = bundle ? *bundle / "DERADizize.js" : std::filesystem::path();
  // The error_code overloads do not throw on file errors. A failed file_size returns the largest
  // possible value, so it fails the size limit as well.
  if (!bundle || !std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxTemplateBytes) {
    RQASLogger::logWithType(RQASLogTypeError, "The page bridge template DERADizize.js cannot be read");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  std::vector<size_t> marks;
  // Stepping two characters past each match moves beyond the whole placeholder.
  for (size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2)) marks.push_back(at);
  if (marks.size() != 3) {
    RQASLogger::logWithType(RQASLogTypeError, "The page bridge template DERADizize.js holds " +
                                                  std::to_string(marks.size()) + " placeholders instead of 3");
    return;
  }
  const std::string* values[3] = {&object, &object, &function};
  std::string script;
  size_t from = 0;
  // Positions refer to the original text and inserted values are not searched again, so a "%@"
  // inside a name stays as it is. In "a%@b%@c%@d" the marks are 1, 4 and 7; the last piece, "d",
  // is appended after the loop.
  for (size_t i = 0; i < 3; ++i) {
    script.append(text, from, marks[i] - from);
    script += *values[i];
    from = marks[i] + 2;
  }
  script.append(text, from, std::string::npos);
  webView.stringByEvaluatingJavaScript(script);
}

}  // namespace qf::accountkit::ui
