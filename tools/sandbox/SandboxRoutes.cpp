/*
 * Turns a folder of fixtures into canned HTTP answers. load() parses the route list and reads each
 * reply body up front, so a malformed list, a missing file or a bad date marker fails there with a
 * message instead of in a reply. find() then picks one route for a request, and expand() fills the
 * double-brace markers of a text through tokenText(), which also decides what counts as a marker.
 * Session tokens gathered from the bodies during load() are what loggablePath() masks.
 */
#include "tools/sandbox/SandboxRoutes.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/BoundedJson.h"

namespace qf::sandbox {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// 8 MiB, that is 8388608 bytes; the limit applies to the route list and to each reply file alike.
constexpr std::uintmax_t kMaxFixtureBytes = 8u << 20;

std::optional<std::string> readFile(const fs::path& path, std::string* error) {
  std::error_code ec;
  // When the size can't be read, file_size returns the largest uintmax_t, so that failure is
  // refused by the same comparison.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxFixtureBytes) {
    *error = path.string() + ": not a readable fixture file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Walks objects and arrays to any depth. A body that failed to parse is neither, so it adds
// nothing. Empty tokens are left out, and a token found twice is listed twice, which does no harm
// to a membership test.
void collectTokens(const json& value, std::vector<std::string>& out) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (key == "sso_tk" && member.is_string() && !member.get<std::string>().empty()) {
        out.push_back(member.get<std::string>());
      }
      collectTokens(member, out);
    }
  } else if (value.is_array()) {
    for (const auto& member : value) collectTokens(member, out);
  }
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs both hex digits: "%2F" becomes "/", while a trailing "%2" or "%zz" is copied
    // unchanged. Checking the digits first also means stoi can't throw.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The kinds of date marker, "{{KIND:N}}", N days from the sandbox's clock.
constexpr const char* kDateKinds[] = {"date", "time", "ms"};

bool isDateKind(const std::string& kind) {
  return std::find_if(std::begin(kDateKinds), std::end(kDateKinds), [&](const char* k) { return kind == k; }) !=
         std::end(kDateKinds);
}

// The days of a date marker's offset: a whole number of at most five digits,
// signed or not; none for anything else.
std::optional<int> dayOffset(const std::string& offset) {
  // Length of the sign, 0 or 1. For "-3" one digit remains and the result is -3; a lone "+" has no
  // digits left and gives none.
  const size_t sign = !offset.empty() && (offset[0] == '-' || offset[0] == '+') ? 1 : 0;
  if (offset.size() == sign || offset.size() > sign + 5 ||
      !std::all_of(offset.begin() + static_cast<std::ptrdiff_t>(sign), offset.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  // Five digits at most keep this within int, so the result lies between -99999 and 99999.
  const int days = std::stoi(offset.substr(sign));
  return offset[0] == '-' ? -days : days;
}

// Fen as yuan with two decimals; none for anything but a whole number.
std::optional<std::string> yuanOf(const std::string& fen) {
  // Fifteen digits always fit a long long, so stoll can't overflow. "2006000" gives "20060.00" and
  // "5" gives "0.05".
  if (fen.empty() || fen.size() > 15 ||
      !std::all_of(fen.begin(), fen.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  const long long amount = std::stoll(fen);
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", amount / 100, amount % 100);
  return std::string(text);
}

// A marker's text, or none for text that only looks like one.
std::optional<std::string> tokenText(const std::string& token, const std::string& baseUrl, std::time_t now,
                                     const std::map<std::string, std::string>& values) {
  if (token == "sandbox") return baseUrl;
  const size_t colon = token.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string kind = token.substr(0, colon);
  if (kind == "yuan") {
    const auto value = values.find(token.substr(colon + 1));
    // A name with nothing kept and a kept value that isn't a whole number both give none, and
    // expand() then leaves the marker as written.
    return value == values.end() ? std::nullopt : yuanOf(value->second);
  }
  if (kind == "text") {
    const std::string rest = token.substr(colon + 1);
    const size_t bar = rest.find('|');
    // The bar is required even when the default is empty: "text:NAME|" is a marker, "text:NAME" is
    // not.
    if (bar == std::string::npos) return std::nullopt;
    const auto value = values.find(rest.substr(0, bar));
    // Inside a JSON string: quoted as JSON, without its own quotes.
    const json text = value == values.end() ? rest.substr(bar + 1) : value->second;
    // The replace handler turns invalid UTF-8 into the replacement character; the default handler
    // would throw on such a kept value.
    const std::string quoted = text.dump(-1, ' ', false, json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
  }
  const auto days = dayOffset(token.substr(colon + 1));
  if (!isDateKind(kind) || !days) return std::nullopt;
  std::tm day{};
  ::localtime_r(&now, &day);
  // The day may now be out of range for its month; mktime normalises it, so 1 January with -3
  // becomes 29 December.
  day.tm_mday += *days;
  day.tm_hour = 10;
  day.tm_min = 0;
  day.tm_sec = 0;
  // Lets mktime work out whether daylight saving applies on the target day; keeping today's flag
  // could shift 10:00 by an hour across a clock change.
  day.tm_isdst = -1;
  const std::time_t at = std::mktime(&day);
  ::localtime_r(&at, &day);
  // Widened before multiplying, so the milliseconds don't depend on the width of time_t.
  if (kind == "ms") return std::to_string(static_cast<long long>(at) * 1000);
  char text[32];
  std::strftime(text, sizeof text, kind == "date" ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S", &day);
  return std::string(text);
}

// The first date marker of the text that gives no date (a bad offset, no
// closing braces), with why; none when every one does. Other text in double
// braces is the reply's own.
std::optional<std::string> badMarker(const std::string& text) {
  for (size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", at + 2)) {
    const size_t colon = text.find(':', at);
    // The colon found may lie far beyond this opening; the text between is then no date kind and
    // the opening is passed over.
    if (colon == std::string::npos || !isDateKind(text.substr(at + 2, colon - at - 2))) continue;
    const size_t close = text.find("}}", colon);
    const size_t next = text.find("{{", at + 2);
    // Another opening before the closing braces means those braces belong to the later marker, as
    // in "{{date:1 {{ms:0}}".
    if (close == std::string::npos || (next != std::string::npos && next < close)) {
      // Shown up to where its offset ends.
      const size_t end = std::min(text.find_first_of(" \t\r\n\",{}", colon), text.size());
      // Cut to 16 characters, so a long run of text can't flood the message.
      return "marker \"" + text.substr(at, std::min<size_t>(end - at, 16)) + "\" has no closing }}";
    }
    const std::string marker = text.substr(at, close + 2 - at);
    if (!dayOffset(text.substr(colon + 1, close - colon - 1))) {
      return "marker \"" + marker + "\" needs a whole number of days of at most five digits, as in {{" +
             text.substr(at + 2, colon - at - 2) + ":-3}}";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<SandboxRoutes> SandboxRoutes::load(const fs::path& fixtures, std::string* error) {
  const fs::path file = fixtures / "routes.json";
  auto text = readFile(file, error);
  if (!text) return std::nullopt;
  // A parse failure becomes a discarded value, so it shares the error for a document that isn't an
  // array.
  json doc = platform::BoundedJson::parse(*text).value_or(json(json::value_t::discarded));
  auto bad = [&](const std::string& why) {
    *error = file.string() + ": " + why;
    return std::nullopt;
  };
  if (doc.is_discarded() || !doc.is_array()) return bad("not a JSON array of routes");
  SandboxRoutes routes;
  for (size_t i = 0; i < doc.size(); ++i) {
    const json& entry = doc[i];
    const std::string where = "route " + std::to_string(i);
    // A missing path reads as null here, so this one test covers both absent and non-text paths
    // before the value is taken below.
    if (!entry.is_object() || !entry.value("path", json()).is_string()) return bad(where + " has no path");
    Route route;
    route.method = entry.value("method", "GET");
    route.prefix = entry["path"].get<std::string>();
    if (auto contains = entry.find("contains"); contains != entry.end()) {
      if (!contains->is_string()) return bad(where + ": contains is not text");
      route.contains = contains->get<std::string>();
    }
    for (const char* key : {"sets", "when"}) {
      if (auto fact = entry.find(key); fact != entry.end()) {
        // An empty name is refused because an empty `sets` or `when` means the route has no such
        // fact.
        if (!fact->is_string() || fact->get<std::string>().empty()) {
          return bad(where + ": " + key + " is not a fact's name");
        }
        (std::string(key) == "sets" ? route.sets : route.when) = fact->get<std::string>();
      }
    }
    if (auto keeps = entry.find("keeps"); keeps != entry.end()) {
      if (!keeps->is_object()) return bad(where + ": keeps is not an object");
      for (const auto& [name, parameter] : keeps->items()) {
        if (!parameter.is_string()) return bad(where + ": keeps " + name + " names no parameter");
        // The key is the name replies use, the value the request parameter it is read from.
        route.keeps.emplace_back(name, parameter.get<std::string>());
      }
    }
    route.status = entry.value("status", 200);
    route.contentType = entry.value("contentType", "application/json");
    if (auto headers = entry.find("headers"); headers != entry.end()) {
      if (!headers->is_object()) return bad(where + ": headers is not an object");
      for (const auto& [name, value] : headers->items()) {
        if (!value.is_string()) return bad(where + ": header " + name + " is not text");
        // Header values are checked whatever the content type, unlike the body below.
        if (auto why = badMarker(value.get<std::string>())) return bad(where + ": header " + name + ": " + *why);
        route.headers.emplace_back(name, value.get<std::string>());
      }
    }
    if (auto reply = entry.find("file"); reply != entry.end()) {
      if (!reply->is_string()) return bad(where + ": file is not text");
      const fs::path name = reply->get<std::string>();
      // Reply files stay inside the fixtures folder.
      if (name.is_absolute() || name.lexically_normal().string().rfind("..", 0) == 0) {
        return bad(where + ": file leaves the fixtures folder");
      }
      auto body = readFile(fixtures / name, error);
      // readFile has already put the reply file's own path in the error, so bad() isn't used here.
      if (!body) return std::nullopt;
      route.body = std::move(*body);
      // A marker that would give no date is found now, not in a reply.
      if (route.expandsBody()) {
        if (auto why = badMarker(route.body)) {
          *error = (fixtures / name).string() + ": " + *why;
          return std::nullopt;
        }
      }
      // Parsed without exceptions and with comments allowed; a body that isn't JSON is still a
      // valid reply and simply yields no tokens.
      collectTokens(json::parse(route.body, nullptr, false, true), routes.sessionTokens);
    }
    routes.routes.push_back(std::move(route));
  }
  return routes;
}

bool Route::expandsBody() const {
  return contentType.find("json") != std::string::npos || contentType.find("text") != std::string::npos;
}

// The result points into `routes`, so it holds only while this object lives and that vector is
// unchanged.
const Route* SandboxRoutes::find(const std::string& method, const std::string& path,
                                 const std::set<std::string>& facts) const {
  const Route* best = nullptr;
  // Among routes of one prefix, one naming a path element wins, then one
  // needing a fact.
  auto rank = [](const Route& r) { return (r.contains.empty() ? 0 : 2) + (r.when.empty() ? 0 : 1); };
  for (const auto& route : routes) {
    if (route.method != method || path.rfind(route.prefix, 0) != 0) continue;
    // The search starts after the prefix, so text that occurs only in the prefix doesn't count.
    if (!route.contains.empty() && path.find(route.contains, route.prefix.size()) == std::string::npos) continue;
    if (!route.when.empty() && facts.count(route.when) == 0) continue;
    // Both comparisons are strict, so of two equally good routes the one listed first in the file
    // wins.
    if (!best || route.prefix.size() > best->prefix.size() ||
        (route.prefix.size() == best->prefix.size() && rank(route) > rank(*best))) {
      best = &route;
    }
  }
  return best;
}

std::string SandboxRoutes::loggablePath(const std::string& path) const {
  std::string out;
  size_t from = 0;
  // Runs once more when `from` equals the size, so a trailing slash ends in an empty element and
  // the path keeps its shape.
  while (from <= path.size()) {
    const size_t slash = std::min(path.find('/', from), path.size());
    const std::string element = path.substr(from, slash - from);
    const bool secret = !element.empty() && std::any_of(sessionTokens.begin(), sessionTokens.end(), [&](const auto& t) {
      // Compared both raw and decoded, so a token whose characters were percent-escaped in the
      // path is masked too.
      return element == t || percentDecoded(element) == t;
    });
    out += secret ? "***" : element;
    if (slash == path.size()) break;
    out += '/';
    from = slash + 1;
  }
  return out;
}

std::string SandboxRoutes::expand(const std::string& body, const std::string& baseUrl, std::time_t now,
                                  const std::map<std::string, std::string>& values) {
  static const std::string kOpen = "{{";
  std::string out;
  size_t from = 0;
  for (size_t at; (at = body.find(kOpen, from)) != std::string::npos;) {
    out.append(body, from, at - from);
    const size_t close = body.find("}}", at);
    // Without closing braces the token is empty, which tokenText() never accepts, so `close` isn't
    // used below.
    const std::string token = close == std::string::npos ? std::string() : body.substr(at + 2, close - at - 2);
    if (auto text = tokenText(token, baseUrl, now, values)) {
      // Inserted text isn't scanned again, so braces inside a kept value stay literal.
      out += *text;
      from = close + 2;
    } else {
      // Only the opening braces are passed over, so a real marker later in the rejected text is
      // still found: "{{x {{date:0}}" keeps "{{x " and fills in the date.
      out += kOpen;
      from = at + kOpen.size();
    }
  }
  out.append(body, from, std::string::npos);
  return out;
}

}  // namespace qf::sandbox
