#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::sandbox {

// One canned answer: a method and path prefix (the longest prefix wins),
// the status, content type, extra headers and the reply body. A route with
// `contains` answers only paths holding that text (a product's code among
// the signed path's elements, say) and wins over one without.
struct Route {
  std::string method;
  std::string prefix;
  std::string contains;
  int status = 200;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The sandbox's world: a fact answering it makes true; a fact it needs
  // before it answers (it then wins over a route without); values of the
  // request's parameters it keeps, by the name replies use for them.
  std::string sets;
  std::string when;
  std::vector<std::pair<std::string, std::string>> keeps;

  // Whether the body is text whose markers the sandbox fills in (JSON or
  // text); other bodies go out as they are.
  bool expandsBody() const;
};

class SandboxRoutes {
 public:
  // Reads "routes.json" of the folder and every reply file it names. On
  // failure: none, with a message naming the file in `error`; a date marker
  // that gives no date ("{{date:+}}") is such a failure.
  static std::optional<SandboxRoutes> load(const std::filesystem::path& fixtures, std::string* error);

  // The route for a request, given the facts the world holds, or none.
  const Route* find(const std::string& method, const std::string& path,
                    const std::set<std::string>& facts = {}) const;
  // The body with "{{sandbox}}" replaced by the base URL, and dates around
  // `now`, N days off (N may be negative or 0), in local time:
  // "{{date:N}}" as 2026-12-15, "{{time:N}}" as 2026-12-15 10:00:00 (the
  // time of day fixed at 10:00), "{{ms:N}}" as milliseconds since 1970;
  // "{{yuan:NAME}}" is the kept value NAME, an amount in fen, in yuan with
  // two decimals (20060.00), and stays as it is while nothing is kept;
  // "{{text:NAME|DEFAULT}}" is the kept value NAME, else DEFAULT, quoted
  // for a JSON string.
  static std::string expand(const std::string& body, const std::string& baseUrl, std::time_t now,
                            const std::map<std::string, std::string>& values = {});
  // A request path as the request log shows it: every element equal to a
  // session token the replies hand out is "***", as in the client's own logs.
  std::string loggablePath(const std::string& path) const;

  std::vector<Route> routes;
  // Values of the session token fields ("sso_tk") in the JSON replies.
  std::vector<std::string> sessionTokens;
};

}  // namespace qf::sandbox
