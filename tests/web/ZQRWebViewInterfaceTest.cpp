/*
 * Drives the page-to-app script bridge from the page's side and checks what comes back: recorded
 * callback calls, alerts, opened URLs, tab switches and warnings. Each test runs once per web view
 * kind, and modern() picks the branch where the two kinds differ. The usual path is to show a
 * page, send a request through its native object, let queued work finish, then compare calls() or
 * a native effect with the expected value. Logs that outlive a single request are measured as
 * before-and-after differences, so several table-driven cases can share one page. Cases in such a
 * table run in order, and some rely on what earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/UrlParts.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Application.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WKUserContentController.h"
#include "platform/web/WKWebView.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/web/BridgeFixture.h"
#include "web/BridgeCardFlows.h"
#include "web/ScriptLiteral.h"
#include "web/ZQRWebViewInterface.h"

namespace qf::web::test {
namespace {

using json = nlohmann::json;
using uikit::driver::ScreenDriver;

// Adds nothing to the fixture. The separate name gives this suite its own parameterised
// instantiation, at the end of the file.
class ScriptBridgeTest : public BridgeFixture {};

TEST_P(ScriptBridgeTest, InstallsNativeOnEitherKind) {
  // A fatal assertion inside a helper returns from that helper alone, so the macro is needed to
  // stop the test before it dereferences a page that never opened.
  ASSERT_NO_FATAL_FAILURE(openPage());
  auto& view = *page->webView();
  if (modern()) {
    auto controller = view.modernWebView()->configuration().userContentController;
    const uikit::WKUserScript expected{ZQRWebViewInterface::kUserScript,
                                       uikit::WKUserScriptInjectionTime::AtDocumentEnd, true};
    const auto& scripts = controller->userScripts();
    // Counting exact matches catches a second installation as well as a missing one. Source,
    // injection time and the final flag must all agree for a script to count.
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), expected), 1);
    auto names = controller->handlerNames();
    // Sorting makes the comparison independent of the order in which the handlers are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SNSShare", "webBroswerToApp"}));
  } else {
    EXPECT_EQ(view.nativeInterfaces().count("native"), 1u);
  }
  // Either way the page's own calls reach the actions.
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  // The two entry points answer differently. The general request replies to the callback it names,
  // here cb with 0 and the param p, while the direct SNSShare call replies to the fixed name
  // SNSShareResult with its third argument, q.
  send({{"actionType", "share"}, {"params", {{"type", "Wechat"}, {"param", "p"}}}, {"callback", "cb"}});
  run("native.SNSShare('Wechat', '{}', 'q')");
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0, "p"], ["SNSShareResult", 0, "q"]])"));
}

// Who is served: the page's document (older kind) or the message's frame
// and origin (modern kind) decide. A request that is refused opens nothing,
// shows nothing and leaves one Warning naming the host.
TEST_P(ScriptBridgeTest, ServesOnlyTheMainFrameOfHttpsPlatformPages) {
  // mainFrame matters to the modern branch, where it goes into the frame info; the older branch
  // skips rows where it is false. served is the expected verdict for both kinds.
  struct Row {
    const char* name;
    std::string url;
    bool mainFrame;
    bool served;
  };
  const std::string rest = restHost;
  // The tricky rows turn on where the authority ends. A raw backslash ends it like a slash, so a
  // web host followed by \@other.example is still the web host. Without the backslash, the text
  // before @ is user info and other.example is the host. An encoded %5C does not end the
  // authority, so it stays in the user info and the host after @ counts.
  const Row rows[] = {
      {"https web host", std::string("https://") + kWebHost + "/a", true, true},
      {"https REST host", "https://" + rest + "/a", true, true},
      {"https trusted host", std::string("https://") + kTrustedHost + "/a", true, true},
      {"https other host", "https://other.example/a", true, false},
      {"http web host", std::string("http://") + kWebHost + "/a", true, false},
      {"http trusted host", std::string("http://") + kTrustedHost + "/a", true, false},
      {"https web host again", std::string("https://") + kWebHost + "/b", true, true},
      // The host as every fetch reads it.
      {"backslash then @", std::string("https://") + kWebHost + "\\@other.example/a", true, true},
      {"other host, backslash then @", std::string("https://other.example\\@") + kWebHost + "/a", true, false},
      {"other host, backslash", std::string("https://other.example\\") + kWebHost + "/a", true, false},
      {"@", std::string("https://") + kWebHost + "@other.example/a", true, false},
      {"user info", std::string("https://u:p@") + kWebHost + "/a", true, true},
      {"encoded backslash in the user info", std::string("https://other.example%5C@") + kWebHost + "/a", true, true},
      {"percent-encoded host", "https://web%2Eplatform%2Eexample/a", true, true},
      {"encoded @ in the host", std::string("https://other.example%40") + kWebHost + "/a", true, false},
      {"sub-frame of the web host", std::string("https://") + kWebHost + "/a", false, false},
      {"sub-frame of another host", "https://other.example/a", false, false},
  };
  const json open = {{"actionType", "toBrowser"}, {"url", "https://opened.example/"}};
  // This is a reference to the application-wide list, which keeps growing across rows, so each row
  // compares sizes instead of contents.
  auto& opened = uikit::Application::shared().openedURLs();
  // The modern kind shows one platform page for the whole table. Since the shown page never
  // changes, a refusal can come only from the frame and origin sent with the message.
  if (modern()) {
    ASSERT_NO_FATAL_FAILURE(show(webPage()));
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t openedBefore = opened.size();
    const size_t warningsBefore = bridgeWarnings();
    if (modern()) {
      // The frame is built by hand, which lets a row claim any origin or a sub-frame without
      // loading that address.
      uikit::WKFrameInfo frame{row.mainFrame, uikit::WKFrameInfo::originOf(row.url)};
      driver().postMessage("webBroswerToApp", open.dump(), frame);
      pump();
    } else {
      // The older kind has no sub-frame scripts of its own to play.
      if (!row.mainFrame) continue;
      // The older kind has to load each address, because its verdict depends on the document being
      // shown.
      ASSERT_NO_FATAL_FAILURE(show(row.url));
      auto type = driver().runScript("typeof native");
      EXPECT_EQ(type.text, row.served ? "object" : "undefined") << "a page elsewhere loses the global";
      if (row.served) {
        send(open);
      } else {
        // A call that still reaches the object (a reference the page kept)
        // is checked again against the page shown.
        page->webView()->nativeInterfaces().at("native")->callFromScript("webBroswerToApp",
                                                                        json::array({open.dump()}));
        pump();
      }
    }
    // A served row adds one opened URL and no warning; a refused row adds no URL and exactly one
    // warning. Checking both deltas also catches a request that is refused with a warning but
    // still carried out.
    EXPECT_EQ(opened.size(), openedBefore + (row.served ? 1 : 0));
    EXPECT_EQ(bridgeWarnings(), warningsBefore + (row.served ? 0 : 1));
    if (!row.served) {
      const auto reports = platform::Runtime::reports();
      // Guards the back() call below, which is undefined on an empty list.
      ASSERT_FALSE(reports.empty());
      // An address nobody can read names no host.
      const auto read = platform::parseUrl(row.url);
      EXPECT_NE(reports.back().message.find(read ? read->host : "an unknown page"), std::string::npos)
          << reports.back().message;
    }
    if (modern() || row.served) {
      EXPECT_EQ(calls(), json::array()) << "no alert, no reply";
    }
  }
}

TEST_P(ScriptBridgeTest, ReplyDueAfterThePageMovedToAnotherSiteIsDropped) {
  // The login comes first because a logged-out getPayParams is answered at once with code 1014,
  // and then no backend request would be pending when the page moves.
  ASSERT_NO_FATAL_FAILURE(logInUnlocked("u7", "tk123", "0000000000000000"));
  backend().route("/api/order/getPayParams/",
                  qf::testing::Reply::json({{"result", 1}, {"code", 0}, {"data", {{"sign", "s"}}}}));
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  // Holding the backend keeps the reply outstanding, which opens the window in which the page can
  // navigate away.
  backend().hold();
  // No settling while the backend holds the request: it would wait it out.
  driver().runScript("native.webBroswerToApp(JSON.stringify({actionType: 'getPayParams', "
                     "params: {orderCode: 'OC1'}, callback: 'cb'}))",
                     modern() ? uikit::WebPageDriver::ScriptThread::Main : uikit::WebPageDriver::ScriptThread::Worker);
  advance(0.1);
  // The request must have reached the backend before the page moves; otherwise the test would
  // cover a call dropped early instead of a late reply.
  ASSERT_TRUE(qf::testing::pumpUntil([&] { return backend().requestCount() > 0; }));
  const std::string elsewhere = "https://other.example/next";
  // The script is attached to the new address before loading it, so it is in place when calls()
  // reads that page at the end.
  uikit::WebContentView::attachPageScript(elsewhere, kOracle);
  page->webView()->loadHTMLString("<html></html>", elsewhere);
  advance(0.1);
  ASSERT_EQ(page->webView()->webView()->documentURL(), elsewhere);
  // The baseline is taken after the navigation and before the release, so any script evaluated for
  // the late reply shows up as a larger count.
  const size_t evaluated = page->webView()->webView()->evaluatedScripts().size();
  backend().release();
  settle();
  advance(1);
  settle();
  // Two views of the same rule: native evaluated nothing more, and the new page recorded no call
  // to cb.
  EXPECT_EQ(page->webView()->webView()->evaluatedScripts().size(), evaluated);
  EXPECT_EQ(calls(), json::array());
}

TEST_P(ScriptBridgeTest, RequestErrorsShowAsPageAlerts) {
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  // Holds both quote kinds, a backslash, a newline, the U+2028 line separator and a closing script
  // tag. Each can break a script literal or an inline script if it is not escaped, so the alert
  // must return the text unchanged.
  const std::string awkward = "x'\"\\\n\u2028</script>";
  // Well-formed JSON nested 600 arrays deep. The expected alert shows (null), the same as for text
  // that does not parse, so depth alone makes it unreadable.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  // argument is pasted between the call's parentheses as script source, so an empty string means a
  // call with no argument at all.
  struct Row {
    const char* name;
    std::string argument;  // page script
    std::vector<std::string> alerts;
  };
  // Encodes twice: the request becomes JSON text, then that text becomes a script string literal.
  // The page therefore passes a string, which is the form the bridge accepts.
  auto text = [](const json& request) { return jsStringLiteral(request.dump()); };
  // The rows follow the order of the checks: argument type, parsing into an object, actionType,
  // then callback or params. The echoed part shows how far a request got: '[1]' parses but is not
  // an object, so it is echoed, while '{nope' does not parse and gives (null). Action names are
  // case-sensitive, as TOHOMEPAGE shows.
  const Row rows[] = {
      {"a number", "42", {"webBroswerToApp参数错误：42"}},
      {"an object", "{a: 1}", {"webBroswerToApp参数错误：{\"a\":1}"}},
      {"nothing", "", {"webBroswerToApp参数错误：(null)"}},
      {"an array text", "'[1]'", {"webBroswerToApp参数不是Dictionary：[1]"}},
      {"no JSON", "'{nope'", {"webBroswerToApp参数不是Dictionary：(null)"}},
      {"too deep", jsStringLiteral(deep), {"webBroswerToApp参数不是Dictionary：(null)"}},
      {"no actionType", text({{"params", json::object()}}), {"actionType不是合法字符串：(null)"}},
      {"empty actionType", text({{"actionType", ""}}), {"actionType不是合法字符串："}},
      {"actionType not text", text({{"actionType", 5}}), {"actionType不是合法字符串：5"}},
      {"another case", text({{"actionType", "TOHOMEPAGE"}}),
       {"webBroswerToApp无对应调用：{\"actionType\":\"TOHOMEPAGE\"}"}},
      {"callback a number", text({{"actionType", "share"}, {"params", {{"type", "Wechat"}}}, {"callback", 7}}),
       {"callback参数非法：7"}},
      {"callback empty", text({{"actionType", "getPayParams"}, {"params", {{"orderCode", "1"}}}, {"callback", ""}}),
       {"callback参数非法："}},
      {"no params", text({{"actionType", "route"}}), {"params参数不是Dictionary：(null)"}},
      {"params an array", text({{"actionType", "pay"}, {"params", {1}}, {"callback", "cb"}}),
       {"params参数不是Dictionary：[1]"}},
      {"awkward text", text({{"actionType", "route"}, {"params", {{"url", awkward}}}}),
       {"原生没有指定的跳转路径" + awkward}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    run("native.webBroswerToApp(" + row.argument + ")");
    EXPECT_EQ(alertsOf(calls()), row.alerts);
  }
  // A huge request is read whole, and its error echoes only its start.
  struct Huge {
    const char* name;
    json request;
    std::string prefix;
  } huge[] = {
      {"no such action", {{"actionType", "nothing"}, {"params", {{"pad", std::string(1 << 20, 'p')}}}},
       "webBroswerToApp无对应调用："},
      {"no such route", {{"actionType", "route"}, {"params", {{"url", std::string(1 << 20, 'u')}}}},
       "原生没有指定的跳转路径"},
      {"callback of many characters", {{"actionType", "share"}, {"params", {{"type", "Wechat"}}},
                                       {"callback", json::array({std::string(1 << 20, 'c')})}},
       "callback参数非法："},
  };
  for (const auto& h : huge) {
    SCOPED_TRACE(h.name);
    send(h.request);
    auto alerts = alertsOf(calls());
    ASSERT_EQ(alerts.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    EXPECT_EQ(alerts[0].rfind(h.prefix, 0), 0u);
    // size() counts bytes, while the limit is in characters. The bound works because the echoed
    // text is plain ASCII, one byte per character; the ellipsis takes three bytes in UTF-8, hence
    // its own size() term.
    EXPECT_LE(alerts[0].size(), h.prefix.size() + ZQRWebViewInterface::kEchoCharacters + std::string("…").size());
  }

  // toHomePage ignores its params; a share message of two parts is ignored.
  send({{"actionType", "toHomePage"}, {"params", {{"url", "minePage"}}}});
  // A total of one also shows that none of the rejected requests above switched a tab, including
  // the one that differed from toHomePage only in case.
  ASSERT_EQ(tabSwitches.size(), 1u);
  EXPECT_EQ(tabSwitches[0], json({{"selectindex", 0}, {"className", "ZQRHomePageViewController"}}));
  if (modern()) {
    // Posting straight to the handlers delivers bodies the page's native object would not build.
    // The bytes ff fe are not valid UTF-8, so the second body fails to parse. The single alert
    // belongs to it, which shows that the two-part share raised none.
    driver().postMessage("SNSShare", json::array({"Wechat", "{}"}));
    driver().postMessage("webBroswerToApp", std::string("{\"actionType\":\"\xff\xfe\"}"));
    pump();
    EXPECT_EQ(alertsOf(calls()), std::vector<std::string>{"webBroswerToApp参数不是Dictionary：(null)"});
  }
}

// Each name reaches its own action, shown by what that action does.
TEST_P(ScriptBridgeTest, DispatchesEachActionToItsHandler) {
  // Stands in for the payment service and records what arrives. It never calls the result
  // callbacks, so no reply to pay is expected in the table.
  class Payments : public BridgePayments {
   public:
    void payWithParams(const json& payParams, bool, const std::shared_ptr<uikit::ViewController>&, PayResult,
                       std::function<void()>) override {
      paid.push_back(payParams);
    }
    void payFixedTerm(const std::string& displayCode, const std::string&, const std::shared_ptr<uikit::ViewController>&,
                      PayResult) override {
      fixed.push_back(displayCode);
    }
    void setFixedTermCancel(std::function<void()>) override {}
    void resetFixedTerm() override {}
    std::vector<json> paid;
    std::vector<std::string> fixed;
  };
  auto payments = std::make_shared<Payments>();
  // Installed before the page is shown, so the requests below reach this recorder. The test keeps
  // its own shared pointer to read the records afterwards.
  setBridgePayments(payments);
  std::vector<std::string> flows;
  setBridgeCardFlows({[&] { flows.push_back("change"); }, [&] { flows.push_back("bind"); }});
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  // Copied before the table runs, so that the toAuthPage row can expect exactly one more login
  // screen.
  const size_t logins = login->presented;
  const auto& opened = uikit::Application::shared().openedURLs();
  // check receives the calls the page recorded for its own request; most rows ignore them and look
  // at native state instead.
  struct Row {
    json request;
    std::function<void(const json& calls)> check;
  };
  const json card = {{"id", 5}, {"bankName", "B"}};
  // The order matters, because flows accumulates: the first row leaves change, and the second
  // expects change followed by bind. No user is logged in, which is why getPayParams replies with
  // code 1014 and toAuthPage presents a login screen, so that row stays last. A share of the
  // unknown type Other still gets its param back.
  const Row rows[] = {
      {{{"actionType", "toChangeCard"}}, [&](const json&) { EXPECT_EQ(flows, std::vector<std::string>{"change"}); }},
      {{{"actionType", "toBindCard"}},
       [&](const json&) { EXPECT_EQ(flows, (std::vector<std::string>{"change", "bind"})); }},
      {{{"actionType", "toMyRegularView"}},
       [&](const json&) {
         EXPECT_EQ(tabSwitches.back(), json({{"selectindex", 3}, {"className", "ZQRRegularViewController"}}));
       }},
      {{{"actionType", "toHomePage"}}, [&](const json&) { EXPECT_EQ(tabSwitches.back()["selectindex"], 0); }},
      {{{"actionType", "route"}, {"params", {{"url", "finderPage"}}}},
       [&](const json&) {
         EXPECT_EQ(tabSwitches.back(), json({{"selectindex", 2}, {"className", "ZQRFinderViewController"}}));
       }},
      {{{"actionType", "toBuyPage"}},
       [&](const json&) { EXPECT_EQ(payments->fixed, std::vector<std::string>{"847127243698"}); }},
      {{{"actionType", "toBrowser"}, {"url", "tel:10086"}},
       [&](const json&) { EXPECT_EQ(opened.back(), "tel:10086"); }},
      {{{"actionType", "setNavigationBarTitle"}, {"params", {{"title", "T1"}}}},
       [&](const json&) { EXPECT_FALSE(ScreenDriver::findByText("T1").empty()) << ScreenDriver::dump(); }},
      {{{"actionType", "setNavigationBarStatus"}, {"params", {{"title", "T2"}}}},
       [&](const json&) { EXPECT_FALSE(ScreenDriver::findByText("T2").empty()) << ScreenDriver::dump(); }},
      {{{"actionType", "pay"},
        {"params", {{"payParams", {{"a", 1}}}, {"repay", 0}, {"busiType", 1}, {"selectedCard", card}}},
        {"callback", "cb"}},
       [&](const json&) { EXPECT_EQ(payments->paid, std::vector<json>{json({{"a", 1}})}); }},
      {{{"actionType", "getPayParams"}, {"params", {{"orderCode", "OC1"}}}, {"callback", "cb"}},
       [&](const json& calls) {
         EXPECT_EQ(calls, json::parse(R"([["cb", 0, {"code": 1014, "message": "长时间未登录，请重新登录"}]])"));
       }},
      {{{"actionType", "share"}, {"params", {{"type", "Other"}, {"param", 1}}}, {"callback", "cb"}},
       [&](const json& calls) { EXPECT_EQ(calls, json::parse(R"([["cb", 0, 1]])")); }},
      {{{"actionType", "shareConfig"}, {"params", {{"visible", 1}}}},
       [&](const json&) { EXPECT_FALSE(page->navigationItem().rightBarButtonItems.empty()); }},
      {{{"actionType", "toAuthPage"}, {"callback", "cb"}},
       [&](const json&) { EXPECT_EQ(login->presented, logins + 1) << "the gate asks the logged-out user to log in"; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.request.dump());
    send(row.request);
    row.check(calls());
  }
  auto& gateLogin = login->last;
  // The toAuthPage row left a login screen up. It is closed and settled before toPrevPage is sent,
  // so that request acts on the web page itself.
  if (auto screen = gateLogin.lock()) screen->close();
  settle();
  // The last one leaves the page.
  send({{"actionType", "toPrevPage"}});
  advance(1);
  const auto stack = navs[0]->viewControllers();
  // The fixture's page pointer still holds the object, so it can be searched for by identity after
  // it has left the navigation stack.
  EXPECT_EQ(std::find(stack.begin(), stack.end(), page), stack.end());
}

// Texts and values reach the page as values, whatever they hold.
TEST_P(ScriptBridgeTest, ReplyValuesArriveAsValues) {
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  // Covers each JSON kind: text with awkward characters, integer, fraction, boolean, null, array
  // and nested object. A value that was turned into text on the way, such as 42 arriving as "42",
  // would fail the comparison.
  const json values[] = {
      "x'\"\\\n\u2028\u2029</script>", 42, 1.5, true, nullptr, json::array({1, "a"}),
      json({{"k", {{"n", json::array()}}}}),
  };
  for (const auto& value : values) {
    SCOPED_TRACE(value.dump());
    send({{"actionType", "share"}, {"params", {{"type", "Wechat"}, {"param", value}}}, {"callback", "cb"}});
    EXPECT_EQ(calls(), json::array({json::array({"cb", 0, value})}));
  }
  // With no param key the callback still runs and its second argument is an explicit null, so the
  // page always receives two arguments.
  send({{"actionType", "share"}, {"params", {{"type", "Wechat"}}}, {"callback", "cb"}});
  EXPECT_EQ(calls(), json::parse(R"([["cb", 0, null]])")) << "an absent param is null";
}

TEST_P(ScriptBridgeTest, NothingRunsForAPageClosedBeforeItsReply) {
  ASSERT_NO_FATAL_FAILURE(show(webPage()));
  // This extra reference keeps the content view alive once the page is gone, so its script count
  // can still be read at the end.
  auto content = page->webView()->webView();
  // The driver is built on the retained content view, not reached through the page, which is about
  // to be released.
  uikit::WebPageDriver kept(content);
  const size_t evaluated = content->evaluatedScripts().size();
  // A reply queued, and an older kind's call still on its way.
  kept.runScript(
      "native.webBroswerToApp(JSON.stringify({actionType: 'share', params: {type: 'x'}, callback: 'cb'}))",
      modern() ? uikit::WebPageDriver::ScriptThread::Main : uikit::WebPageDriver::ScriptThread::Worker);
  // Popping removes the page from the navigation stack, and the reset drops the fixture's own
  // reference. Both must go, or the page could stay alive and the reply would still have somewhere
  // to land.
  navs[0]->pop(false);
  page.reset();
  settle();
  // Time moves on between two settles, so that delayed work gets its chance to run before the
  // count is compared.
  advance(1);
  settle();
  EXPECT_EQ(content->evaluatedScripts().size(), evaluated);
}

// Bool() supplies false and true, so every test above runs twice; the name generator labels the
// runs Legacy and Modern in the test output.
INSTANTIATE_TEST_SUITE_P(Kinds, ScriptBridgeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Modern" : "Legacy"; });

}  // namespace
}  // namespace qf::web::test
