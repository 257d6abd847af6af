/*
 * Ties an issue's JSON keys to its fields in describe() and stamps the time of mapping in
 * didMap(). The sample is filled through the same mapping, so its dictionary uses the JSON keys,
 * such as html_url, and not the property names.
 */
#include "model/ZQRGHIssue.h"

#include <chrono>

#include "platform/runtime/RunLoop.h"

namespace qf::model {

void ZQRGHIssue::describe(ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("URL", URL, "url");
  map.field("HTMLURL", HTMLURL, "html_url");
  map.field("number", number);
  // The JSON text on the left selects the enumerator on the right, so "closed" gives Closed.
  map.valueMap<State>("state", state, {{"open", Open}, {"closed", Closed}});
  map.field("reporterLogin", reporterLogin, "user.login");
  map.model("assignee", assignee);
  map.models("users", users);
  map.date("updatedAt", updatedAt, "updated_at");
  map.field("title", title);
  map.field("body", body);
}

// describe() does not list retrievedAt, so its value comes from the main loop's clock and not from
// a key in the reply.
void ZQRGHIssue::didMap() { retrievedAt = platform::RunLoop::main().wallNow(); }

std::shared_ptr<ZQRGHIssue> ZQRGHIssue::modelByTest() {
  auto model = std::make_shared<ZQRGHIssue>();
  model->initWithDictionary({{"url", "https://example.invalid/issues/1"},
                             {"html_url", "https://example.invalid/issues/1.html"},
                             {"number", 1},
                             {"state", "open"},
                             {"user", {{"login", "reporter"}}},
                             {"assignee", {{"name", "assignee"}}},
                             {"users", nlohmann::json::array({{{"name", "a"}}, {{"name", "b"}}})},
                             {"updated_at", "2017-03-05 08:00:00"},
                             {"title", "sample"},
                             {"body", "sample issue"}});
  return model;
}

}  // namespace qf::model
