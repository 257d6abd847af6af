/*
 * Runs a web view against a local test server and checks what its delegates, script callbacks and
 * panels see, and on which turn of the run loop. A test loads a document, acts through the view or
 * through a WebPageDriver that plays the page's side, then turns the loop until idle and compares
 * the recorded strings. Results of evaluations and script messages arrive on a later turn, so many
 * tests check that nothing has come before they turn the loop. Script limits, the host executable,
 * the misuse handler and the reports are set through static calls, so their order relative to
 * making a view or loading a document matters.
 */
#include "platform/web/WKWebView.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/ClassRegistry.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/script/ScriptHostProcess.h"
#include "platform/web/URLCache.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebPageDriver.h"
#include "tests/platform/web/WebStandInFixture.h"

namespace qf::uikit {
namespace {

using nlohmann::json;
using qf::testing::Reply;

// Records navigation callbacks as short strings in call order, so that a test can compare a whole
// load with one list; script messages are kept whole.
struct ModernEvents : WKNavigationDelegate, WKScriptMessageHandler {
  WKNavigationActionPolicy decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& a) override {
    // The entry holds the address, the numeric navigation type and the target frame, for example
    // "decide:" plus the address plus " type -1 main". A navigation without a target frame, as for
    // a new window, ends in "none".
    events.push_back("decide:" + a.request.url + " type " + std::to_string(static_cast<int>(a.navigationType)) +
                     (a.targetFrame ? (a.targetFrame->mainFrame ? " main" : " sub") : " none"));
    return refuse && refuse(a) ? WKNavigationActionPolicy::Cancel : WKNavigationActionPolicy::Allow;
  }
  void didStartProvisionalNavigation(WKWebView&) override { events.push_back("start"); }
  void didFinishNavigation(WKWebView&) override { events.push_back("finish"); }
  void didFailProvisionalNavigation(WKWebView&, const platform::HttpError& e) override {
    events.push_back("fail provisional:" + std::to_string(e.code));
  }
  void didFailNavigation(WKWebView&, const platform::HttpError& e) override {
    events.push_back("fail:" + std::to_string(e.code));
  }
  void userContentControllerDidReceiveScriptMessage(WKUserContentController&, const WKScriptMessage& m) override {
    messages.push_back(m);
  }
  // Decides which navigations to cancel; while it is empty, the policy allows each of them.
  std::function<bool(const WKNavigationAction&)> refuse;
  std::vector<std::string> events;
  std::vector<WKScriptMessage> messages;
};

// Gives each test a fresh view whose navigation delegate and "native" message handler are the same
// recorder. A test that replaces web_ gets a view without either, since they are attached only in
// SetUp.
class WKWebViewTest : public test::WebStandInFixture {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    events_ = std::make_shared<ModernEvents>();
    web_ = std::make_shared<WKWebView>();
    web_->setNavigationDelegate(events_);
    web_->configuration().userContentController->addScriptMessageHandler(events_, "native");
  }
  void TearDown() override {
    // The view is released before the base fixture tears down what it set up.
    web_.reset();
    WebStandInFixture::TearDown();
  }
  // Serves the HTML at the path, loads it and waits until the view has settled. The route must
  // exist before the request goes out. A failed assertion here returns only from this helper, not
  // from the test that called it.
  void show(const std::string& path, const std::string& html) {
    server_->route(path, Reply::text(html, "text/html"));
    web_->loadRequest(get(path));
    ASSERT_TRUE(settled(*web_));
  }

  std::shared_ptr<ModernEvents> events_;
  std::shared_ptr<WKWebView> web_;
};

TEST_F(WKWebViewTest, ACompletionComesOnALaterTurnAndTeardownFailsTheHeldOnes) {
  show("/p", "<title>P</title>");
  std::vector<std::string> answers;
  auto record = [&](const std::optional<json>& result, const std::optional<platform::HttpError>& error) {
    // An error wins over a result, and neither of the two reads as "none", which is how a script
    // that yields undefined shows up. Strings keep their JSON quotes.
    answers.push_back(error ? "error " + std::to_string(error->code) : result ? result->dump() : "none");
  };
  web_->evaluateJavaScript("window.ran = 1; document.title", record);
  EXPECT_TRUE(answers.empty()) << "never inside the call";
  EXPECT_EQ(web_->runPageScript("ran").value, json(1)) << "the script itself ran at the call";
  web_->evaluateJavaScript("undefined", record);
  web_->evaluateJavaScript("throw new Error('x')", record);
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"\"P\"", "none", "error 4"}));

  auto driver = std::make_unique<WebPageDriver>(web_);
  answers.clear();
  // While evaluations are held, turning the loop delivers nothing; once released, they arrive in
  // the order of their calls. The second one gets the answer set for exactly that script text in
  // place of the page's own value.
  driver->holdEvaluations();
  web_->evaluateJavaScript("1", record);
  driver->answer("navigator.platform", json("Linux"));
  web_->evaluateJavaScript("navigator.platform", record);
  runUntilIdle();
  EXPECT_TRUE(answers.empty()) << "held";
  driver->releaseEvaluations();
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"1", "\"Linux\""}));

  answers.clear();
  // Only the evaluation made while the failure is set takes it and reports code 4. Clearing it
  // before holding lets 3 and 4 stay pending, so they end with code 3 when the view goes.
  driver->failEvaluations("played failure");
  web_->evaluateJavaScript("2", record);
  driver->failEvaluations(std::nullopt);
  driver->holdEvaluations();
  web_->evaluateJavaScript("3", record);
  web_->evaluateJavaScript("4", record);
  // The driver was given the view's shared pointer, so it goes first; resetting web_ must then be
  // enough to release the view.
  driver.reset();
  web_.reset();
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"error 4", "error 3", "error 3"}));
}

TEST_F(WKWebViewTest, AScriptPastItsBoundEndsOnlyItsPagesHostAndTheNextDocumentRunsAgain) {
  // The other page keeps the ordinary limits, whatever the machine's load.
  auto other = std::make_shared<WKWebView>();
  server_->route("/other", Reply::text("<title>Other</title>", "text/html"));
  other->loadRequest(get("/other"));
  ASSERT_TRUE(settled(*other));
  // The heaps' own deadline is off: only the client's end of a host stops
  // a script that does not stop by itself. The bound is seconds: what the
  // document sets up in its host as it loads is a request under it too.
  auto limits = WebContentView::scriptLimits();
  limits.hostClock.step = std::chrono::milliseconds(0);
  limits.timeLimit = std::chrono::milliseconds(50);
  limits.grace = std::chrono::seconds(2);
  WebContentView::setScriptLimits(limits);
  // The view is made after the limits are set, so that its host starts under them, while the other
  // view has loaded already under the ordinary ones.
  web_ = std::make_shared<WKWebView>();
  show("/p", "<title>P</title>");

  std::vector<std::string> answers;
  auto record = [&](const std::optional<json>& result, const std::optional<platform::HttpError>& error) {
    answers.push_back(error ? "error " + error->description : result ? result->dump() : "none");
  };
  // The endless loop is followed by a script for the other view and then one for the same view.
  // The last must fail because its host is gone, while the one between must still get its title.
  web_->evaluateJavaScript("for (;;) {}", record);
  other->evaluateJavaScript("document.title", record);
  web_->evaluateJavaScript("document.title", record);
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"error time limit", "\"Other\"",
                                               "error the page's script host was ended"}));

  answers.clear();
  // Nothing but a new document brings scripts back: the reload gives the page a new host, and the
  // title can be read again.
  web_->reload();
  ASSERT_TRUE(settled(*web_));
  web_->evaluateJavaScript("document.title", record);
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"\"P\""})) << "the next document has a host of its own";
}

// Documents whose hosts start from the tests' stand-in, the real one again
// after.
class StandInHosts {
 public:
  explicit StandInHosts(const std::string& part) {
    platform::script::ScriptHostProcess::useExecutable(QF_SCRIPT_HOST_STANDIN, {part});
  }
  // Goes back to the default and not to an earlier choice, so the lifetimes of two such objects
  // must not overlap.
  ~StandInHosts() { platform::script::ScriptHostProcess::useExecutable(std::nullopt); }
};

TEST_F(WKWebViewTest, ADocumentsHostAnswersWithinTheSettingsStartWaitAndItsEndingInTheLoadIsSaidOnce) {
  std::vector<std::string> answers;
  auto record = [&](const std::optional<json>& result, const std::optional<platform::HttpError>& error) {
    answers.push_back(error ? "error " + error->description : result ? result->dump() : "none");
  };
  {
    const auto kept = platform::AppSettings::shared();
    auto settings = kept;
    // This wait appears again in the expected message as 300 ms, which shows that the setting was
    // really the one applied.
    settings.scriptHostStart = std::chrono::milliseconds(300);
    platform::AppSettings::setShared(settings);
    StandInHosts silent("silent");
    web_ = std::make_shared<WKWebView>();
    show("/silent", "<title>S</title>");
    web_->evaluateJavaScript("1", record);
    runUntilIdle();
    EXPECT_EQ(answers, (std::vector<std::string>{"error the page's script host could not be started: the host did "
                                                 "not answer within 300 ms of its start"}));
    // The host below must not be judged by so short a wait on a loaded
    // machine.
    platform::AppSettings::setShared(kept);
  }
  // The document's own script, run as it loads, meets a host that answers
  // under another run's number: said once, and the later runs say nothing.
  answers.clear();
  // Clears earlier reports, such as those of the silent host above, because the warnings are
  // counted below.
  platform::Runtime::clearReports();
  StandInHosts wrong("wrong-answer");
  server_->route("/load", Reply::text("<title>L</title>", "text/html"));
  // The script is attached to the document's full address before the load starts, so it runs as
  // part of that load and is the first to meet the wrong answer.
  WebContentView::attachPageScript(server_->baseUrl() + "/load", "1");
  web_ = std::make_shared<WKWebView>();
  web_->loadRequest(get("/load"));
  ASSERT_TRUE(settled(*web_));
  runUntilIdle();
  web_->evaluateJavaScript("document.title", record);
  runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"error the page's script host was ended"}));
  std::vector<std::string> warnings;
  // The load's script and the later evaluation both met the broken host, yet only one report may
  // mention it.
  for (const auto& report : platform::Runtime::reports())
    if (report.message.find("script host") != std::string::npos) warnings.push_back(report.message);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("sent a frame that answers no request"), std::string::npos) << warnings[0];
}

TEST_F(WKWebViewTest, ASynchronousWaitTurnsTheLoopUntilItsResultAndNothingLeftIsMisuse) {
  show("/w", "<title>W</title>");
  WebPageDriver driver(web_);
  driver.holdEvaluations();
  std::optional<json> result;
  bool done = false;
  web_->evaluateJavaScript("document.title", [&](const std::optional<json>& r, const auto&) {
    result = r;
    done = true;
  });
  bool timerFired = false;
  // With evaluations held, the result can come only after this timer has fired, so the wait below
  // must run timers and not just look for the result.
  loop().postAfter(2, [&] {
    timerFired = true;
    driver.releaseEvaluations();
  });
  const double before = loop().now();
  // Stops when the result is in, or when a turn returns false because nothing is left that could
  // bring it; without the second condition a lost result would loop forever.
  while (!done && WebContentView::runMainLoopOnce()) {
  }
  EXPECT_TRUE(timerFired) << "a timer due during the wait fires inside it";
  EXPECT_EQ(result, json("W"));
  EXPECT_DOUBLE_EQ(loop().now() - before, 2.0) << "the idle turn moved the virtual clock to it";
  runUntilIdle();
  // With the loop idle there is nothing to wait for, so the turn returns false and reports one
  // misuse.
  EXPECT_FALSE(WebContentView::runMainLoopOnce());
  ASSERT_EQ(misuse_.size(), 1u);
  misuse_.clear();
}

TEST_F(WKWebViewTest, UserScriptsRunAtDocumentEndOfMainFrameDocumentsOnly) {
  auto controller = web_->configuration().userContentController;
  // Reads the title and the type of pageRan, so one message shows both that the document was
  // parsed and that the page's script had run: "boolean" if it had, "undefined" if not.
  controller->addUserScript({"window.webkit.messageHandlers.native.postMessage('end:' + document.title + ':' + "
                             "(typeof pageRan))",
                             WKUserScriptInjectionTime::AtDocumentEnd, true});
  // Added second but expected first, since the injection time decides the order and not the order
  // of adding.
  controller->addUserScript({"window.webkit.messageHandlers.native.postMessage('start')",
                             WKUserScriptInjectionTime::AtDocumentStart, true});
  WebContentView::attachPageScript(url("/a"), "var pageRan = true;");
  show("/a", "<title>A</title><script>window.webkit.messageHandlers.native.postMessage('content')</script>");
  runUntilIdle();
  ASSERT_EQ(events_->messages.size(), 2u) << "the content's own script never runs";
  EXPECT_EQ(events_->messages[0].body, json("start"));
  EXPECT_EQ(events_->messages[1].body, json("end:A:boolean")) << "after the page's script";

  WebPageDriver driver(web_);
  // The sub-frame navigation is accepted and recorded, but it starts no load of the page and runs
  // no user scripts, so the message count stays at two.
  EXPECT_TRUE(driver.navigate(url("/frame"), WebViewNavigationType::LinkClicked, WebPageDriver::TargetFrame::Sub));
  runUntilIdle();
  EXPECT_EQ(events_->messages.size(), 2u) << "a sub-frame document gets none";
  EXPECT_EQ(web_->subFrameNavigations().size(), 1u);
  EXPECT_FALSE(web_->isLoading());
}

TEST_F(WKWebViewTest, MessagesReachTheirHandlerOnALaterTurnWithEachBodyKindAndTheirFrame) {
  show("/m", "<title>M</title>");
  WebPageDriver driver(web_);
  struct Case {
    // A JavaScript expression, placed as it stands between the parentheses of postMessage; body is
    // the JSON value it must arrive as.
    const char* script;
    json body;
  } cases[] = {
      {"{a: 1, b: {c: 'd'}}", json{{"a", 1}, {"b", {{"c", "d"}}}}},
      {"[1, 'two', null]", json::array({1, "two", nullptr})},
      {"'text'", json("text")},
      {"2.5", json(2.5)},
      {"true", json(true)},
      {"null", json(nullptr)},
  };
  for (const auto& c : cases) {
    events_->messages.clear();
    auto result = driver.runScript(std::string("window.webkit.messageHandlers.native.postMessage(") + c.script + ")");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(events_->messages.empty()) << "not inside the page's call";
    runUntilIdle();
    ASSERT_EQ(events_->messages.size(), 1u) << c.script;
    EXPECT_EQ(events_->messages[0].name, "native");
    EXPECT_EQ(events_->messages[0].body, c.body) << c.script;
    EXPECT_TRUE(events_->messages[0].frameInfo.mainFrame);
    EXPECT_EQ(events_->messages[0].frameInfo.securityOrigin.protocol, "https");
    EXPECT_EQ(events_->messages[0].frameInfo.securityOrigin.host, "127.0.0.1");
    EXPECT_EQ(events_->messages[0].frameInfo.securityOrigin.port, server_->port());
  }
  events_->messages.clear();
  WKFrameInfo other;
  other.mainFrame = false;
  other.securityOrigin = {"https", "ads.example", 0};
  // Sends a message as if from a frame of another origin. The handler must see the frame passed
  // here and not the main frame of the shown document.
  driver.postMessage("native", json{{"k", 1}}, other);
  EXPECT_EQ(driver.runScript("typeof window.webkit.messageHandlers.other").text, "undefined")
      << "only registered names";
  runUntilIdle();
  // The typeof script above sends nothing, so the only message is the one posted for the other
  // frame.
  ASSERT_EQ(events_->messages.size(), 1u);
  EXPECT_FALSE(events_->messages[0].frameInfo.mainFrame);
  EXPECT_EQ(events_->messages[0].frameInfo.securityOrigin.host, "ads.example");

  // A message whose view is gone by its turn goes nowhere.
  events_->messages.clear();
  // The message is queued by this call, but the view is gone before the loop turns, so its
  // delivery must notice that and drop it.
  driver.runScript("window.webkit.messageHandlers.native.postMessage(1)");
  // Replaces the driver with one that has no view, so that it cannot keep the old view alive past
  // the reset.
  driver = WebPageDriver(nullptr);
  web_.reset();
  runUntilIdle();
  EXPECT_TRUE(events_->messages.empty());
}

// Records each panel and treats its completion according to mode: "answer" calls it once, "twice"
// calls it two times, and "later" keeps a copy for the test to call. A mode that matches no
// branch, such as "drop", lets the completion go without a call.
struct Panels : WKUIDelegate {
  void runJavaScriptAlertPanel(WKWebView&, const std::string& m, const WKFrameInfo&, std::function<void()> done) override {
    seen.push_back("alert:" + m);
    if (mode == "answer") done();
    if (mode == "twice") done(), done();
    if (mode == "later") alertLater = done;
  }
  void runJavaScriptConfirmPanel(WKWebView&, const std::string& m, const WKFrameInfo&,
                                 std::function<void(bool)> done) override {
    seen.push_back("confirm:" + m);
    if (mode == "answer") done(true);
    if (mode == "twice") done(true), done(false);
    if (mode == "later") confirmLater = done;
  }
  // Has no "later" branch, so in that mode a prompt's completion is dropped as in "drop"; the
  // tests with waiting panels use only alerts and confirms.
  void runJavaScriptTextInputPanel(WKWebView&, const std::string& m, const std::string& d, const WKFrameInfo&,
                                   std::function<void(std::optional<std::string>)> done) override {
    seen.push_back("prompt:" + m + "/" + d);
    if (mode == "answer") done("typed");
    if (mode == "twice") done("a"), done("b");
  }
  std::string mode = "answer";
  std::vector<std::string> seen;
  std::function<void()> alertLater;
  std::function<void(bool)> confirmLater;
};

TEST_F(WKWebViewTest, PanelsReachTheUIDelegateWhoseCompletionsMustBeCalledExactlyOnce) {
  show("/panels", "<title>P</title>");
  WebPageDriver driver(web_);
  // An alert returns undefined, which becomes null inside a JSON array, so the first element is
  // null in all the runs of this test.
  EXPECT_EQ(driver.runScript("[alert('a'), confirm('c'), prompt('p', 'd')]").value,
            json::array({nullptr, false, nullptr}))
      << "no UI delegate: an alert completes at once, a confirm answers NO, a prompt none";

  auto panels = std::make_shared<Panels>();
  web_->setUIDelegate(panels);
  EXPECT_EQ(driver.runScript("[alert('a'), confirm('c'), prompt('p', 'd')]").value,
            json::array({nullptr, true, "typed"}));
  EXPECT_EQ(panels->seen, (std::vector<std::string>{"alert:a", "confirm:c", "prompt:p/d"}));
  EXPECT_TRUE(misuse_.empty());

  panels->mode = "twice";
  EXPECT_EQ(driver.runScript("[alert('a'), confirm('b'), prompt('c')]").value, json::array({nullptr, true, "a"}))
      << "the first answer counts";
  // One misuse for each of the three panels' second calls. The page has already taken the first
  // answers, true and "a", and the second ones, false and "b", change nothing.
  EXPECT_EQ(misuse_.size(), 3u);
  misuse_.clear();
  panels->mode = "drop";
  EXPECT_EQ(driver.runScript("[alert('a'), confirm('b'), prompt('c')]").value, json::array({nullptr, false, nullptr}))
      << "a panel whose answer was dropped reads as dismissed";
  ASSERT_EQ(misuse_.size(), 3u);
  EXPECT_NE(misuse_[0].find("alert panel was never answered"), std::string::npos) << misuse_[0];
  misuse_.clear();
}

TEST_F(WKWebViewTest, WithoutAMisuseHandlerMisuseIsOneWarningAndTheClientGoesOn) {
  show("/misuse", "<title>M</title>");
  WebPageDriver driver(web_);
  auto panels = std::make_shared<Panels>();
  panels->mode = "drop";
  web_->setUIDelegate(panels);
  // Without a handler, misuse goes to the runtime's reports, which are cleared next so that only
  // the warnings of this test are counted.
  WebContentView::setMisuseHandler(nullptr);
  platform::Runtime::clearReports();
  EXPECT_EQ(driver.runScript("confirm('c')").value, json(false)) << "dropped: dismissed";
  runUntilIdle();
  EXPECT_FALSE(WebContentView::runMainLoopOnce()) << "a wait nothing can end gives up";
  std::vector<std::string> warnings;
  for (const auto& report : platform::Runtime::reports())
    if (report.severity == platform::Runtime::Severity::Warning) warnings.push_back(report.message);
  // One warning is for the dropped confirm and one for the wait with nothing to wait for, in that
  // order.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("confirm panel was never answered"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("synchronous wait"), std::string::npos) << warnings[1];
  // The handler is set through a static call and so outlives this view; it is put back to collect
  // into misuse_ again.
  WebContentView::setMisuseHandler([this](const std::string& message) { misuse_.push_back(message); });
}

TEST_F(WKWebViewTest, APanelAnsweredLaterReachesThePageWhoseNextScriptsWaitForIt) {
  show("/later", "<title>L</title>");
  WebPageDriver driver(web_);
  auto panels = std::make_shared<Panels>();
  panels->mode = "later";
  web_->setUIDelegate(panels);

  // The script stops inside its first push, at the confirm, so the call returns kWaiting and not
  // 7. After the answer it goes on to the alert and stops a second time.
  auto first = driver.runScript("var got = []; got.push(confirm('sure?')); alert('x'); got.push('after alert'); 7");
  EXPECT_EQ(first.status, platform::script::PageRunStatus::kWaiting);
  EXPECT_TRUE(web_->waitingForPanel());
  EXPECT_EQ(driver.runScript("got.push('queued')").status, platform::script::PageRunStatus::kWaiting)
      << "the page's next script waits behind the panel";
  std::vector<std::string> evaluations;
  // Asks for the length behind both the paused script and the queued one. By then got holds true,
  // "after alert" and "queued", hence the 3; an evaluation that jumped the queue would give less.
  web_->evaluateJavaScript("got.length", [&](const std::optional<json>& r, const std::optional<platform::HttpError>&) {
    evaluations.push_back(r ? r->dump() : "none");
  });
  runUntilIdle();
  EXPECT_TRUE(evaluations.empty());
  ASSERT_TRUE(panels->confirmLater);

  panels->confirmLater(true);
  // Had the page gone on inside the answer's call, the script would already have reached its alert
  // and alertLater would be set here.
  EXPECT_FALSE(panels->alertLater) << "the page goes on on a later turn, not inside the answer's call";
  runUntilIdle();
  ASSERT_TRUE(panels->alertLater) << "the script went on to its alert, and waits again";
  EXPECT_TRUE(evaluations.empty());
  panels->alertLater();
  runUntilIdle();
  EXPECT_FALSE(web_->waitingForPanel());
  EXPECT_EQ(evaluations, std::vector<std::string>{"3"}) << "the evaluation ran after the queued page script";
  EXPECT_EQ(driver.runScript("got").value, json::array({true, "after alert", "queued"}));
  EXPECT_TRUE(misuse_.empty());
}

// A caller learns how each of its scripts ended, once: at the call when it
// ends there, and when it ran to its end for one that waited on a panel or
// behind another's.
TEST_F(WKWebViewTest, AScriptThatEndsLaterGivesItsResultOnceItEnded) {
  show("/ends", "<title>E</title>");
  auto panels = std::make_shared<Panels>();
  panels->mode = "later";
  web_->setUIDelegate(panels);
  std::vector<std::string> ended;
  // Builds a callback that logs the given name with the status its script ended in, so the order
  // of endings can be compared as well as the statuses.
  const auto record = [&ended](const char* name) {
    return [&ended, name](const platform::script::PageRunResult& r) {
      ended.push_back(std::string(name) + " " + platform::script::pageRunStatusName(r.status));
    };
  };
  // A script that ends during the call runs its callback before the call returns, so the entry is
  // there without turning the loop.
  EXPECT_EQ(web_->runPageScript("1 +", record("at once")).status, platform::script::PageRunStatus::kSyntaxError);
  EXPECT_EQ(ended, std::vector<std::string>{"at once syntax error"});
  ended.clear();
  // The exception comes only after the alert is answered, so for now the status is waiting, and
  // its callback must stay silent until then.
  EXPECT_EQ(web_->runPageScript("alert('x'); null.x", record("own panel")).status,
            platform::script::PageRunStatus::kWaiting);
  // Even a script that cannot be parsed waits its turn behind the panel; its syntax error is
  // reported only when the queue reaches it.
  EXPECT_EQ(web_->runPageScript("1 +", record("behind")).status, platform::script::PageRunStatus::kWaiting);
  EXPECT_EQ(web_->runPageScript("2", record("fine")).status, platform::script::PageRunStatus::kWaiting);
  runUntilIdle();
  EXPECT_TRUE(ended.empty());
  ASSERT_TRUE(panels->alertLater);
  panels->alertLater();
  runUntilIdle();
  EXPECT_EQ(ended, (std::vector<std::string>{"own panel exception", "behind syntax error", "fine ok"}));
  EXPECT_TRUE(misuse_.empty());
}

TEST_F(WKWebViewTest, APanelLeftWaitingReadsAsDismissedWhenItsDocumentOrViewGoes) {
  auto panels = std::make_shared<Panels>();
  panels->mode = "later";
  std::vector<std::string> answers;
  auto record = [&](const std::optional<json>& r, const std::optional<platform::HttpError>& e) {
    answers.push_back(e ? "error " + std::to_string(e->code) : r ? r->dump() : "none");
  };
  struct Case {
    // The two endings differ. When another document shows, the confirm reads as false, so its
    // script still finishes with "no", while the queued script fails with an exception error. When
    // the view is released, both fail as invalidated.
    const char* name;
    std::function<void()> end;
    std::vector<std::string> answers;
  } cases[] = {
      {"another document shows", [&] { web_->loadHTMLString("<title>Next</title>", ""); },
       {"\"no\"", "error " + std::to_string(kWKErrorJavaScriptExceptionOccurred)}},
      {"the view is released", [&] { web_.reset(); },
       {"error " + std::to_string(kWKErrorWebViewInvalidated), "error " + std::to_string(kWKErrorWebViewInvalidated)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round needs a view of its own, as the second case releases it. The cases' functions use
    // the fixture's web_, so they act on the view made here.
    web_ = std::make_shared<WKWebView>();
    web_->setUIDelegate(panels);
    show("/gone", "<title>G</title>");
    answers.clear();
    // Cleared so that the assertion below can be met only by this round's panel and not by the
    // completion kept from the round before.
    panels->confirmLater = nullptr;
    web_->evaluateJavaScript("confirm('stay?') ? 'yes' : 'no'", record);
    web_->evaluateJavaScript("'queued'", record);
    runUntilIdle();
    ASSERT_TRUE(panels->confirmLater);
    c.end();
    runUntilIdle();
    EXPECT_EQ(answers, c.answers);
    // The kept completion outlives its page. Calling it now must add no third answer, and must not
    // count as misuse either.
    panels->confirmLater(true);
    runUntilIdle();
    EXPECT_EQ(answers.size(), 2u) << "a late answer to a page that went away reaches nothing";
    EXPECT_TRUE(misuse_.empty()) << misuse_.front();
  }
}

// The app ends without releasing its views; a page's run that waits for an
// alert holds the alert's text in the frames of its own stack. In the
// sanitizer build the leak checker runs at exit and fails the exit status on
// any report.
TEST_F(WKWebViewTest, AProcessThatQuitsWhileAnAlertWaitsReportsNoLeak) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit does not destroy the locals of this block, so the page's run is still suspended when
  // the process ends. Code 0 also requires that the alert is really waiting; any other state exits
  // with 3 and fails the test.
  EXPECT_EXIT(
      {
        auto panels = std::make_shared<Panels>();
        panels->mode = "later";
        web_->setUIDelegate(panels);
        show("/quit", "<title>Q</title>");
        web_->evaluateJavaScript("alert('waiting for a person: ' + 'x'.repeat(200))",
                                 [](const std::optional<json>&, const std::optional<platform::HttpError>&) {});
        runUntilIdle();
        server_.reset();
        std::exit(panels->alertLater && web_->waitingForPanel() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WKWebViewTest, FileLoadsWithReadAccessAreACapability) {
  auto dir = sandboxRoot() / "pages";
  std::filesystem::create_directories(dir);
  {
    // The unnamed streams are destroyed at the end of their statements, which writes and closes
    // both files before anything loads them.
    std::ofstream(dir / "a b.html") << "<title>File</title>";
    std::ofstream(sandboxRoot() / "secret.html") << "<title>Secret</title>";
  }
  const std::string file = "file://" + (dir / "a%20b.html").string();
  // Pairs that must all be accepted: access to just the file, to its directory with a final slash,
  // and to the directory without one. The last pair also has a plain space in the file's address,
  // where the others have %20.
  struct Access {
    std::string file;
    std::string readAccess;
  } granted[] = {
      {file, file},
      {file, "file://" + dir.string() + "/"},
      {"file://" + (dir / "a b.html").string(), "file://" + dir.string()},
  };
  for (const auto& g : granted) {
    // Puts another title in place first, so that "File" cannot be left over from the round before.
    web_->loadHTMLString("<title>Before</title>", "");
    runUntilIdle();
    web_->loadFileURL(g.file, g.readAccess);
    ASSERT_TRUE(settled(*web_));
    EXPECT_EQ(web_->runPageScript("document.title").value, json("File")) << g.file << " with " << g.readAccess;
  }

  events_->events.clear();
  // The file lies one level above the directory that read access is given to. The load must fail
  // before it replaces the document, so the title stays "File".
  web_->loadFileURL("file://" + (sandboxRoot() / "secret.html").string(), "file://" + dir.string());
  ASSERT_TRUE(settled(*web_));
  ASSERT_FALSE(events_->events.empty());
  EXPECT_EQ(events_->events.back(), "fail provisional:" + std::to_string(kWebErrorNoPermissionsToReadFile));
  EXPECT_EQ(web_->runPageScript("document.title").value, json("File")) << "the shown document stays";

  WKWebView::setFileReadAccessSupported(false);
  web_->loadFileURL(file, file);
  ASSERT_EQ(misuse_.size(), 1u) << "an older system has no such call";
  misuse_.clear();
  web_->loadRequest([&] {
    platform::HttpRequest r;
    r.url = "file://" + (dir / "a%20b.html").string();
    return r;
  }());
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(web_->URL(), "file://" + (dir / "a%20b.html").string()) << "a plain file request still loads";
  // The last navigation event before this was the failure above, so "finish" shows that the plain
  // request really loaded, even though the title would be the same.
  EXPECT_EQ(events_->events.back(), "finish");
}

TEST_F(WKWebViewTest, TheDataStoreIsACapabilityAndRemovesTheJarOnALaterTurn) {
  // Availability is visible through the class registry, where code can look the class up by name
  // before using it.
  WKWebsiteDataStore::setAvailable(false);
  EXPECT_FALSE(platform::ClassRegistry::shared().isRegistered("WKWebsiteDataStore"));
  WKWebsiteDataStore::setAvailable(true);
  EXPECT_TRUE(platform::ClassRegistry::shared().isRegistered("WKWebsiteDataStore"));
  EXPECT_TRUE(WKWebsiteDataStore::isAvailable());

  platform::CookieJar::shared()->setCookieFromHeader(url("/"), "a=1; Path=/");
  bool done = false;
  // The 0 is the start of the period to clear, in seconds since the epoch, so the cookie set just
  // now falls within it. Both the removal and the completion wait for a later turn.
  WKWebsiteDataStore::defaultDataStore()->removeDataOfTypes(WKWebsiteDataStore::allWebsiteDataTypes(), 0,
                                                            [&] { done = true; });
  EXPECT_FALSE(done);
  EXPECT_EQ(platform::CookieJar::shared()->allCookies().size(), 1u) << "not yet";
  runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_TRUE(platform::CookieJar::shared()->allCookies().empty());
  EXPECT_EQ(WKWebsiteDataStore::defaultDataStore()->removals().back().modifiedSinceEpochSeconds, 0);
  WKWebsiteDataStore::setAvailable(false);
  EXPECT_FALSE(WKWebsiteDataStore::isAvailable());

  // The cache is shared by the whole process and may have been cleared before, so the count is
  // compared with its earlier value and not with 1.
  const size_t before = URLCache::shared().removeAllCount();
  URLCache::shared().removeAllCachedResponses();
  EXPECT_EQ(URLCache::shared().removeAllCount(), before + 1);
}

TEST_F(WKWebViewTest, NavigationsAskThePolicyWithTheirTargetFrameAndWindowsAskTheUIDelegate) {
  show("/start", "<title>S</title>");
  struct Windows : WKUIDelegate {
    std::shared_ptr<WKWebView> createWebView(WKWebView&, const WKWebViewConfiguration&,
                                             const WKNavigationAction& a) override {
      // Recording the address and then returning no view refuses the window, which lets the test
      // check the question without a second page.
      asked.push_back(a.request.url + (a.targetFrame ? " target" : " no target"));
      return nullptr;
    }
    std::vector<std::string> asked;
  };
  auto windows = std::make_shared<Windows>();
  web_->setUIDelegate(windows);
  WebPageDriver driver(web_);
  events_->events.clear();
  // A link without a target frame asks the navigation policy first and the UI delegate second.
  // openWindow goes straight to the UI delegate, which is why only /blank shows up among the
  // policy events.
  EXPECT_TRUE(driver.navigate(url("/blank"), WebViewNavigationType::LinkClicked, WebPageDriver::TargetFrame::None));
  EXPECT_EQ(driver.openWindow(url("/popup")), nullptr);
  EXPECT_EQ(events_->events, (std::vector<std::string>{"decide:" + url("/blank") + " type 0 none"}));
  EXPECT_EQ(windows->asked, (std::vector<std::string>{url("/blank") + " no target", url("/popup") + " no target"}));
  EXPECT_FALSE(web_->isLoading()) << "the page itself loads nothing for a new window";

  events_->events.clear();
  server_->route("/next", Reply::text("<title>N</title>", "text/html"));
  // An ordinary navigation targets the main frame and has type -1, where the link above had type
  // 0; once allowed, it loads through to the finish.
  EXPECT_TRUE(driver.navigate(url("/next"), WebViewNavigationType::Other));
  ASSERT_TRUE(settled(*web_));
  EXPECT_EQ(events_->events, (std::vector<std::string>{"decide:" + url("/next") + " type -1 main", "start", "finish"}));
  events_->refuse = [](const WKNavigationAction&) { return true; };
  // The policy cancels it, so navigate returns false and no load begins.
  EXPECT_FALSE(driver.navigate(url("/refused")));
  EXPECT_FALSE(web_->isLoading());

  // Both failure kinds: before a document and after it.
  events_->refuse = nullptr;
  events_->events.clear();
  // With false as the last argument the failure arrives through didFailNavigation, so the entry
  // reads "fail:" and not "fail provisional:".
  driver.failLoad({platform::kHttpErrorDomain, -1009, "offline"}, false);
  EXPECT_EQ(events_->events, (std::vector<std::string>{"fail:-1009"}));
}

}  // namespace
}  // namespace qf::uikit
