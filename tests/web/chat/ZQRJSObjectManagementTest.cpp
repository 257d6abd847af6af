/*
 * Drives the shared chat engine against a scripted chat page on loopback servers and checks both
 * directions of its bridge. Outgoing texts go from sendMessage() through the page's encoder to
 * Chat.send; incoming ones come through "jsObject", are decoded by the page, filed in dataManager
 * and handed to the receiver in arrival order. Many cases run for both web view kinds, as the
 * bridge is installed differently in each. The engine, the settings, the user and the switches are
 * shared state, so TearDown() restores them. Work is posted to the main loop, so a case must turn
 * the loop before it looks at results.
 */
#include "web/chat/ZQRJSObjectManagement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/driver/ScreenDriver.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebPageDriver.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQRConstant.h"
#include "tests/platform/web/WebStandInFixture.h"
#include "tests/web/chat/ChatStoreConnection.h"
#include "tests/web/chat/ChatStoreLock.h"
#include "web/ScriptLiteral.h"
#include "web/chat/ZQRChatAcceptModel.h"
#include "web/chat/ZQRJSOCInteraction.h"
#include "web/chat/dataManager.h"

namespace qf::web::chat {
namespace {

using nlohmann::json;
using qf::testing::Reply;
using uikit::WebPageDriver;
using uikit::driver::ScreenDriver;
using ModelPtr = std::shared_ptr<ZQRChatAcceptModel>;

// Legacy is the view that answers isUIWebView() and gets "jsObject" as a native interface; Modern
// gets a user script and named message handlers instead.
enum class Kind { Legacy, Modern };

// The chat server's page: `Chat` and `KernelCore` record what they are
// given; the encoder wraps the text, the decoder answers from its table.
constexpr const char* kChatPageScript = R"JS(
var calls = [];
var decoded = {"c1": "hello", "obj": "{\"content\":\"inner\"}", "arr": "[1,2]", "empty": ""};
var Chat = {
  connect: function() { calls.push(["connect"]); },
  login: function(a, b, c, d, e) { calls.push(["login", a, b, c, d, e]); },
  send: function(t) { calls.push(["send", t]); },
  disconnect: function() { calls.push(["disconnect"]); }
};
var KernelCore = {
  StringEncoder: function(t) {
    calls.push(["encode", t]);
    if (window.encoderFails) throw new Error("encoder down");
    if (window.encoderCounts) return 42;
    return "E(" + t + ")";
  },
  StringDecoder: function(t) {
    calls.push(["decode", t]);
    if (t === "boom") throw new Error("decoder down");
    if (t.charAt(0) === "#") return "n" + t.substring(1);
    return decoded[t];
  }
};
)JS";

// The document itself holds no script. The recording objects come from attachPageScript() in
// SetUp(), so a reload starts them again with an empty `calls`.
constexpr const char* kPage = "<html><head><title>chat</title></head><body>chat</body></html>";

// The page script limits a view takes when made, for one case.
class ScopedScriptLimits {
 public:
  // Starts from the limits in force, so a case states only the fields it changes. It must run
  // before open(), or the view would already have taken the old limits.
  explicit ScopedScriptLimits(const std::function<void(platform::script::PageLimits&)>& change) {
    auto limits = kept_;
    change(limits);
    uikit::WebContentView::setScriptLimits(limits);
  }
  ~ScopedScriptLimits() { uikit::WebContentView::setScriptLimits(kept_); }
  ScopedScriptLimits(const ScopedScriptLimits&) = delete;
  ScopedScriptLimits& operator=(const ScopedScriptLimits&) = delete;

 private:
  // Filled before the constructor body runs, so it holds the limits as they were, and the
  // destructor can put them back even when a case leaves early through an ASSERT.
  platform::script::PageLimits kept_ = uikit::WebContentView::scriptLimits();
};

// A run ends at 100 ms, the page's runs at 300 ms per 10 s, on a clock
// that moves a millisecond at each look (`ticks`). Two endless runs spend
// the window.
struct TightLimits {
  // Must stay declared before `limits`, whose initializer copies it. The clock holds its own share
  // of the counter and so stays valid in a view that outlives this struct.
  std::shared_ptr<std::atomic<int64_t>> ticks = std::make_shared<std::atomic<int64_t>>(0);
  ScopedScriptLimits limits{[ticks = ticks](platform::script::PageLimits& tight) {
    tight.timeLimit = std::chrono::milliseconds(100);
    tight.windowBudget = std::chrono::milliseconds(300);
    tight.window = std::chrono::milliseconds(10000);
    tight.yieldSlice = std::chrono::milliseconds(50);
    // Time passes only by being looked at, so an endless script ends after about 100 looks
    // whatever the machine's speed. Adding 20000 to the counter steps past the whole window of
    // 10000 ms.
    tight.clock = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(++*ticks)); };
  }};
};

// Holds one engine, one page driver and a record of what was handed over. The usual path is open()
// or connect(), then page() or receive() to let the page speak, then calls and stored rows to see
// the outcome.
class ZQRJSObjectManagementTest : public uikit::test::WebStandInFixture {
 protected:
  void SetUp() override {
    WebStandInFixture::SetUp();
    http_ = qf::testing::LoopbackServer::http();
    // Both servers offer the same page with the same script, so a case can change the site without
    // changing the document. The plain one serves as the configured chat server.
    for (auto* server : {http_.get(), server_.get()}) {
      server->route(ZQRJSObjectManagement::kPagePath, Reply::text(kPage, "text/html"));
      uikit::WebContentView::attachPageScript(server->baseUrl() + ZQRJSObjectManagement::kPagePath, kChatPageScript);
    }
    platform::AppSettings settings = platform::AppSettings::shared();
    settings.chatBaseUrl = http_->baseUrl();
    platform::AppSettings::setShared(settings);
    // The quotes in the user's id and name are deliberate: they would break a login script that
    // pasted them in without escaping.
    auto user = std::make_shared<accountkit::RQUserModel>(
        accountkit::RQUserModel::initWithDictionary({{"uid", "u'42"}, {"mobile", "13800000000"}}));
    accountkit::RQASUserManager::defaultUserManager().saveUser(user, "token", "token");
    session::ZQRUserInfoCenter::share()->userModel->setRealUserName("O'Brien \"Li\"");
    container_ = std::make_shared<uikit::View>(uikit::Rect{0, 0, 320, 480});
    engine_ = ZQRJSObjectManagement::shareJSOCManager();
    engine_->passModel([this](const ModelPtr& model) {
      handed_.push_back(model);
      // Notes how many texts had been sent at the moment of the hand-over, which lets a case tell
      // whether a message was handled before or after a send.
      sendsAtHandOver_.push_back(count("send"));
    });
  }
  void TearDown() override {
    // The shared engine is dropped while the servers still run and before the user, the switches
    // and the settings around it are put back.
    ZQRJSObjectManagement::resetShared();
    engine_.reset();
    driver_.reset();
    session::ZQRUserInfoCenter::share()->userModel->setRealUserName(std::nullopt);
    accountkit::RQASUserManager::defaultUserManager().logout();
    shell::ZQRConstant::share()->setBool_chat_wkwebview(true);
    shell::ZQRConstant::share()->setBool_wkwebview(true);
    uikit::WKWebsiteDataStore::setAvailable(false);
    http_.reset();
    WebStandInFixture::TearDown();
  }

  // The modern kind needs the chat switch, the general switch and an available data store
  // together. Only the chat switch varies here, so it alone decides the kind.
  void switches(Kind kind) {
    shell::ZQRConstant::share()->setBool_chat_wkwebview(kind == Kind::Modern);
    shell::ZQRConstant::share()->setBool_wkwebview(true);
    uikit::WKWebsiteDataStore::setAvailable(true);
  }
  // The chat page's order: set-up, address, receiver (in SetUp), load.
  void open(Kind kind, std::optional<std::string> base = std::nullopt) {
    switches(kind);
    engine_->setupChat(container_);
    engine_->setHtmlUrl(std::move(base));
    engine_->loadURLHtml();
    ASSERT_TRUE(engine_->mWebView());
    // A set-up after closeChat() makes a new view, so the driver is made again each time. Until
    // then the old driver still reaches the closed view, which some cases use on purpose.
    driver_ = std::make_unique<WebPageDriver>(engine_->mWebView()->webView());
    ASSERT_TRUE(settled(*engine_->mWebView()->webView()));
    turns();
  }
  // Connected: the page opened the connection and a first message came.
  void connect(Kind kind) {
    open(kind);
    page("jsObject.wsOnOpen()");
    // Opening the socket only logs in; the first message is what makes isConnect() true. It also
    // sets the session to S1 and leaves one row in the store, which later row counts include,
    // while the hand-over records are cleared.
    receive(R"({"type": 2007, "content": "c1", "sessionId": "S1"})");
    ASSERT_TRUE(engine_->isConnect());
    handed_.clear();
    sendsAtHandOver_.clear();
  }
  // Advancing by 0 runs what is posted without moving the clock. Several rounds are needed because
  // a message is posted, decoded and handed over in separate turns.
  void turns(int n = 4) {
    for (int i = 0; i < n; ++i) loop().advance(0);
  }
  void page(const std::string& script) {
    auto result = driver_->runScript(script);
    EXPECT_TRUE(result.ok()) << script << ": " << result.error;
    turns();
  }
  // The text passes through a script literal, so quotes and backslashes in the JSON reach the page
  // unchanged.
  void receive(const std::string& text) { page("jsObject.onReceivedMessage(" + jsStringLiteral(text) + ")"); }
  // The list lives in the page, so it starts empty after a reload. A failed read counts as no
  // calls.
  json calls() const { return driver_->runScript("calls").value.value_or(json::array()); }
  std::vector<json> callsOf(const std::string& name) const {
    std::vector<json> out;
    for (const auto& c : calls()) {
      if (c[0] == name) out.push_back(c);
    }
    return out;
  }
  size_t count(const std::string& name) const { return driver_ ? callsOf(name).size() : 0; }
  // The model serves only to name the user whose rows are wanted. Rows come back newest first, so
  // front() is the latest one filed.
  static std::vector<ModelPtr> stored(const std::string& uid) {
    auto anchor = ZQRChatAcceptModel::make();
    anchor->uid = uid;
    return dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor);
  }

  std::unique_ptr<qf::testing::LoopbackServer> http_;
  std::shared_ptr<uikit::View> container_;
  std::shared_ptr<ZQRJSObjectManagement> engine_;
  std::unique_ptr<WebPageDriver> driver_;
  std::vector<ModelPtr> handed_;
  std::vector<size_t> sendsAtHandOver_;
};

TEST_F(ZQRJSObjectManagementTest, SetUpTakesTheKindFromTheChatSwitchAndInstallsTheBridge) {
  // Both switches must be on for the modern kind; with either one off the older kind is made.
  struct Case {
    bool chatSwitch;
    bool generalSwitch;
    bool legacy;
  };
  for (const auto& c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, true}}) {
    SCOPED_TRACE(std::to_string(c.chatSwitch) + std::to_string(c.generalSwitch));
    shell::ZQRConstant::share()->setBool_chat_wkwebview(c.chatSwitch);
    shell::ZQRConstant::share()->setBool_wkwebview(c.generalSwitch);
    uikit::WKWebsiteDataStore::setAvailable(true);
    engine_->setupChat(container_);
    auto view = engine_->mWebView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isUIWebView(), c.legacy);
    // The view sits in the container without taking any room there, as it only carries the
    // conversation.
    EXPECT_EQ(view->frame().size, (uikit::Size{0, 0}));
    EXPECT_EQ(view->superview(), container_);
    if (c.legacy) {
      EXPECT_EQ(view->nativeInterfaces().count("jsObject"), 1u);
    } else {
      const auto& controller = view->modernWebView()->configuration().userContentController;
      ASSERT_EQ(controller->userScripts().size(), 1u);
      EXPECT_EQ(controller->userScripts().front(),
                (uikit::WKUserScript{ZQRJSOCInteraction::kUserScript, uikit::WKUserScriptInjectionTime::AtDocumentEnd,
                                     true}));
      EXPECT_EQ(controller->handlerNames(),
                (std::vector<std::string>{"onReceivedMessage", "wsOnClose", "wsOnError", "wsOnOpen"}));
    }
    // A second set-up while the view exists changes nothing.
    engine_->setupChat(std::make_shared<uikit::View>());
    EXPECT_EQ(engine_->mWebView(), view);
    // Without the close the next round's set-up would find the existing view and keep its kind.
    engine_->closeChat();
    EXPECT_EQ(view->superview(), nullptr);
  }
}

TEST_F(ZQRJSObjectManagementTest, PageAddressComesFromTheGivenBaseElseTheSetting) {
  struct Case {
    const char* name;
    std::optional<std::string> given;
    std::string expected;
  };
  // A missing and an empty base both fall back to the chat address in the settings. A given base
  // is used as it stands, with its port, and the page path is added to it.
  const Case cases[] = {
      {"none", std::nullopt, http_->baseUrl()},
      {"empty", "", http_->baseUrl()},
      {"http with a port", http_->baseUrl(), http_->baseUrl()},
      {"https", server_->baseUrl(), server_->baseUrl()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(Kind::Modern, c.given);
    const auto& view = *engine_->mWebView()->webView();
    EXPECT_EQ(view.documentURL(), c.expected + ZQRJSObjectManagement::kPagePath);
    EXPECT_EQ(count("connect"), 1u);
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, LoadConnectsThenTheOpenEventLogsIn) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    open(kind);
    EXPECT_EQ(count("connect"), 1u);
    // Counts the scripts the engine ran in the view, not the page's own record, because the reload
    // wipes that record. After it the engine has connected twice, while the new document has heard
    // of one.
    const auto connects = [this] {
      const auto& scripts = engine_->mWebView()->webView()->evaluatedScripts();
      return std::count(scripts.begin(), scripts.end(), "Chat.connect()");
    };
    // A finish while the main frame still loads connects nobody; the
    // finished reload connects once.
    http_->hold();
    engine_->loadURLHtml();
    driver_->finishSubFrameLoad();
    turns();
    EXPECT_EQ(connects(), 1);
    http_->release();
    ASSERT_TRUE(settled(*engine_->mWebView()->webView()));
    turns();
    EXPECT_EQ(connects(), 2);
    EXPECT_EQ(count("connect"), 1u);

    page("jsObject.wsOnOpen()");
    ASSERT_EQ(callsOf("login").size(), 1u);
    // The arguments must arrive exactly as the user's data holds them, quotes included. The page
    // records five parameters, and one that was not given reads as null.
    EXPECT_EQ(callsOf("login").front(), (json{"login", "u'42", "O'Brien \"Li\"", "1", "10", nullptr}));
    EXPECT_FALSE(engine_->isConnect()) << "connected only from the first message";
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, SendingWhileNotConnectedOffersToReconnect) {
  open(Kind::Modern);
  // Taken before the attempt, so that the equal count afterwards proves that nothing was run in
  // the page, not even the encoder.
  const auto scripts = engine_->mWebView()->webView()->evaluatedScripts().size();
  EXPECT_EQ(engine_->sendMessage("hi"), nullptr);
  EXPECT_EQ(engine_->mWebView()->webView()->evaluatedScripts().size(), scripts);
  auto alerts = ScreenDriver::findByClassName("AlertView");
  ASSERT_EQ(alerts.size(), 1u);
  auto alert = std::dynamic_pointer_cast<uikit::AlertView>(alerts.front());
  EXPECT_EQ(alert->title, "连接超时，是否重新连接");
  EXPECT_EQ(alert->message, "");

  ASSERT_TRUE(ScreenDriver::tap("取消"));
  turns();
  // Still the first load alone: cancelling must not reload.
  EXPECT_EQ(engine_->mWebView()->webView()->loads().size(), 1u);

  EXPECT_EQ(engine_->sendMessage("hi"), nullptr);
  // Reconnecting loads the page again, so `calls` starts empty and one connect and one login are
  // the full course of a new connection.
  ASSERT_TRUE(ScreenDriver::tap("重连"));
  ASSERT_TRUE(settled(*engine_->mWebView()->webView()));
  turns();
  EXPECT_EQ(engine_->mWebView()->webView()->loads().size(), 2u);
  EXPECT_EQ(count("connect"), 1u) << "the reloaded page connects";
  page("jsObject.wsOnOpen()");
  EXPECT_EQ(callsOf("login").size(), 1u);
}

TEST_F(ZQRJSObjectManagementTest, APageThatOpensAgainAndAgainLogsInOncePerConnection) {
  // A page once looped the client through thousands of logins.
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    open(kind);
    struct Step {
      const char* name;
      std::string script;
      size_t logins;
    } steps[] = {
        {"the first opening", "jsObject.wsOnOpen()", 1},
        {"two thousand more", "for (var i = 0; i < 2000; i++) jsObject.wsOnOpen()", 1},
        {"closed and errors in between", "jsObject.wsOnClose(); jsObject.wsOnError(); jsObject.wsOnOpen()", 1},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      page(step.script);
      EXPECT_EQ(count("login"), step.logins);
    }
    // The client's next connection is answered once again.
    engine_->connectService();
    turns();
    page("for (var i = 0; i < 100; i++) jsObject.wsOnOpen()");
    EXPECT_EQ(count("login"), 2u);
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, SentTextsReachTheEncoderAndTheServerUnchanged) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    connect(kind);
    int sent = 0;
    // These texts would end or change a script literal if pasted in raw: both quotes, a backslash,
    // a line break, the U+2028 line separator and a closing script tag.
    for (const char* raw :
         {"I'm", "a\\b", "he said \"hi\"", "第一行\n第二行", "\xE2\x80\xA8", "</script>"}) {
      const std::string text = raw;
      SCOPED_TRACE(text);
      auto model = engine_->sendMessage(text);
      ASSERT_TRUE(model);
      turns();
      ++sent;
      ASSERT_FALSE(callsOf("encode").empty());
      EXPECT_EQ(callsOf("encode").back(), (json{"encode", text}));
      ASSERT_EQ(callsOf("send").size(), static_cast<size_t>(sent));
      // The page gets one JSON text for the server. Only this body carries the encoded content;
      // the model keeps the text as typed, because that is what the row shows.
      const json body = json::parse(callsOf("send").back()[1].get<std::string>());
      EXPECT_EQ(body["content"], "E(" + text + ")");
      EXPECT_EQ(body["consumerId"], "666666");
      EXPECT_EQ(body["consumerName"], "Sure");
      EXPECT_EQ(body["type"], 1005);
      EXPECT_EQ(body["sessionId"], "S1");
      EXPECT_EQ(body["clientMsgId"], *model->clientMsgId);
      EXPECT_EQ(model->content(), text);
      // Handing the text to the page does not count as sent: the state stays 0, which the row
      // shows as sending.
      EXPECT_EQ(model->sendSucessState(), 0);
      EXPECT_TRUE(std::regex_match(*model->time, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << *model->time;
    }
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, ClientMessageIdUsesTheTwelveHourClock) {
  connect(Kind::Modern);
  // 2017-03-05 14:05:09.007 on the device (UTC+8).
  loop().setWallSeconds(1488693909.007);
  auto model = engine_->sendMessage("x");
  ASSERT_TRUE(model);
  // The hour 14 becomes 02 in the id, and the last three digits are the milliseconds, 007. The
  // time shown in the row keeps the 24-hour clock.
  EXPECT_EQ(model->clientMsgId, "20170305020509007");
  EXPECT_EQ(model->time, "2017-03-05 14:05:09");
}

TEST_F(ZQRJSObjectManagementTest, FailedEncoderSendsNothingAndAResendKeepsTheIds) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    connect(kind);
    page("window.encoderFails = true");
    auto model = engine_->sendMessage("lost");
    ASSERT_TRUE(model);
    turns();
    EXPECT_EQ(count("send"), 0u);
    EXPECT_EQ(model->sendSucessState(), 2);
    EXPECT_EQ(model->content(), "lost");
    const auto id = model->clientMsgId;
    const auto time = model->time;

    // An answer that is no text is no content either.
    page("window.encoderFails = false; window.encoderCounts = true");
    auto counted = engine_->sendMessage("counted");
    ASSERT_TRUE(counted);
    turns();
    EXPECT_EQ(count("send"), 0u);
    EXPECT_EQ(counted->sendSucessState(), 2);
    page("window.encoderFails = true; window.encoderCounts = false");

    // The same failure on resend, then a resend that goes out.
    model->setSendSucessState(0);
    engine_->toResend(model);
    turns();
    EXPECT_EQ(model->sendSucessState(), 2);
    page("window.encoderFails = false");
    // This message moves the engine on to session S9. The resend must still carry S1, along with
    // the first id and time, since it is the same message as before.
    receive(R"({"type": 2007, "content": "c1", "sessionId": "S9"})");
    model->setSendSucessState(0);
    engine_->toResend(model);
    turns();
    ASSERT_EQ(callsOf("send").size(), 1u);
    const json body = json::parse(callsOf("send").back()[1].get<std::string>());
    EXPECT_EQ(body["clientMsgId"], *id);
    EXPECT_EQ(body["sessionId"], "S1") << "the first attempt's conversation";
    EXPECT_EQ(body["content"], "E(lost)");
    EXPECT_EQ(model->time, time);
    EXPECT_EQ(model->sendSucessState(), 0);
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, CloseDuringTheEncoderWaitSendsNothing) {
  connect(Kind::Modern);
  // With evaluations held, the encoder's answer waits. The two posts run in order, so the chat is
  // closed before the answer is let through.
  driver_->holdEvaluations();
  platform::RunLoop::main().post([this] { engine_->closeChat(); });
  platform::RunLoop::main().post([this] { driver_->releaseEvaluations(); });
  auto model = engine_->sendMessage("late");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->sendSucessState(), 0) << "the encoder answers later";
  turns();
  // The answer arrived for a chat that is gone, so the text is marked as failed and does not stay
  // sending for good.
  EXPECT_EQ(model->sendSucessState(), 2);
  EXPECT_EQ(count("send"), 0u);
  EXPECT_EQ(count("disconnect"), 1u);
}

TEST_F(ZQRJSObjectManagementTest, MessageArrivingDuringTheEncoderWaitIsHandledAfterIt) {
  connect(Kind::Modern);
  driver_->holdEvaluations();
  // Posted before the send, so the message lands while the encoder's answer is still held.
  platform::RunLoop::main().post([this] {
    driver_->runScript("jsObject.onReceivedMessage(" + jsStringLiteral(R"({"type": 2007, "content": "c1", "sessionId": "S1"})") + ")");
  });
  // The message reaches the engine a turn after the page posted it, and
  // asks for its decoding; both answers come with the release.
  platform::RunLoop::main().post([this] {
    platform::RunLoop::main().post([this] { platform::RunLoop::main().post([this] { driver_->releaseEvaluations(); }); });
  });
  auto model = engine_->sendMessage("mine");
  ASSERT_TRUE(model);
  EXPECT_TRUE(handed_.empty()) << "not handled inside the wait";
  turns();
  EXPECT_EQ(count("send"), 1u);
  EXPECT_EQ(model->sendSucessState(), 0);
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_.front()->content(), "hello");
  // The count at hand-over was already 1, so the user's text went out before the incoming message
  // was handled.
  EXPECT_EQ(sendsAtHandOver_.front(), 1u);
  // One row comes from connect() and one from this message; the sent text adds none here.
  EXPECT_EQ(stored("u'42").size(), 2u);
}

// Every message reaches the page and the store in the order it arrived,
// whenever the decoder answers; a prompt without content waits its turn too.
TEST_F(ZQRJSObjectManagementTest, MessagesCloseTogetherKeepTheirArrivalOrder) {
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    open(kind);
    handed_.clear();
    // One run posts all five messages with no turn between them, so they are waiting together.
    // receive() would let each finish before the next.
    driver_->runScript(R"JS(
      jsObject.onReceivedMessage('{"type": 2007, "content": "#1", "sessionId": "S1"}');
      jsObject.onReceivedMessage('{"type": 1008, "content": "#x", "sessionId": "S1"}');
      jsObject.onReceivedMessage('{"type": 20141, "agentName": "Bo", "sessionId": "S1"}');
      jsObject.onReceivedMessage('{"type": 1005, "content": "#2", "sessionId": "S1"}');
      jsObject.onReceivedMessage('{"type": 2007, "content": "#3", "sessionId": "S2"}');
    )JS");
    turns(12);
    std::vector<std::string> shown;
    for (const auto& m : handed_) shown.push_back(m->content().value_or("-"));
    // Type 1008 is not shown at all. The 20141 message has no content to decode, yet its prompt
    // must not overtake n1, whose decoding is still to come.
    EXPECT_EQ(shown, (std::vector<std::string>{"n1", "您好，客服Bo已经接受了您的请求", "n2", "n3"}));
    EXPECT_EQ(engine_->sessionId(), "S2");
    // The newest rows, read back oldest first.
    const auto rows = stored("u'42");
    ASSERT_GE(rows.size(), 3u);
    std::vector<std::string> filed;
    // Inserting at the front turns newest first into arrival order. Three rows are enough, as
    // neither the 1008 message nor the prompt is filed.
    for (size_t i = 0; i < 3; ++i) filed.insert(filed.begin(), rows[i]->content().value_or("-"));
    EXPECT_EQ(filed, (std::vector<std::string>{"n1", "n2", "n3"})) << "rows in arrival order";
    engine_->closeChat();
  }
}

// A decoding the page's window refuses ran nothing: it waits, and the
// messages after it, filed as they came, until the page may run again;
// then each is decoded once, its row takes the text, and it is handed over
// in arrival order.
TEST_F(ZQRJSObjectManagementTest, DecodingsTheWindowRefusesWaitForThePageAndKeepTheirOrder) {
  TightLimits tight;
  auto& ticks = tight.ticks;
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    open(kind);
    handed_.clear();
    // Rows of the round before stay in the store, so the checks count from here.
    const size_t before = stored("u'42").size();
    // The page spends its budget, the last run after sending five messages.
    driver_->runScript("for (;;) {}");
    driver_->runScript("for (;;) {}");
    driver_->runScript("for (var i = 0; i < 5; ++i) jsObject.onReceivedMessage("
                       "'{\"type\": 2007, \"sessionId\": \"S\", \"content\": \"#' + i + '\"}'); for (;;) {}");
    // These 3 seconds pass on the loop's clock and not on the page's, so retries get their chance
    // while the window stays shut.
    for (int i = 0; i < 30; ++i) loop().advance(0.1);
    EXPECT_TRUE(handed_.empty());
    EXPECT_EQ(engine_->receivedWaiting(), 5u);
    EXPECT_EQ(stored("u'42").size(), before + 5) << "filed while they wait";
    EXPECT_EQ(dataManager::sharedManager()->undecodedRows("u'42", 10).size(), 5u);

    *ticks += 20000;
    for (int i = 0; i < 30; ++i) loop().advance(0.1);
    std::vector<std::string> shown;
    for (const auto& m : handed_) shown.push_back(m->content().value_or("-"));
    EXPECT_EQ(shown, (std::vector<std::string>{"n0", "n1", "n2", "n3", "n4"}));
    // Five decodings for five messages: a retry that had run twice, or a refused one that had run
    // after all, would show here.
    EXPECT_EQ(count("decode"), 5u) << "a refused decoding ran nothing";
    EXPECT_EQ(stored("u'42").size(), before + 5) << "decoded in place";
    EXPECT_TRUE(dataManager::sharedManager()->undecodedRows("u'42", 10).empty());
    engine_->closeChat();
  }
}

// A burst whose commits fail keeps no row ids, which SQLite hands out
// again: the burst waits in the store, ahead of a message that comes next,
// and its decodings, held by the page's window until then, land in the
// burst's own rows, not in the newcomer's. Every message is shown, and
// every row holds its own message's text.
TEST_F(ZQRJSObjectManagementTest, ABurstWhoseCommitFailsDecodesIntoNoRowOfAnotherMessage) {
  TightLimits tight;
  ChatStoreConnection connection;
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    open(kind);
    handed_.clear();
    const size_t before = stored("u'42").size();
    ASSERT_TRUE(connection.caught());
    // From here rows cannot be committed, so the burst stays in the store's waiting list without
    // row ids.
    connection.refuseCommits(true);
    driver_->runScript("for (;;) {}");
    driver_->runScript("for (;;) {}");
    driver_->runScript("for (var i = 1; i <= 2; ++i) jsObject.onReceivedMessage("
                       "'{\"type\": 2007, \"sessionId\": \"S\", \"content\": \"#' + i + '\"}'); for (;;) {}");
    for (int i = 0; i < 30; ++i) loop().advance(0.1);
    ASSERT_EQ(engine_->receivedWaiting(), 2u) << "the window holds the decodings";
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 2u);
    // The store takes rows again; the page's window still refuses runs.
    connection.refuseCommits(false);
    // Given to the engine directly, because the page's window is spent and a script would not run.
    // The message is filed at a time when the two earlier ones are still waiting.
    engine_->onReceivedMessage(R"({"type": 2007, "sessionId": "S", "content": "#7"})");
    for (int i = 0; i < 30; ++i) loop().advance(0.1);
    EXPECT_TRUE(handed_.empty());

    *tight.ticks += 20000;
    for (int i = 0; i < 30; ++i) loop().advance(0.1);
    std::vector<std::string> shown;
    for (const auto& m : handed_) shown.push_back(m->content().value_or("-"));
    EXPECT_EQ(shown, (std::vector<std::string>{"n1", "n2", "n7"}));
    const auto rows = stored("u'42");
    EXPECT_EQ(rows.size(), before + 3);
    // Maps each row id to the text found there. Comparing by id shows that a decoding went into
    // its own row, which a comparison of the texts alone would miss.
    std::map<int64_t, std::string> byId;
    for (const auto& row : rows) byId[row->storeId.value_or(-1)] = row->content().value_or("-");
    for (const auto& m : handed_) {
      ASSERT_TRUE(m->storeId) << *m->content();
      EXPECT_EQ(byId[*m->storeId], m->content()) << "the row filed for " << *m->content();
    }
    EXPECT_TRUE(dataManager::sharedManager()->undecodedRows("u'42", 10).empty());
    engine_->closeChat();
  }
}

// Messages the store could not take before it closed (another sandbox's
// store opened) are said lost once, with their count, and stay lost: their
// decodings, answering after, file them in neither store.
TEST_F(ZQRJSObjectManagementTest, MessagesSaidLostAreNotFiledWhenTheirDecodingsAnswerLater) {
  TightLimits tight;
  open(Kind::Modern);
  handed_.clear();
  const auto home = platform::Sandbox::shared().root();
  const size_t before = stored("u'42").size();
  // The lock keeps the store from taking the messages, so they are still unfiled when the store is
  // closed.
  ChatStoreLock lock(platform::Sandbox::shared().documents() / dataManager::kFileName);
  ASSERT_TRUE(lock.holding());
  platform::Runtime::clearReports();
  driver_->runScript("for (;;) {}");
  driver_->runScript("for (;;) {}");
  driver_->runScript("for (var i = 1; i <= 3; ++i) jsObject.onReceivedMessage("
                     "'{\"type\": 2007, \"sessionId\": \"S\", \"content\": \"#' + i + '\"}'); for (;;) {}");
  for (int i = 0; i < 30; ++i) loop().advance(0.1);
  ASSERT_EQ(engine_->receivedWaiting(), 3u) << "the window holds the decodings";

  // Moving the sandbox makes dataManager open another store on its next use, in the line below.
  // Closing the first one is when the three waiting messages are given up and reported.
  platform::Sandbox::shared().setRoot(sandboxRoot() / "other");
  ASSERT_TRUE(dataManager::sharedManager()->hasStore());
  const auto lost = [] {
    size_t count = 0;
    for (const auto& report : platform::Runtime::reports())
      count += report.message.find("could not keep") != std::string::npos ? 1 : 0;
    return count;
  };
  EXPECT_EQ(lost(), 1u);
  EXPECT_TRUE(hasReport("could not keep 3 message"));
  // Released before the decodings answer, so the first store could take rows again. That the
  // messages stay out of it is then the engine's doing and not the lock's.
  lock.release();

  *tight.ticks += 20000;
  for (int i = 0; i < 30; ++i) loop().advance(0.1);
  std::vector<std::string> shown;
  for (const auto& m : handed_) shown.push_back(m->content().value_or("-"));
  EXPECT_EQ(shown, (std::vector<std::string>{"n1", "n2", "n3"})) << "still shown";
  EXPECT_TRUE(stored("u'42").empty()) << "filed in the other sandbox's store";
  platform::Sandbox::shared().setRoot(home);
  // Back in the first sandbox the count is what it was before the burst, so the late decodings did
  // not file the messages there either.
  EXPECT_EQ(stored("u'42").size(), before);
  EXPECT_EQ(lost(), 1u);
  engine_->closeChat();
}

// A page that sends more at once than the engine keeps waiting loses the
// surplus: what fits reaches the page and the store in arrival order, one
// Warning tells of the rest, and the older kind's page hears it where it
// called. The next burst is taken again.
TEST_F(ZQRJSObjectManagementTest, ABurstBeyondTheBoundKeepsItsFirstMessagesInOrderAndDropsTheRest) {
  constexpr size_t kBound = ZQRJSObjectManagement::kMaxReceived;
  constexpr size_t kBurst = kBound + 500;
  // A burst's host calls outlast the page's budget under the sanitizers,
  // and its thousand decodings the page's budget over its window on the
  // fixture's clock; the case is about order and the bound, not time.
  const ScopedScriptLimits generousLimits([](platform::script::PageLimits& generous) {
    generous.timeLimit = std::chrono::minutes(2);
    generous.windowBudget = std::chrono::hours(1);
    generous.yieldSlice = std::chrono::hours(1);
  });
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    // A receiver of its own replaces the fixture's for this case. It writes to a vector that lives
    // for one round, so the chat is closed at the end of the round, before the vector goes.
    std::vector<ModelPtr> handed;
    engine_->passModel([&handed](const ModelPtr& model) { handed.push_back(model); });
    open(kind);
    platform::Runtime::clearReports();
    auto burst = [&](size_t from) {
      // The page catches each refusal itself, so one exception does not end the burst, and the
      // script's last expression returns how many there were.
      auto result = driver_->runScript(
          "var refused = []; for (var i = " + std::to_string(from) + "; i < " + std::to_string(from + kBurst) +
          "; ++i) { try { jsObject.onReceivedMessage('{\"type\": 2007, \"sessionId\": \"S\", \"content\": \"#' + i "
          "+ '\"}'); } catch (e) { refused.push(String(e.message || e)); } } refused.length");
      EXPECT_TRUE(result.ok()) << result.error;
      // Stops as soon as the expected number has been handed over, with a ceiling of four turns
      // per message so that a stuck engine fails the case instead of hanging it. The extra turns
      // after it would reveal a surplus message.
      for (size_t turn = 0; turn < 4 * kBurst && handed.size() < kBound; ++turn) loop().advance(0);
      turns();
      return result.value.value_or(json(-1));
    };
    const json refused = burst(0);
    ASSERT_EQ(handed.size(), kBound);
    for (size_t i = 0; i < kBound; ++i) ASSERT_EQ(handed[i]->content(), "n" + std::to_string(i)) << i;
    EXPECT_EQ(count("decode"), kBound) << "nothing is decoded of what was dropped";
    size_t warnings = 0;
    for (const auto& report : platform::Runtime::reports()) {
      if (report.message.find("more messages at once") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1u);
    if (kind == Kind::Legacy) {
      EXPECT_EQ(refused, kBurst - kBound) << "the older kind's page hears each refusal";
      EXPECT_NE(driver_->runScript("refused[0]").text.find("1000 received messages waiting"), std::string::npos);
    }
    // The newest rows in the store are the last ones handed over.
    const auto rows = stored("u'42");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()->content(), "n" + std::to_string(kBound - 1));

    // Worked off, the engine takes a burst again.
    handed.clear();
    // Numbered on from the first burst, so old and new messages cannot be confused. With the bound
    // at 1000 the first burst is 0 to 1499 and this one keeps n1500 to n2499.
    burst(kBurst);
    ASSERT_EQ(handed.size(), kBound);
    EXPECT_EQ(handed.front()->content(), "n" + std::to_string(kBurst));
    EXPECT_EQ(handed.back()->content(), "n" + std::to_string(kBurst + kBound - 1));
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, ReceivedMessagesAreKeptByType) {
  struct Case {
    const char* message;
    bool handed;
    bool stored;
    bool connected;
    std::optional<std::string> sessionId;
    std::optional<std::string> content;
    bool undecoded = false;
  };
  // Decoded text that is a JSON object gives its own "content", so "obj" becomes "inner", while an
  // array stays text. A numeric session id becomes "7", a missing one clears the session, and an
  // empty decoding becomes a single space. Types 1008 and 1024 end the connection; an unknown or
  // missing type connects but is neither shown nor filed.
  const Case cases[] = {
      {R"({"type": 2007, "content": "c1", "sessionId": "S1"})", true, true, true, "S1", "hello"},
      {R"({"type": 1005, "content": "obj", "sessionId": "S1"})", true, true, true, "S1", "inner"},
      {R"({"type": 2007, "content": "arr", "sessionId": 7})", true, true, true, "7", "[1,2]"},
      {R"({"type": 20141, "content": "c1", "sessionId": "S2"})", true, true, true, "S2", "hello"},
      {R"({"type": 20141, "agentName": "Bo", "sessionId": "S2"})", true, false, true, "S2",
       "您好，客服Bo已经接受了您的请求"},
      {R"({"type": 1008, "content": "c1", "sessionId": "S3"})", false, false, false, "S3", std::nullopt},
      {R"({"type": 1024})", false, false, false, std::nullopt, std::nullopt},
      {R"({"type": 3000, "content": "c1", "sessionId": "S4"})", false, false, true, "S4", std::nullopt},
      // A decoder that throws leaves the text as it came, for later.
      {R"({"type": 2007, "content": "boom", "sessionId": "S5"})", true, true, true, "S5", "boom", true},
      {R"({"type": 2007, "content": "empty"})", true, true, true, std::nullopt, " "},
      {R"({"content": "c1", "sessionId": "S6"})", false, false, true, "S6", std::nullopt},
  };
  for (Kind kind : {Kind::Legacy, Kind::Modern}) {
    SCOPED_TRACE(kind == Kind::Legacy ? "legacy" : "modern");
    open(kind);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.message);
      handed_.clear();
      const size_t before = stored("u'42").size();
      // Set to the opposite of what is expected, so that the check below proves that the message
      // itself changed it.
      engine_->setIsConnect(!c.connected);
      receive(c.message);
      ASSERT_EQ(handed_.size(), c.handed ? 1u : 0u);
      if (c.handed) {
        EXPECT_EQ(handed_.front()->content(), c.content);
        EXPECT_EQ(handed_.front()->uid, "u'42");
        EXPECT_EQ(handed_.front()->storeId.has_value(), c.stored) << "a kept message carries its row";
        EXPECT_EQ(handed_.front()->undecoded, c.undecoded);
      }
      EXPECT_EQ(stored("u'42").size(), before + (c.stored ? 1 : 0));
      EXPECT_EQ(engine_->isConnect(), c.connected);
      EXPECT_EQ(engine_->sessionId(), c.sessionId);
      EXPECT_EQ(engine_->strsessionId(), c.sessionId);
    }
    engine_->closeChat();
  }
}

TEST_F(ZQRJSObjectManagementTest, TextsThatAreNoMessageGiveAnEmptyModel) {
  open(Kind::Modern);
  // Brackets nested thousands deep would exhaust the stack of a parser that recursed without a
  // limit, so they have to be turned down like any other text that is no message.
  auto deep = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  for (const std::string& text : {std::string("not json"), std::string("[1, 2]"), std::string("42"), deep(600),
                                 deep(10000), "{\"type\": 2007, \"content\": " + deep(30000) + "}",
                                 std::string("{\"type\": 2007, \"content\": \"\xff\"}")}) {
    // Old values are planted first: a text that cannot be read still marks the chat as connected
    // and clears both session ids.
    engine_->setSessionId("old");
    engine_->setIsConnect(false);
    engine_->onReceivedMessage(text);
    EXPECT_TRUE(engine_->isConnect());
    EXPECT_EQ(engine_->sessionId(), std::nullopt);
    EXPECT_EQ(engine_->strsessionId(), std::nullopt);
  }
  EXPECT_TRUE(handed_.empty());
  EXPECT_TRUE(stored("u'42").empty());
  EXPECT_EQ(count("decode"), 0u);
}

// A message over the size cap is not read, yet not lost unseen: a row that
// says it was too large is handed on and filed in its place, unread by the
// decoder, and the conversation stays the one it was.
TEST_F(ZQRJSObjectManagementTest, AMessageOverTheCapIsKeptAsARowThatSaysSo) {
  connect(Kind::Modern);
  const size_t decodes = count("decode");
  engine_->setIsConnect(false);
  // The content alone is 2 * 1024 * 1024 characters. It names session S2, yet S1 must stay,
  // because nothing inside an oversized message is read.
  engine_->onReceivedMessage(R"({"type": 2007, "sessionId": "S2", "content": ")" + std::string(2u << 20, 'x') +
                             "\"}");
  EXPECT_TRUE(engine_->isConnect());
  EXPECT_EQ(engine_->sessionId(), "S1");
  EXPECT_EQ(engine_->strsessionId(), "S1");
  receive(R"({"type": 2007, "content": "#7", "sessionId": "S1"})");
  ASSERT_EQ(handed_.size(), 2u);
  EXPECT_EQ(handed_[0]->content(), ZQRJSObjectManagement::kTooLargeText);
  EXPECT_FALSE(handed_[0]->undecoded);
  EXPECT_EQ(handed_[1]->content(), "n7");
  // Only the small message that follows went to the decoder.
  EXPECT_EQ(count("decode"), decodes + 1);
  const auto rows = stored("u'42");
  ASSERT_EQ(rows.size(), 3u);
  std::multiset<std::string> kept;
  for (const auto& row : rows) kept.insert(row->content().value_or("-"));
  // The "hello" row comes from connect(). A multiset is used, as this check is about which rows
  // exist and how often, not about their order.
  EXPECT_EQ(kept, (std::multiset<std::string>{"hello", ZQRJSObjectManagement::kTooLargeText, "n7"}));
  engine_->closeChat();
}

TEST_F(ZQRJSObjectManagementTest, EventsFromSubFramesOrOtherSitesChangeNothing) {
  open(Kind::Modern);
  const json message = R"({"type": 2007, "content": "c1", "sessionId": "S1"})";
  // Each frame breaks one condition only: this one has the chat site's origin but is no main
  // frame, the next is a main frame of another site. Either alone must be enough to have the event
  // ignored.
  uikit::WKFrameInfo sub{false, uikit::WKFrameInfo::originOf(http_->baseUrl())};
  uikit::WKFrameInfo other{true, uikit::WKFrameInfo::originOf("https://chat.evil.example")};
  driver_->postMessage("onReceivedMessage", message.dump(), sub);
  driver_->postMessage("onReceivedMessage", message.dump(), other);
  driver_->postMessage("wsOnOpen", json::object(), other);
  turns();
  EXPECT_TRUE(handed_.empty());
  EXPECT_FALSE(engine_->isConnect());
  EXPECT_EQ(count("login"), 0u);
  EXPECT_TRUE(hasReport("is ignored"));
  engine_->closeChat();

  // The older kind: a page of another site gets no "jsObject".
  open(Kind::Legacy);
  // The other server offers the same document, so only the site it comes from can explain the
  // missing object.
  engine_->mWebView()->loadRequest(get(ZQRJSObjectManagement::kPagePath));
  ASSERT_TRUE(settled(*engine_->mWebView()->webView()));
  turns();
  EXPECT_FALSE(driver_->runScript("jsObject.wsOnOpen()").ok());
  turns();
  EXPECT_EQ(count("login"), 0u);
}

TEST_F(ZQRJSObjectManagementTest, OnTheOlderKindOnlyAFinishedChatDocumentGetsTheObjectAndItsEventsAreItsOwn) {
  // A load that starts at the chat server's address but ends on another
  // site: that page gets no "jsObject".
  open(Kind::Legacy);
  // The chat server itself answers with a redirect to the other server, so the address asked for
  // looks right and only the finished document's address tells the truth.
  http_->route("/away", [this] {
    Reply reply = Reply::text("", "text/html", 302);
    reply.headers.emplace_back("Location", url(ZQRJSObjectManagement::kPagePath));
    return reply;
  }());
  engine_->mWebView()->loadRequest([this] {
    platform::HttpRequest request;
    request.url = http_->baseUrl() + "/away";
    return request;
  }());
  ASSERT_TRUE(settled(*engine_->mWebView()->webView()));
  turns();
  ASSERT_EQ(engine_->mWebView()->webView()->documentURL(), url(ZQRJSObjectManagement::kPagePath));
  EXPECT_EQ(driver_->runScript("typeof jsObject").value, json("undefined"));
  engine_->closeChat();

  // An event is the page's that shows when the main queue takes it: the
  // chat page's event, from its own thread, lands after another site's
  // document replaced it, and logs nobody in there.
  open(Kind::Legacy);
  // Called from a worker thread, the event is only queued for the main queue. The document is
  // replaced before turns() lets it be taken.
  ASSERT_TRUE(driver_->runScript("jsObject.wsOnOpen()", WebPageDriver::ScriptThread::Worker).ok());
  engine_->mWebView()->loadHTMLString("<html><body>other</body></html>", "https://chat.evil.example/");
  turns();
  // The engine's scripts are looked at instead of the page's record, since the page that kept the
  // record has been replaced.
  const auto& scripts = engine_->mWebView()->webView()->evaluatedScripts();
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                          [](const std::string& s) { return s.rfind("Chat.login", 0) == 0; }),
            0);
  EXPECT_TRUE(hasReport("is ignored"));
}

TEST_F(ZQRJSObjectManagementTest, CloseKeepsTheReceiverAddressAndIdsAndSilencesTheOldPage) {
  connect(Kind::Modern);
  engine_->setHtmlUrl(http_->baseUrl());
  auto view = engine_->mWebView();
  engine_->closeChat();
  // The driver still holds the closed view, so its record can be read, and further down that page
  // can go on calling the bridge.
  EXPECT_EQ(count("disconnect"), 1u);
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(engine_->mWebView(), nullptr);
  EXPECT_FALSE(engine_->isConnect());
  EXPECT_EQ(engine_->htmlUrl(), http_->baseUrl());
  EXPECT_EQ(engine_->sessionId(), "S1");
  EXPECT_EQ(engine_->strsessionId(), "S1");

  // The old page speaks on: nothing happens.
  receive(R"({"type": 2007, "content": "c1", "sessionId": "S7"})");
  page("jsObject.wsOnOpen()");
  EXPECT_TRUE(handed_.empty());
  EXPECT_EQ(engine_->sessionId(), "S1");
  EXPECT_EQ(count("login"), 1u);
  EXPECT_EQ(engine_->sendMessage("x"), nullptr);
  // The question is still offered after a close, but agreeing to it must not bring a view back:
  // only a new set-up makes one.
  ASSERT_TRUE(ScreenDriver::tap("重连"));
  EXPECT_EQ(engine_->mWebView(), nullptr);

  // The receiver stays for the next chat.
  open(Kind::Modern);
  receive(R"({"type": 2007, "content": "c1", "sessionId": "S8"})");
  EXPECT_EQ(handed_.size(), 1u);
}

TEST_F(ZQRJSObjectManagementTest, UploadedPictureIsFiled) {
  auto picture = ZQRChatAcceptModel::make();
  picture->uid = "u'42";
  picture->type = 1005;
  picture->time = "2026-01-01 07:00:00";
  // Filing writes the new row's id into the model passed in, so the caller's own object refers to
  // its row afterwards.
  engine_->insertChatAcceptModel(picture);
  EXPECT_TRUE(picture->storeId);
  EXPECT_EQ(stored("u'42").size(), 1u);
}

}  // namespace
}  // namespace qf::web::chat
