// A burst of received messages on the chat page, end to end: the chat
// server's page (the web stand-in, loaded from a loopback server) hands the
// messages to the engine in chunks as large as the engine keeps waiting;
// each is decoded by the page's script, filed in the chat store and shown
// as a row of the page's table. A pass ends when the last row is in the
// table. The pass stops with an error when a row is missing or out of order.
// The slow cases' decoder spins on every message, to the page's per-run
// limit or for 0.9 s, under it: the page's script budget over its window
// ends what the burst holds of the client, on real time although the loop
// here turns on its virtual clock, as under `qorfinity run --script`; the
// decodings it ran show as rows, the rest wait for the page to run again,
// filed undecoded as they came, none lost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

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
function burst(from, count) {
  for (var i = from; i < from + count; ++i)
    jsObject.onReceivedMessage('{"type": 2007, "sessionId": "S", "content": "' + i +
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

// Pushes the chat page and waits for its hidden page to load; null when it
// did not.
std::shared_ptr<qf::uikit::WebContentView> openChat(const std::shared_ptr<ZQRChatConsultingVC>& page) {
  page->setBaseUrl(world->http->baseUrl());
  world->nav->push(page, false);
  world->runtime.loop().advance(0);
  auto engine = ZQRJSObjectManagement::shareJSOCManager();
  auto view = engine->mWebView() ? engine->mWebView()->webView() : nullptr;
  if (!view || !qf::testing::pumpUntil([&] { return !view->isLoading(); })) return nullptr;
  return view;
}

void closeChat(std::shared_ptr<ZQRChatConsultingVC>& page) {
  world->nav->popToRoot(false);
  page.reset();
  world->runtime.loop().advance(0);
}

// Messages `from` to `from + count` sent by the page, a hundred to a run of
// its script: each run is bounded by the page's per-run limit on the real
// clock, which a thousand bridge calls in one run can pass on a loaded
// machine. The runs follow one another before the loop turns, so nothing
// sent is handled, or charged to the page's window, in between. Empty when
// every run ended well, else the failed run's error.
std::string sendBurst(qf::uikit::WebPageDriver& driver, int from, int count) {
  constexpr int kPerRun = 100;
  for (int sent = 0; sent < count; sent += kPerRun) {
    auto run = driver.runScript("burst(" + std::to_string(from + sent) + "," +
                                std::to_string(std::min(kPerRun, count - sent)) + ")");
    if (!run.ok()) return "the page's run sending message " + std::to_string(from + sent) + " failed: " + run.error;
  }
  return {};
}

// Ends a pass: the benchmark stops with the sending run's error, or with
// `missing` when the rows are not all there; else the chat closes. False
// when the benchmark stopped.
bool endPass(benchmark::State& state, std::shared_ptr<ZQRChatConsultingVC>& page, const std::string& sendError,
             bool allRows, const char* missing) {
  if (!sendError.empty() || !allRows) {
    state.SkipWithError(sendError.empty() ? missing : sendError.c_str());
    return false;
  }
  closeChat(page);
  return true;
}

// `messages` received in chunks of the engine's bound, each chunk sent
// before the loop turns.
void BM_ChatBurst(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  const int chunk = static_cast<int>(ZQRJSObjectManagement::kMaxReceived);
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_shared<ZQRChatConsultingVC>();
    auto view = openChat(page);
    if (!view) {
      state.SkipWithError("the chat page did not load");
      break;
    }
    qf::uikit::WebPageDriver driver(view);
    state.ResumeTiming();

    bool whole = true;
    std::string sendError;
    for (int from = 0; from < messages && whole; from += chunk) {
      const int count = std::min(chunk, messages - from);
      sendError = sendBurst(driver, from, count);
      whole = sendError.empty() &&
              turnUntil([&] { return page->arrChatItme.size() == static_cast<size_t>(from + count); });
    }

    state.PauseTiming();
    if (whole) {
      for (int i = 0; i < messages && whole; ++i)
        whole = page->arrChatItme[static_cast<size_t>(i)]->content() == "n" + std::to_string(i);
    }
    if (!endPass(state, page, sendError, whole && page->mTableView->numberOfSections() == messages,
                 "a message is missing or out of order"))
      break;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ChatBurst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// `messages` sent before the loop turns, each decoded by a decoder that
// spins for `spin` ms of real time, or never ends on its own (0). A pass
// ends when the page's window refuses its scripts: a row for each decoding
// that fit in the budget (unreadable where the decoder never ends) and the
// rest waiting; the chat then closes and every message it did not decode
// is in the store, undecoded.
void BM_ChatSlowDecoderBurst(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  const auto spin = std::chrono::milliseconds(state.range(1));
  const auto limits = qf::uikit::WebContentView::scriptLimits();
  // A decoding spends at least this, so no more than `runs` fit the budget.
  const auto decoding = spin.count() > 0 ? spin : limits.timeLimit;
  const size_t runs = static_cast<size_t>((limits.windowBudget + decoding - std::chrono::milliseconds(1)) / decoding);
  const std::string decoder =
      spin.count() > 0 ? "KernelCore.StringDecoder = function(t) { for (var end = Date.now() + " +
                             std::to_string(spin.count()) + "; Date.now() < end;) {} return 'n' + t; }"
                       : "KernelCore.StringDecoder = function(t) { for (;;) {} }";
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_shared<ZQRChatConsultingVC>();
    auto view = openChat(page);
    if (!view) {
      state.SkipWithError("the chat page did not load");
      break;
    }
    qf::uikit::WebPageDriver driver(view);
    driver.runScript(decoder);
    qf::platform::Runtime::clearReports();
    const auto storedBefore = qf::web::chat::dataManager::sharedManager()->undecodedRows("u42", 1u << 20).size();
    state.ResumeTiming();

    const std::string sendError = sendBurst(driver, 0, messages);
    auto engine = ZQRJSObjectManagement::shareJSOCManager();
    bool whole = sendError.empty() && turnUntil([] {
      const auto& reports = qf::platform::Runtime::reports();
      return std::any_of(reports.begin(), reports.end(), [](const auto& report) {
        return report.message.find("further scripts fail") != std::string::npos;
      });
    });

    state.PauseTiming();
    const size_t shown = page->arrChatItme.size();
    // A label, not a counter: the CSV report needs every row to carry the
    // same counters, and the other chat rows have no such figure.
    state.SetLabel(std::to_string(shown) + " rows shown");
    const auto decoded = static_cast<size_t>(std::count_if(page->arrChatItme.begin(), page->arrChatItme.end(),
                                                           [](const auto& row) { return !row->undecoded; }));
    whole = whole && shown >= 1 && shown <= runs &&
            page->arrChatItme.size() + engine->receivedWaiting() == static_cast<size_t>(messages) &&
            (spin.count() > 0 || decoded == 0);
    if (!endPass(state, page, sendError, whole && page->mTableView->numberOfSections() == static_cast<int>(shown),
                 "the rows shown or the messages waiting are not those of the budget"))
      break;
    // What the page decoded is filed decoded; the rest as it came.
    const auto stored = qf::web::chat::dataManager::sharedManager()->undecodedRows("u42", 1u << 20).size();
    if (stored - storedBefore != static_cast<size_t>(messages) - decoded) {
      state.SkipWithError("a message is missing from the store");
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
