#include <gtest/gtest.h>

#include "network/ShellHooks.h"
#include "network/ZQRNetworkClientManager.h"
#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "network/ZQRNetworkStatePresenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/network/RecordingUiComponents.h"

namespace qf::network {
namespace {

using nlohmann::json;
using qf::testing::Reply;
using testing::NetworkCoreFixture;
using testing::RecordingDefaultView;
using testing::RecordingUiComponents;
using testing::Result;

// A page with the two hooks the presenters look for.
class TestPage : public uikit::ViewController, public ZQRPageParam, public ZQRNetWorkRetry {
 public:
  bool hidden = false;
  std::vector<std::shared_ptr<uikit::View>> retries;
  bool navHiden() const override { return hidden; }
  void afreshNetWorkRequest(const std::shared_ptr<uikit::View>& view) override { retries.push_back(view); }
};

// Records what it is told, and how many requests the server had seen by then.
class RecordingPresenter : public ZQRNetworkPresenter {
 public:
  RecordingPresenter(std::vector<std::string>& events, qf::testing::LoopbackServer& server)
      : events_(events), server_(server) {}
  void netWorkStartRequest() override { events_.push_back("start, server saw " + std::to_string(server_.requestCount())); }
  void netWorkEndRequestReult(bool success, const std::shared_ptr<model::ZQRNetworkModel>& modle) override {
    events_.push_back(std::string("end ") + (success ? "ok" : "failed"));
    told = modle;
  }
  std::shared_ptr<model::ZQRNetworkModel> told;

 private:
  std::vector<std::string>& events_;
  qf::testing::LoopbackServer& server_;
};

std::shared_ptr<ZQRNetworkErrorModel> failure(int code = 2, std::string message = "服务异常") {
  return ZQRNetworkErrorModel::modelWithCode(code, message, std::nullopt);
}
std::shared_ptr<ZQRNetworkErrorModel> cancelled() {
  platform::HttpError error;
  error.code = platform::kHttpErrorCancelled;
  return ZQRNetworkErrorModel::modelWithCode(1, "cancelled", error);
}

class RequestFacadeTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    uikit::Application::reset();
    uikit::ViewAnimation::clearRecords();
    ui_ = std::make_shared<RecordingUiComponents>();
    network::setUiComponents(ui_);
    window_ = std::make_shared<uikit::Window>(uikit::Screen::bounds());
    window_->makeKeyAndVisible();
    page_ = std::make_shared<TestPage>();
    window_->setRootViewController(page_);
    container_ = std::make_shared<uikit::View>(uikit::Rect{0, 0, 375, 667});
    page_->view()->addSubview(container_);
  }
  void TearDown() override {
    network::setUiComponents(nullptr);
    platform::Reachability::shared().setStatus(platform::ReachabilityStatus::NotDetermined);
    page_.reset();
    container_.reset();
    window_.reset();
    uikit::Application::reset();
    NetworkCoreFixture::TearDown();
  }
  std::shared_ptr<RecordingDefaultView> errorViewOf(const std::shared_ptr<ZQRNetworkStatePresenter>& p) {
    return std::dynamic_pointer_cast<RecordingDefaultView>(p->errorView());
  }
  std::vector<int64_t> tagsIn(const std::shared_ptr<uikit::View>& view) {
    std::vector<int64_t> tags;
    for (const auto& v : view->subviews()) tags.push_back(v->tag);
    return tags;
  }

  std::shared_ptr<RecordingUiComponents> ui_;
  std::shared_ptr<uikit::Window> window_;
  std::shared_ptr<TestPage> page_;
  std::shared_ptr<uikit::View> container_;
};

TEST_F(RequestFacadeTest, PresenterHearsStartBeforeSendingAndEndBeforeTheCaller) {
  auto& server = restServer();
  server.route("/api/fail", Reply::json({{"result", 0}, {"code", 3001}, {"message", "不行"}}));
  struct Case {
    std::string name;
    std::function<void(ZQRNetworkClientManager::Presenter, ZQRCompletion)> send;
    bool success;
  } cases[] = {
      {"get", [](auto p, auto c) { ZQRNetworkClientManager::getRequestWithUrl("api/ok", {}, false, {}, p, c); }, true},
      {"post", [](auto p, auto c) { ZQRNetworkClientManager::postRequestWithUrl("api/ok", {}, false, {}, p, c); },
       true},
      {"rest", [](auto p, auto c) { ZQRNetworkClientManager::restGetRequestWithUrl("api/ok/", json::array({"v1"}), {}, p, c); },
       true},
      {"failing get",
       [](auto p, auto c) { ZQRNetworkClientManager::getRequestWithUrl("api/fail", {}, false, {}, p, c); }, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> events;
    auto presenter = std::make_shared<RecordingPresenter>(events, server);
    const size_t before = server.requestCount();
    Result result;
    auto inner = result.completion();
    c.send(presenter, [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> object) {
      events.push_back(std::string("complete ") + (ok ? "ok" : "failed"));
      inner(ok, object);
    });
    ASSERT_TRUE(waitFor(result)) << c.name;
    const std::string verdict = c.success ? "ok" : "failed";
    std::vector<std::string> expected{"start, server saw " + std::to_string(before), "end " + verdict,
                                      "complete " + verdict};
    EXPECT_EQ(events, expected) << c.name;
    EXPECT_EQ(presenter->told, result.object) << c.name;
  }

  // No presenter at all is fine too.
  Result plain;
  ZQRNetworkClientManager::getRequestWithUrl("api/ok", {}, false, {}, nullptr, plain.completion());
  ASSERT_TRUE(waitFor(plain));
  EXPECT_TRUE(plain.success);
}

TEST_F(RequestFacadeTest, GetIsAlwaysSignedPostFollowsItsFlagRestGetsNoDigest) {
  auto& server = restServer();
  const json filled = {{"a", "1"}, {"b", "2"}};
  const std::string digest = *ZQRNetworkManager::makeAppKey(filled);
  struct Case {
    std::string name;
    std::function<void(ZQRCompletion)> send;
    std::optional<std::string> appKey;
  } cases[] = {
      {"get unsigned flag", [&](auto c) { ZQRNetworkClientManager::getRequestWithUrl("api/s", filled, false, {}, nullptr, c); },
       digest},
      {"get empty", [&](auto c) { ZQRNetworkClientManager::getRequestWithUrl("api/s", json::object(), false, {}, nullptr, c); },
       std::nullopt},
      {"get own key kept",
       [&](auto c) {
         ZQRNetworkClientManager::getRequestWithUrl("api/s", {{"a", "1"}, {"appKey", "mine"}}, false, {}, nullptr, c);
       },
       "mine"},
      {"post unsigned", [&](auto c) { ZQRNetworkClientManager::postRequestWithUrl("api/s", filled, false, {}, nullptr, c); },
       std::nullopt},
      {"post signed", [&](auto c) { ZQRNetworkClientManager::postRequestWithUrl("api/s", filled, true, {}, nullptr, c); },
       digest},
      {"rest", [&](auto c) { ZQRNetworkClientManager::restGetRequestWithUrl("api/s/", json::array({"v1", "x"}), {}, nullptr, c); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    Result result;
    c.send(result.completion());
    ASSERT_TRUE(waitFor(result)) << c.name;
    auto params = server.lastRequest()->paramMap();
    if (c.appKey) {
      EXPECT_EQ(params["appKey"], *c.appKey) << c.name;
    } else {
      EXPECT_EQ(params.count("appKey"), 0u) << c.name;
    }
  }
}

TEST_F(RequestFacadeTest, StatePresenterShowsLoadingThenOutcome) {
  struct Case {
    std::string name;
    bool success;
    std::shared_ptr<model::ZQRNetworkModel> object;
    double loadingAlpha, errorAlpha;
  } cases[] = {
      {"success", true, nullptr, 0, 0},
      {"failure", false, failure(), 0, 1},
      {"cancelled", false, cancelled(), 0, 0},
  };
  for (const auto& c : cases) {
    uikit::ViewAnimation::clearRecords();
    auto presenter = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);
    presenter->netWorkStartRequest();
    EXPECT_EQ(presenter->loadingView()->alpha, 1) << c.name;
    EXPECT_EQ(presenter->errorView()->alpha, 0) << c.name;
    presenter->netWorkEndRequestReult(c.success, c.object);
    EXPECT_EQ(presenter->loadingView()->alpha, c.loadingAlpha) << c.name;
    EXPECT_EQ(presenter->errorView()->alpha, c.errorAlpha) << c.name;
    // The loading view fades out over 0.25 s; the error view appears at once.
    auto records = uikit::ViewAnimation::records();
    ASSERT_EQ(records.size(), 1u) << c.name;
    EXPECT_EQ(records[0].duration, 0.25) << c.name;
  }
}

TEST_F(RequestFacadeTest, StatePresenterThroughTheFacadeWithHeldAndCancelledReplies) {
  auto& server = restServer();
  auto presenter = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);

  server.hold();
  Result held;
  auto task = ZQRNetworkClientManager::getRequestWithUrl("api/held", {}, false, {}, presenter, held.completion());
  ASSERT_TRUE(server.waitForHeldRequest());
  EXPECT_EQ(presenter->loadingView()->alpha, 1);
  task->cancel();
  server.release();
  ASSERT_TRUE(waitFor(held));
  EXPECT_TRUE(held.error()->isCancelled());
  EXPECT_EQ(presenter->errorView()->alpha, 0);  // a cancellation shows nothing
  EXPECT_EQ(presenter->loadingView()->alpha, 0);

  server.route("/api/down", Reply::text("oops", "text/plain", 500));
  Result failed;
  ZQRNetworkClientManager::getRequestWithUrl("api/down", {}, false, {}, presenter, failed.completion());
  ASSERT_TRUE(waitFor(failed));
  EXPECT_EQ(presenter->errorView()->alpha, 1);
}

TEST_F(RequestFacadeTest, StatePresenterViewsOnTheContainer) {
  auto front = std::make_shared<uikit::View>();
  container_->addSubview(front);
  auto first = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);
  auto second = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);
  EXPECT_EQ(tagsIn(container_), (std::vector<int64_t>{0, 100001, 100002}));
  EXPECT_EQ(second->loadingView()->superview(), container_);
  EXPECT_EQ(first->loadingView(), nullptr);  // its views left with the container's ownership
  EXPECT_EQ(second->loadingView()->alpha, 0);  // nothing shows before a request starts
  EXPECT_EQ(second->errorView()->alpha, 0);

  second->setFrontView(front);
  second->netWorkStartRequest();
  EXPECT_EQ(container_->subviews().back(), front);
  second->netWorkEndRequestReult(false, failure());
  EXPECT_EQ(container_->subviews().back(), front);

  // Pinned to the container's edges, 64 lower on a page without a navigation bar.
  for (bool hidden : {false, true}) {
    page_->hidden = hidden;
    auto presenter = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);
    container_->setNeedsLayout();
    container_->layoutIfNeeded();
    const double top = hidden ? 64 : 0;
    EXPECT_EQ(presenter->loadingView()->frame(), (uikit::Rect{0, top, 375, 667 - top})) << hidden;
    EXPECT_EQ(presenter->errorView()->frame(), (uikit::Rect{0, top, 375, 667 - top})) << hidden;
  }
}

TEST_F(RequestFacadeTest, ErrorViewTapRunsHandlerOrRetryHook) {
  auto withHandler = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);
  int handled = 0;
  withHandler->setErrorTapHandler([&] { ++handled; });
  withHandler->netWorkStartRequest();
  withHandler->netWorkEndRequestReult(false, failure());
  errorViewOf(withHandler)->tap();
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(page_->retries.empty());
  EXPECT_NE(withHandler->errorView(), nullptr);

  std::weak_ptr<ZQRNetworkStatePresenter> watch;
  {
    auto retrying = ZQRNetworkStatePresenter::presenterWithDefaultViews(container_);
    watch = retrying;
    retrying->setMessage("kept for the page");
    retrying->netWorkStartRequest();
    retrying->netWorkEndRequestReult(false, failure());
    auto errorView = errorViewOf(retrying);
    errorView->tap();
    ASSERT_EQ(page_->retries.size(), 1u);
    EXPECT_EQ(page_->retries[0], container_);
    EXPECT_EQ(retrying->errorView(), nullptr);
    EXPECT_EQ(retrying->message(), "");
    EXPECT_EQ(tagsIn(container_), std::vector<int64_t>{});
    // Cleared: it does nothing more.
    retrying->netWorkStartRequest();
    EXPECT_EQ(errorView->superview(), nullptr);
  }
  EXPECT_TRUE(watch.expired());
}

TEST_F(RequestFacadeTest, PresentersWhoseContainerIsGoneDoNothing) {
  auto container = std::make_shared<uikit::View>();
  auto state = ZQRNetworkStatePresenter::presenterWithDefaultViews(container);
  auto message = ZQRNetworkErrorMessagePresenter::initWithMessage(container);
  container.reset();
  state->netWorkStartRequest();
  state->netWorkEndRequestReult(false, failure());
  message->netWorkEndRequestReult(false, failure());
  EXPECT_TRUE(ui_->alerts.empty());
}

TEST_F(RequestFacadeTest, ErrorMessagePresenterStylesMaskAndAlerts) {
  struct Case {
    std::string name;
    std::shared_ptr<ZQRNetworkErrorMessagePresenter> presenter;
    int64_t style;
    bool mask;
    bool gif;
    std::shared_ptr<uikit::View> alertOver;
  } cases[] = {
      {"init", ZQRNetworkErrorMessagePresenter::init(), 1, false, false, window_},
      {"message", ZQRNetworkErrorMessagePresenter::initWithMessage(container_), 1, false, false, container_},
      {"mask", ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskView(container_), 3, true, false, container_},
      {"activity", ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(container_), 5, true, true,
       container_},
  };
  for (auto& c : cases) {
    ui_->alerts.clear();
    EXPECT_EQ(c.presenter->style(), c.style) << c.name;
    c.presenter->netWorkStartRequest();
    auto mask = c.presenter->maskView();
    EXPECT_EQ(mask->superview() == window_, c.mask) << c.name;
    if (c.mask) {
      EXPECT_EQ(window_->subviews().back(), mask) << c.name;
      EXPECT_TRUE(mask->backgroundColor->sameAs(uikit::Color::black(0.3))) << c.name;
      EXPECT_EQ(window_->hitTest({100, 100}), mask) << c.name;  // touches stop at the mask
      EXPECT_EQ(mask->subviews().size(), c.gif ? 1u : 0u) << c.name;
    }
    c.presenter->netWorkEndRequestReult(false, cancelled());
    EXPECT_EQ(mask->superview(), nullptr) << c.name;
    EXPECT_TRUE(ui_->alerts.empty()) << c.name;
    c.presenter->netWorkEndRequestReult(false, failure(2, "服务异常"));
    ASSERT_EQ(ui_->alerts.size(), 1u) << c.name;
    EXPECT_EQ(ui_->alerts[0].over.lock(), c.alertOver) << c.name;
    EXPECT_EQ(ui_->alerts[0].message, "服务异常") << c.name;
    c.presenter->netWorkEndRequestReult(true, nullptr);
    EXPECT_EQ(ui_->alerts.size(), 1u) << c.name;
  }
}

TEST_F(RequestFacadeTest, ActivityIndicatorIsCentredAndLowerWithoutNavigationBar) {
  auto nav = std::make_shared<uikit::NavigationController>(page_);
  window_->setRootViewController(nav);
  for (bool hidden : {false, true}) {
    page_->hidden = hidden;
    auto presenter = ZQRNetworkErrorMessagePresenter::initWithMessageAndMaskViewActivityView(container_);
    presenter->netWorkStartRequest();
    auto mask = presenter->maskView();
    mask->layoutIfNeeded();
    ASSERT_EQ(mask->subviews().size(), 1u);
    const double offset = hidden ? 64 : 0;
    EXPECT_EQ(mask->subviews()[0]->frame(),
              (uikit::Rect{(375 - 100) / 2.0, (667 - 100) / 2.0 + offset, 100, 100})) << hidden;
    presenter->removeMaskView();
  }
}

TEST_F(RequestFacadeTest, OptionBitsWithoutNetworkFailAtOnce) {
  auto& server = restServer();
  platform::Reachability::shared().setStatus(platform::ReachabilityStatus::NotReachable);
  Result result;
  auto task = ZQRNetworkClientManager::restGetRequestWithUrl("api/r/", json::array({"v1"}), {}, 1, container_,
                                                             result.completion());
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(result.calls, 1);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.object, nullptr);
  ASSERT_EQ(ui_->alerts.size(), 1u);
  EXPECT_EQ(ui_->alerts[0].message, "无网络连接");
  EXPECT_EQ(ui_->alerts[0].over.lock(), window_);
  runUntilIdle();
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RequestFacadeTest, OptionBitLoadingViewAppearsAfterATenthOfASecond) {
  auto& server = restServer();
  server.route("/api/down/v1", Reply::text("oops", "text/plain", 500));
  struct Case {
    std::string name;
    uint64_t bits;
    bool slow;
    std::string path;
    std::shared_ptr<uikit::View> loadingOver;
    std::vector<std::string> events;
  } cases[] = {
      {"slow over view", 1, true, "api/ok/", container_,
       {"loading shown", "complete", "loading dismissed after 0.25"}},
      {"slow over window", 1 | 8, true, "api/ok/", window_,
       {"loading shown", "complete", "loading dismissed after 0.25"}},
      {"fast", 1, false, "api/ok/", nullptr, {"complete", "loading dismissed after 0.25"}},
      {"failure with error view", 1 | 2, false, "api/down/", nullptr,
       {"complete", "error view", "loading dismissed after 0.25"}},
  };
  ui_->loading.beforeDismiss = [this] {
    if (container_->viewWithTag(10001)) ui_->events.add("error view");
  };
  for (auto& c : cases) {
    ui_->events.list.clear();
    ui_->loading.view_->removeFromSuperview();
    Result result;
    if (c.slow) server.hold();
    ZQRNetworkClientManager::restGetRequestWithUrl(c.path, json::array({"v1"}), {}, c.bits, container_,
                                                  [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> object) {
                                                    ui_->events.add("complete");
                                                    result.completion()(ok, object);
                                                    // The error view comes after the caller.
                                                    if (container_->viewWithTag(10001)) ui_->events.add("error view early");
                                                  });
    if (c.slow) {
      ASSERT_TRUE(server.waitForHeldRequest()) << c.name;
      advance(0.099);
      EXPECT_TRUE(ui_->events.list.empty()) << c.name;
      advance(0.002);
      server.release();
    }
    ASSERT_TRUE(waitFor(result)) << c.name;
    advance(1);
    EXPECT_EQ(ui_->events.list, c.events) << c.name;
    if (c.loadingOver) {
      EXPECT_EQ(ui_->loading.view_->superview(), c.loadingOver) << c.name;
    }
    ZQRNetworkClientManager::deleNetworkErrorViewFormSupView(container_);
  }
}

TEST_F(RequestFacadeTest, OptionBitErrorViewSilentAndDefaultAlert) {
  auto& server = restServer();
  server.route("/api/down/v1", Reply::text("oops", "text/plain", 500));

  // Bit 2: a failure lays the error view (tag 10001) before the caller hears; success removes it.
  Result failed;
  ZQRNetworkClientManager::restGetRequestWithUrl("api/down/", json::array({"v1"}), {}, 2, container_,
                                                [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
                                                  EXPECT_NE(container_->viewWithTag(10001), nullptr);
                                                  failed.completion()(ok, o);
                                                });
  ASSERT_TRUE(waitFor(failed));
  auto errorView = std::dynamic_pointer_cast<RecordingDefaultView>(container_->viewWithTag(10001));
  ASSERT_NE(errorView, nullptr);
  EXPECT_TRUE(errorView->isNetWotk());
  EXPECT_EQ(errorView->frame(), uikit::Screen::bounds());
  errorView->tap();
  ASSERT_EQ(page_->retries.size(), 1u);
  EXPECT_EQ(page_->retries[0], container_);
  Result fine;
  ZQRNetworkClientManager::restGetRequestWithUrl("api/ok/", json::array({"v1"}), {}, 2, container_, fine.completion());
  ASSERT_TRUE(waitFor(fine));
  EXPECT_EQ(container_->viewWithTag(10001), nullptr);

  // Bit 4: silent.
  Result silent;
  ZQRNetworkClientManager::restGetRequestWithUrl("api/down/", json::array({"v1"}), {}, 4, container_,
                                                silent.completion());
  ASSERT_TRUE(waitFor(silent));
  EXPECT_TRUE(ui_->events.list.empty());

  // No bit: the alert comes before the caller's completion.
  Result loud;
  ZQRNetworkClientManager::restGetRequestWithUrl("api/down/", json::array({"v1"}), {}, 0, container_,
                                                [&](bool ok, std::shared_ptr<model::ZQRNetworkModel> o) {
                                                  ui_->events.add("complete");
                                                  loud.completion()(ok, o);
                                                });
  ASSERT_TRUE(waitFor(loud));
  EXPECT_EQ(ui_->events.list, (std::vector<std::string>{"alert 您的网络状态不给力", "complete"}));

  // A current view that is gone by the time of use is skipped: no loading view, no error view, no crash.
  ui_->events.list.clear();
  auto gone = std::make_shared<uikit::View>();
  std::weak_ptr<uikit::View> watch = gone;
  server.hold();
  Result late;
  ZQRNetworkClientManager::restGetRequestWithUrl("api/down/", json::array({"v1"}), {}, 1 | 2, gone,
                                                late.completion());
  ASSERT_TRUE(server.waitForHeldRequest());
  gone.reset();
  EXPECT_TRUE(watch.expired());  // the request does not keep the page's view
  advance(0.2);
  server.release();
  ASSERT_TRUE(waitFor(late));
  EXPECT_FALSE(late.success);
  advance(1);
  EXPECT_EQ(ui_->events.list, (std::vector<std::string>{"loading dismissed after 0.25"}));
}

}  // namespace
}  // namespace qf::network
