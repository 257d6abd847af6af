/*
 * Tests how ZQBusMediator turns a URL into a page and its parameters, using connectors built from
 * small tables. Each test gets its own mediator with three connectors registered in SetUp, so the
 * globally registered routes play no part. The pages made are named "Made" plus the accelerator,
 * which shows which route matched. The last test also goes through the shared ZQBusNavigator,
 * where a hook takes the page before anything is shown.
 */
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <vector>

#include "shell/routing/UIViewControllerZQRBus.h"
#include "shell/routing/ZQBusMediator.h"
#include "tests/shell/routing/RoutingFixture.h"

namespace qf::shell::testing {
namespace {

// A connector whose pages say which accelerator made them.
class TableConnector : public ZQConnectorProtocol {
 public:
  explicit TableConnector(std::vector<std::pair<std::string, long long>> routes) : routes_(std::move(routes)) {}
  std::vector<std::pair<std::string, long long>> supportURLs() const override { return routes_; }
  // makesView is asked first and wins if both flags are set. A View is a Responder but not a page,
  // which lets a test offer the mediator something it cannot show.
  std::shared_ptr<uikit::Responder> createViewControllerWithAccelerator(long long accelerator) override {
    if (makesView) return std::make_shared<uikit::View>();
    if (makesNothing) return nullptr;
    return std::make_shared<NamedPage>("Made" + std::to_string(accelerator));
  }
  bool makesView = false;
  bool makesNothing = false;

 private:
  std::vector<std::pair<std::string, long long>> routes_;
};

class ZQBusMediatorTest : public RoutingFixture {
 protected:
  // The connectors are built by their member initialisers, before SetUp runs, so they are ready to
  // be registered here.
  void SetUp() override {
    RoutingFixture::SetUp();
    mediator.registerConnector(promotion);
    mediator.registerConnector(news);
    mediator.registerConnector(fund);
  }

  ZQBusMediator mediator;
  std::shared_ptr<TableConnector> promotion =
      std::make_shared<TableConnector>(std::vector<std::pair<std::string, long long>>{
          {"Promotion/Coupon", 1}, {"Promotion/Experience", 2}, {"Promotion/Experience/Detail", 3}});
  std::shared_ptr<TableConnector> news =
      std::make_shared<TableConnector>(std::vector<std::pair<std::string, long long>>{{"MessageNews/Detail", 1}});
  // Two parameter components on one node: the first registered binds.
  std::shared_ptr<TableConnector> fund = std::make_shared<TableConnector>(
      std::vector<std::pair<std::string, long long>>{{"Fund/$code", 5}, {"Fund/$other", 7}, {"Fund/top", 6}});
};

// Turns a parameter into comparable text: strings as they are, numbers with a "#", so that the
// string "1" and the number 1 stay apart. Both integer types are tried because std::any matches
// the exact type, and a literal such as 9 is stored as int. The pointer form of any_cast gives
// null on a mismatch instead of throwing.
std::string text(const RouteParams& p, const std::string& key) {
  auto it = p.find(key);
  if (it == p.end()) return "<absent>";
  if (auto* s = std::any_cast<std::string>(&it->second)) return *s;
  if (auto* n = std::any_cast<long long>(&it->second)) return "#" + std::to_string(*n);
  if (auto* n = std::any_cast<int>(&it->second)) return "#" + std::to_string(*n);
  return "<other>";
}

TEST_F(ZQBusMediatorTest, SchemesComeFromTheBundle) {
  EXPECT_EQ(mediator.appUrlSchemes(), std::vector<std::string>{"qorfinity"});
}

// Where a name comes from more than one place, the rows fix who wins. The caller's extra beats the
// rest: ":accelerator" 9 replaces the route's 1. A query may replace ":routeUrl" ("mine") but not
// ":accelerator", where 8 loses to 1. A query also replaces a value bound from the path, so
// Fund/F01 with code=Q gives "Q".
TEST_F(ZQBusMediatorTest, ResolvesUrlsToPagesWithTheirParameters) {
  struct Case {
    std::string url;
    RouteParams extra;
    std::string page;  // "" when nothing matches
    std::map<std::string, std::string> params;
  };
  // In a query, "id=7=8" keeps "7", "x=" gives an empty string, and "flag" without "=" is left
  // out. Path components are percent-decoded before matching, so %46%30%31 binds as "F01". A bad
  // escape such as "%zz", a lone "%", or bytes that are not UTF-8 such as "%FF" make the whole URL
  // fail. Fixed text beats a parameter: Fund/top makes page 6, not page 5 with the code "top".
  // Names like ":connector" in the path never match, not even the Fund parameter.
  const std::vector<Case> cases = {
      {"qorfinity://Promotion/Experience/Detail",
       {{"projectCode", std::string("P1")}, {"venderCode", std::string("V1")}},
       "Made3",
       {{":routeUrl", "/Promotion/Experience/Detail"},
        {":accelerator", "#3"},
        {"projectCode", "P1"},
        {"venderCode", "V1"}}},
      {"qorfinity://Promotion/Experience", {}, "Made2", {{":routeUrl", "/Promotion/Experience"}}},
      {"qorfinity://Promotion", {}, "", {}},
      {"Promotion/Coupon", {}, "Made1", {{":routeUrl", "Promotion/Coupon"}, {":accelerator", "#1"}}},
      {"qorfinity://Promotion//Coupon", {}, "Made1", {}},
      {"qorfinity://MessageNews/Detail/?id=7&flag", {}, "Made1", {{"id", "7"}, {"flag", "<absent>"}}},
      {"qorfinity://MessageNews/Detail/?id=7=8&&x=", {}, "Made1", {{"id", "7"}, {"x", ""}}},
      // Written without "/" the query stays part of the last component.
      {"qorfinity://MessageNews/Detail?id=7", {}, "", {}},
      {"qorfinity://MessageNews/Detail/?:routeUrl=mine&:accelerator=8",
       {},
       "Made1",
       {{":routeUrl", "mine"}, {":accelerator", "#1"}}},
      {"qorfinity://Promotion/Coupon", {{":accelerator", 9}}, "Made1", {{":accelerator", "#9"}}},
      {"qorfinity://Promotion/Coupon", {{":routeUrl", std::string("extra")}}, "Made1", {{":routeUrl", "extra"}}},
      {"qorfinity://Fund/F01", {}, "Made5", {{"code", "F01"}, {"other", "<absent>"}}},
      {"qorfinity://Fund/F01/?code=Q", {}, "Made5", {{"code", "Q"}}},
      {"qorfinity://Fund/top", {}, "Made6", {{"code", "<absent>"}}},
      {"qorfinity://Fund/%46%30%31", {}, "Made5", {{"code", "F01"}}},
      {"qorfinity://Promotion/%43oupon", {}, "Made1", {}},
      {"qorfinity://Promotion/:connector", {}, "", {}},
      {"qorfinity://Promotion/Coupon/:accelerator", {}, "", {}},
      {"qorfinity://Fund/:connector", {}, "", {}},
      {"qorfinity://Promotion/%zzCoupon", {}, "", {}},
      {"qorfinity://Promotion/Coupon%", {}, "", {}},
      {"qorfinity://Fund/%FF", {}, "", {}},
      {"qorfinity:", {}, "", {}},
      {"qorfinity:/", {}, "", {}},
      {"qorfinity://", {}, "", {}},
      {"", {}, "", {}},
      {"other://Promotion/Coupon", {}, "", {}},
      {"qorfinity://Wealth/MoreList", {}, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // canRouteURL and controllerForURL must agree about each URL.
    EXPECT_EQ(mediator.canRouteURL(c.url), !c.page.empty());
    auto page = mediator.controllerForURL(c.url, c.extra);
    ASSERT_EQ(page ? page->className() : "", c.page);
    if (!page) continue;
    auto params = routeParams(page);
    // Only the listed keys are compared, so a key that must be missing has to be listed with
    // "<absent>".
    for (const auto& [key, value] : c.params) EXPECT_EQ(text(params, key), value) << key;
  }
}

TEST_F(ZQBusMediatorTest, ParametersNameTheConnectorOfTheRoute) {
  auto page = mediator.controllerForURL("qorfinity://MessageNews/Detail");
  ASSERT_TRUE(page);
  auto params = routeParams(page);
  // This cast throws unless the value was stored as a pointer to the protocol type itself. A
  // pointer to TableConnector would not do.
  auto connector = std::any_cast<std::shared_ptr<ZQConnectorProtocol>>(params.at(":connector"));
  EXPECT_EQ(connector, news);
}

TEST_F(ZQBusMediatorTest, RegisteringAPatternAgainReplacesItsConnector) {
  auto replacement =
      std::make_shared<TableConnector>(std::vector<std::pair<std::string, long long>>{{"Promotion/Experience", 4}});
  mediator.registerConnector(replacement);
  // A null connector must be ignored and leave the routes as they were.
  mediator.registerConnector(nullptr);
  auto params = mediator.paramsInRoute("qorfinity://Promotion/Experience");
  ASSERT_TRUE(params);
  EXPECT_EQ(std::any_cast<std::shared_ptr<ZQConnectorProtocol>>(params->at(":connector")), replacement);
  // The accelerator is replaced along with the connector: 4 now, where promotion had 2.
  EXPECT_EQ(text(*params, ":accelerator"), "#4");
  // The longer route sharing its nodes keeps its own connector.
  auto detail = mediator.paramsInRoute("qorfinity://Promotion/Experience/Detail");
  ASSERT_TRUE(detail);
  EXPECT_EQ(std::any_cast<std::shared_ptr<ZQConnectorProtocol>>(detail->at(":connector")), promotion);
}

TEST_F(ZQBusMediatorTest, SplitsRoutesIntoDecodedComponents) {
  using V = std::vector<std::string>;
  // Empty components are skipped, and the path ends at the component that starts with "?", so the
  // later "/D" is dropped.
  EXPECT_EQ(ZQBusMediator::pathComponentsFromRoute("/A/B%20C//?q=1/D"), (V{"A", "B C"}));
  // An empty route is valid and gives an empty list. The next check differs: %C3 alone is an
  // unfinished UTF-8 sequence, so there is no list at all.
  EXPECT_EQ(ZQBusMediator::pathComponentsFromRoute(""), V{});
  EXPECT_FALSE(ZQBusMediator::pathComponentsFromRoute("A/%C3"));
  // One slash stays after the scheme is taken off, which is why ":routeUrl" begins with "/" for
  // full URLs and not for bare paths.
  EXPECT_EQ(mediator.stringFromFilterAppUrlScheme("qorfinity://A"), "/A");
  EXPECT_EQ(mediator.stringFromFilterAppUrlScheme("qorfinity:"), "");
  // The scheme has to match up to its colon. One that merely begins with a known scheme is left
  // alone.
  EXPECT_EQ(mediator.stringFromFilterAppUrlScheme("qorfinityx://A"), "qorfinityx://A");
}

TEST_F(ZQBusMediatorTest, RoutingHandsTheMadePageAndRuleToTheNavigator) {
  std::vector<std::string> shown;
  // Answering true takes the page over, so no window or tabs are needed. What is recorded is the
  // page and the rule exactly as the navigator received them.
  ZQBusNavigator::sharedNavigator().routeBlock = [&](const std::shared_ptr<uikit::ViewController>& page,
                                                     const RouteRule& rule) {
    // The cast works because the rule below holds the literal 1, an int. Another integer type
    // would throw.
    shown.push_back(page->className() + "/" + std::to_string(std::any_cast<int>(rule.at(kZQRouteHiddenKey))));
    return true;
  };
  const RouteRule rule{{kZQRouteHiddenKey, 1}};
  EXPECT_TRUE(mediator.routeURL("qorfinity://Promotion/Coupon", rule));
  EXPECT_FALSE(mediator.routeURL("qorfinity://Promotion/Nothing", rule));
  EXPECT_FALSE(mediator.routeURL("", rule));
  promotion->makesView = true;
  // The route matches, but the connector returns a View, so there is no page to show and routing
  // reports false.
  EXPECT_FALSE(mediator.routeURL("qorfinity://Promotion/Coupon", rule));
  promotion->makesView = false;
  promotion->makesNothing = true;
  EXPECT_FALSE(mediator.routeURL("qorfinity://Promotion/Coupon", rule, {{"x", 1}}));
  // Five calls were made and just the first reached the hook. The failed ones must not hand over a
  // null page.
  EXPECT_EQ(shown, std::vector<std::string>{"Made1/1"});
}

}  // namespace
}  // namespace qf::shell::testing
