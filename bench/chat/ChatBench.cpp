// A burst of received messages on the chat page, end to end: the chat
// server's page (the web stand-in, loaded from a loopback server) hands the
// messages to the engine in chunks as large as the engine keeps waiting;
// each is decoded by the page's script, filed in the chat store and shown
// as a row of the page's table. A pass ends when the last row is in the
// table. The pass stops with an error when a row is missing or out of order.
// The page's limits are generous there: neither the per-run limit nor the
// window is what the plain burst shows, and a slow machine must not stop it.
// The slow cases' decoder spins on every message, to the page's per-run
// limit or for 0.9 s, under it: the page's script budget over its window
// ends what the burst holds of the client, on real time although the loop
// here turns on its virtual clock, as under `qorfinity run --script`; the
// decodings it ran show as rows, the rest wait for the page to run again,
// filed undecoded as they came, none lost. Their window counts only the
// time the loop turns for the client: the runs by which this program plays
// the chat server (opening the page, sending the burst) cost it nothing, so
// the budget is the decoder's whatever the machine's speed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "bench/BenchMain.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/RuleContext.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Window.h"
#include "platform/web/WKWebsiteDataStore.h"
#include "platform/web/WebContentView.h"
#include "platform/web/WebPageDriver.h"
#include "shell/pages/ZQRNav.h"
#include "shell/services/ZQRConstant.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/runtime/ScopedRuntime.h"
#include "web/chat/ZQRChatConsultingVC.h"
#include "web/chat/ZQRJSObjectManagement.h"
#include "web/chat/dataManager.h"

namespace {

using qf::web::chat::ZQRChatConsultingVC;
using qf::web::chat::ZQRJSObjectManagement;

constexpr const char* kChatPageScript = R"JS(
var Chat = {
  connect: function() {},
  login: function() {},
  send: function() {},
  disconnect: function() {}
};
var KernelCore = {
  StringEncoder: function(t) { return "E(" + t + ")"; },
  StringDecoder: function(t) { return "n" + t; }
};
function burst(session, from, count) {
  for (var i = from; i < from + count; ++i)
    jsObject.onReceivedMessage('{"type": 2007, "sessionId": "' + session + '", "content": "' + i +
                               '", "time": "2026-01-01 08:00:00"}');
}
)JS";

struct World {
  qf::testing::ScopedRuntime runtime;
  std::unique_ptr<qf::testing::LoopbackServer> http = qf::testing::LoopbackServer::http();
  std::shared_ptr<qf::uikit::ViewController> root = std::make_shared<qf::uikit::ViewController>();
  std::shared_ptr<qf::shell::ZQRNav> nav = std::make_shared<qf::shell::ZQRNav>(root);
  std::shared_ptr<qf::uikit::Window> window = std::make_shared<qf::uikit::Window>();

  World() {
    http->route(ZQRJSObjectManagement::kPagePath, qf::testing::Reply::text("<html><body>chat</body></html>", "text/html"));
    qf::uikit::WebContentView::attachPageScript(http->baseUrl() + ZQRJSObjectManagement::kPagePath, kChatPageScript);
    qf::shell::ZQRConstant::share()->setBool_chat_wkwebview(true);
    qf::uikit::WKWebsiteDataStore::setAvailable(true);
    auto user = std::make_shared<qf::accountkit::RQUserModel>(
        qf::accountkit::RQUserModel::initWithDictionary({{"uid", "u42"}, {"mobile", "13800000000"}}));
    qf::accountkit::RQASUserManager::defaultUserManager().saveUser(user, "token", "token");
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  ~World() {
    ZQRJSObjectManagement::resetShared();
    qf::accountkit::RQASUserManager::defaultUserManager().logout();
    qf::uikit::WKWebsiteDataStore::setAvailable(false);
    qf::uikit::WebContentView::clearPageScripts();
    qf::uikit::WebContentView::setScriptLimits({});
    window.reset();
    nav.reset();
    root.reset();
  }
};

World* world = nullptr;

// Sets the page limits a case runs under, and puts back the earlier ones
// when the case ends.
class ScopedScriptLimits {
 public:
  explicit ScopedScriptLimits(qf::platform::script::PageLimits limits)
      : earlier_(qf::uikit::WebContentView::scriptLimits()) {
    qf::uikit::WebContentView::setScriptLimits(std::move(limits));
  }
  ~ScopedScriptLimits() { qf::uikit::WebContentView::setScriptLimits(earlier_); }
  ScopedScriptLimits(const ScopedScriptLimits&) = delete;
  ScopedScriptLimits& operator=(const ScopedScriptLimits&) = delete;

 private:
  qf::platform::script::PageLimits earlier_;
};

// A bound a case does not show decides nothing: no pass takes an hour, nor
// one run of the page a minute, nor a script host a minute to start.
qf::platform::script::PageLimits generousLimits() {
  qf::platform::script::PageLimits limits;
  limits.timeLimit = std::chrono::minutes(1);
  limits.windowBudget = std::chrono::hours(1);
  limits.window = std::chrono::hours(1);
  limits.startWait = std::chrono::minutes(1);
  return limits;
}

// Real time that runs only while the loop turns for the client, on any
// thread that asks.
class ClientTime {
 public:
  std::chrono::steady_clock::time_point now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto counted = counted_;
    if (running_) counted += std::chrono::steady_clock::now() - since_;
    return std::chrono::steady_clock::time_point{} + counted;
  }
  void run(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on == running_) return;
    const auto at = std::chrono::steady_clock::now();
    if (running_) {
      counted_ += at - since_;
    } else {
      since_ = at;
    }
    running_ = on;
  }

 private:
  mutable std::mutex mutex_;
  bool running_ = false;
  std::chrono::steady_clock::time_point since_;
  std::chrono::steady_clock::duration counted_{};
};

ClientTime clientTime;

// The slow cases' limits: the page's own per-run limit and window, the
// window on the client's time. The client ends a host only past a minute
// beyond the run's limit, and waits as long for its start: the host's own
// deadline ends each decoding, and neither backstop is what they show.
qf::platform::script::PageLimits windowLimits() {
  qf::platform::script::PageLimits limits;
  limits.clock = [] { return clientTime.now(); };
  limits.grace = std::chrono::minutes(1);
  limits.startWait = std::chrono::minutes(1);
  return limits;
}

// Turns the main loop until `done` holds; false when it stopped moving first.
bool turnUntil(const std::function<bool()>& done) {
  for (int idle = 0; !done();) {
    if (qf::platform::RunLoop::main().pendingCount() == 0) {
      if (++idle > 3) return false;
      qf::testing::pumpUntil([] { return qf::platform::RunLoop::main().pendingCount() > 0; }, 2);
    } else {
      idle = 0;
    }
    // A page whose runs took their slice goes on from a timer a little later.
    world->runtime.loop().advance(0.01);
  }
  return true;
}

// turnUntil, then what its last turn left ready, the client's time running
// meanwhile; `spent` gets that time.
bool turnForClient(const std::function<bool()>& done, std::chrono::steady_clock::duration& spent) {
  const auto start = clientTime.now();
  clientTime.run(true);
  const bool held = turnUntil(done);
  world->runtime.runUntilIdle();
  clientTime.run(false);
  spent = clientTime.now() - start;
  return held;
}

// Pushes the chat page and waits for its hidden page to load and for what
// the chat decodes again as it opens (rows an earlier pass left undecoded),
// so that none of it falls into the pass; null when it did not.
std::shared_ptr<qf::uikit::WebContentView> openChat(const std::shared_ptr<ZQRChatConsultingVC>& page) {
  page->setBaseUrl(world->http->baseUrl());
  world->nav->push(page, false);
  world->runtime.loop().advance(0);
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  auto view = engine->mWebView() ? engine->mWebView()->webView() : nullptr;
  if (!view || !qf::testing::pumpUntil([&] { return !view->isLoading(); })) return nullptr;
  if (!turnUntil([&] { return engine->receivedWaiting() == 0; })) return nullptr;
  return view;
}

void closeChat(std::shared_ptr<ZQRChatConsultingVC>& page) {
  world->nav->popToRoot(false);
  page.reset();
  world->runtime.loop().advance(0);
}

// Messages `from` to `from + count` of `session` sent by the page,
// `perRun` to a run of its script. The runs follow one another before the
// loop turns, so nothing sent is handled in between. Empty when every run
// ended well, else the failed run's error.
std::string sendBurst(qf::uikit::WebPageDriver& driver, const std::string& session, int from, int count,
                      int perRun) {
  for (int sent = 0; sent < count; sent += perRun) {
    auto run = driver.runScript("burst('" + session + "'," + std::to_string(from + sent) + "," +
                                std::to_string(std::min(perRun, count - sent)) + ")");
    if (!run.ok()) return "the page's run sending message " + std::to_string(from + sent) + " failed: " + run.error;
  }
  return {};
}

// Ends a pass: the chat closes, whatever went wrong, so that the next case
// opens a chat of its own; the benchmark then stops with `error` when there
// is one. False when it stopped.
bool endPass(benchmark::State& state, std::shared_ptr<ZQRChatConsultingVC>& page, const std::string& error) {
  closeChat(page);
  if (error.empty()) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// A hundred messages to a sending run: under the generous per-run limit a
// run may take as long as a slow machine needs.
constexpr int kBurstPerRun = 100;

// `messages` received in chunks of the engine's bound, each chunk sent
// before the loop turns.
void BM_ChatBurst(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  const int chunk = static_cast<int>(ZQRJSObjectManagement::kMaxReceived);
  const ScopedScriptLimits limits(generousLimits());
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_shared<ZQRChatConsultingVC>();
    auto view = openChat(page);
    if (!view) {
      endPass(state, page, "the chat page did not load");
      break;
    }
    qf::uikit::WebPageDriver driver(view);
    state.ResumeTiming();

    std::string error;
    for (int from = 0; from < messages && error.empty(); from += chunk) {
      const int count = std::min(chunk, messages - from);
      error = sendBurst(driver, "S", from, count, kBurstPerRun);
      if (error.empty() && !turnUntil([&] { return page->arrChatItme.size() == static_cast<size_t>(from + count); }))
        error = "a message is missing: the loop went quiet with " + std::to_string(page->arrChatItme.size()) +
                " rows shown of " + std::to_string(from + count);
    }

    state.PauseTiming();
    for (int i = 0; i < messages && error.empty(); ++i) {
      if (page->arrChatItme[static_cast<size_t>(i)]->content() != "n" + std::to_string(i))
        error = "row " + std::to_string(i) + " is not message " + std::to_string(i) + " decoded";
    }
    if (error.empty() && page->mTableView->numberOfSections() != messages)
      error = "the table does not show a row for each message";
    if (!endPass(state, page, error)) break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ChatBurst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

bool windowRefused() {
  const auto& reports = qf::platform::Runtime::reports();
  return std::any_of(reports.begin(), reports.end(), [](const auto& report) {
    return report.message.find("further scripts fail") != std::string::npos;
  });
}

// What the slow pass left, checked against its budget: "" when it holds.
// The rows shown are the first messages, in order, each decoded or as it
// came; at least the first decoding ran, and no more than `most` fit the
// budget; every other message waits.
std::string slowPassRows(const ZQRChatConsultingVC& page, size_t waiting, size_t messages, size_t most,
                         bool decodes) {
  const size_t shown = page.arrChatItme.size();
  if (shown < 1 || shown > most)
    return std::to_string(shown) + " rows shown where the budget runs 1 to " + std::to_string(most) + " decodings";
  if (shown + waiting != messages)
    return std::to_string(shown) + " rows shown and " + std::to_string(waiting) + " waiting of " +
           std::to_string(messages) + " messages";
  for (size_t i = 0; i < shown; ++i) {
    const auto& row = *page.arrChatItme[i];
    const std::string number = std::to_string(i);
    if (row.content() != (row.undecoded ? number : "n" + number) || (!row.undecoded && !decodes))
      return "row " + number + " is not message " + number + " decoded or as it came";
  }
  if (page.mTableView->numberOfSections() != static_cast<int>(shown))
    return "the table does not show a row for each message shown";
  return {};
}

// The store, once what it was handed is filed, against the rows shown:
// each message of `session` that was not decoded is there undecoded, once
// and in order, and none that was. "" when it holds.
std::string slowPassStore(const std::string& session, const std::vector<bool>& decoded, size_t messages) {
  auto store = qf::web::chat::dataManager::sharedManager();
  if (!turnUntil([&] { return store->messagesWaiting() == 0; })) return "the store did not take every message";
  std::vector<std::string> expected;
  for (size_t i = 0; i < messages; ++i) {
    if (i >= decoded.size() || !decoded[i]) expected.push_back(std::to_string(i));
  }
  std::vector<std::string> kept;
  for (const auto& row : store->undecodedRows("u42", 1u << 20)) {
    if (row->sessionId == session) kept.push_back(row->content().value_or(""));
  }
  if (kept == expected) return {};
  return "the store keeps " + std::to_string(kept.size()) + " messages undecoded where " +
         std::to_string(expected.size()) + " were not decoded, or not those, in order";
}

// The page's per-run limit bounds each sending run here too: five bridge
// calls take about 5 ms in the sanitizer tree, 50 ms held to 15 % of a
// core, so a machine slower still sends them all well within it.
constexpr int kSlowPerRun = 5;

// `messages` sent before the loop turns, each decoded by a decoder that
// spins for `spin` ms of real time, or never ends on its own (0). A pass
// ends when the page's window refuses its scripts: a row for each decoding
// that fit in the budget (unreadable where the decoder never ends) and the
// rest waiting; the chat then closes and every message it did not decode
// is in the store, undecoded. A window lets at most `runs` decodings
// through, and opens again only after a window's length of the client's
// time (it opened as the page did, that time standing still until the
// pass): where a slow machine takes that long over the client's own part
// of the burst (queueing the thousand decodings, showing the rows), the
// next window's decodings show too.
void BM_ChatSlowDecoderBurst(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  const auto spin = std::chrono::milliseconds(state.range(1));
  const auto limits = windowLimits();
  // A decoding spends at least this, so no more than `runs` fit a window.
  const auto decoding = spin.count() > 0 ? spin : limits.timeLimit;
  const size_t runs = static_cast<size_t>((limits.windowBudget + decoding - std::chrono::milliseconds(1)) / decoding);
  const std::string decoder =
      spin.count() > 0 ? "KernelCore.StringDecoder = function(t) { for (var end = Date.now() + " +
                             std::to_string(spin.count()) + "; Date.now() < end;) {} return 'n' + t; }"
                       : "KernelCore.StringDecoder = function(t) { for (;;) {} }";
  const ScopedScriptLimits scoped(limits);
  static int passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_shared<ZQRChatConsultingVC>();
    auto view = openChat(page);
    if (!view) {
      endPass(state, page, "the chat page did not load");
      break;
    }
    qf::uikit::WebPageDriver driver(view);
    if (!driver.runScript(decoder).ok()) {
      endPass(state, page, "the page did not take the slow decoder");
      break;
    }
    qf::platform::Runtime::clearReports();
    // The store keeps what earlier passes left; this pass's messages are
    // told apart by their session.
    const std::string session = "slow-" + std::to_string(++passes);
    state.ResumeTiming();

    std::string error = sendBurst(driver, session, 0, messages, kSlowPerRun);
    auto engine = ZQRJSObjectManagement::shareJSOCManager();
    std::chrono::steady_clock::duration spent{};
    if (error.empty() && !turnForClient(
                             [&] {
                               return windowRefused() ||
                                      page->arrChatItme.size() == static_cast<size_t>(messages);
                             },
                             spent))
      error = "the loop went quiet before the page's window refused its scripts";

    state.PauseTiming();
    const size_t shown = page->arrChatItme.size();
    // A label, not a counter: the CSV report needs every row to carry the
    // same counters, and the other chat rows have no such figure.
    state.SetLabel(std::to_string(shown) + " rows shown");
    const auto windows = static_cast<size_t>(1 + spent / limits.window);
    if (error.empty())
      error = slowPassRows(*page, engine->receivedWaiting(), static_cast<size_t>(messages), runs * windows,
                           spin.count() > 0);
    std::vector<bool> decoded;
    for (const auto& row : page->arrChatItme) decoded.push_back(!row->undecoded);
    closeChat(page);
    if (error.empty()) error = slowPassStore(session, decoded, static_cast<size_t>(messages));
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 1,000 decodings at the per-run limit, and 100 of 0.9 s that no per-run
// limit ends: the window ends both within seconds.
BENCHMARK(BM_ChatSlowDecoderBurst)
    ->Args({1000, 0})
    ->Args({100, 900})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What holds the engine inside one step or past its deadline, as a page's
// line or a coupon rule: each ends at its limit, or at the limit plus the
// grace where the client ends its script host. A pass is one page or one
// count, its host's start included. Each shape goes on until its limit
// ends it: an error it meets on the way (the matcher's step cap, a refused
// allocation, the name the `with` chain never finds) is caught and its loop
// goes on, so a fast build does not end it early.
const char* const kHostileShapes[] = {
    "for (;;) {}",
    "for (;;) try { new RegExp('[' + 'b'.repeat(1 << 20) + ']').test('a'.repeat(70000)) } catch (e) {}",
    "var keep = []; try { for (;;) keep.push('x' + keep.length); } catch (e) {}"
    "function f(n) { try { if (n > 0) f(n - 1); else for (;;) {} } catch (e) { for (;;) {} } } f(1000)",
    "var o = {}; for (var i = 0; i < 2000; i++) o = Object.create(o);"
    "var s = 'x'; for (var j = 0; j < 300; j++) s = 'with (o) {' + s + '}'; for (;;) try { eval(s) } catch (e) {}",
};

void BM_HostilePageLine(benchmark::State& state) {
  const char* shape = kHostileShapes[state.range(0)];
  for (auto _ : state) {
    qf::platform::script::PageContext page;
    const auto status = page.run(shape).status;
    if (status != qf::platform::script::PageRunStatus::kTimeLimit) {
      std::string why = "the page's line did not end at its limit but with ";
      why += qf::platform::script::pageRunStatusName(status);
      state.SkipWithError(why.c_str());
      break;
    }
  }
}

BENCHMARK(BM_HostilePageLine)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HostileCouponRule(benchmark::State& state) {
  const std::string rule = std::string("function check(a){") + kHostileShapes[state.range(0)] + "}";
  for (auto _ : state) {
    qf::platform::script::RuleContext count(qf::platform::script::RuleContext::kDefaultTimeLimit,
                                            qf::platform::script::RuleContext::kDefaultMemoryCap,
                                            qf::platform::script::RuleContext::kDefaultCountBudget, size_t{4} << 20,
                                            size_t{1} << 20);
    if (count.evaluateRule(rule, 1) != qf::platform::script::RuleOutcome::kTimeLimit) {
      state.SkipWithError("the rule did not end at its limit");
      break;
    }
  }
}

BENCHMARK(BM_HostileCouponRule)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, world); }
