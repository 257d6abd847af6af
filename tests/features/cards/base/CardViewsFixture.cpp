/*
 * Builds the surroundings a card view needs and takes them down again. SetUp swaps the
 * process-wide settings, user flags, tracker and log appender for the test's own, with each
 * collector address pointing at a closed port. Log lines land in loggerLines, which statistics()
 * filters by widget name. TearDown detaches the appender, tracker and flags first, then releases
 * the objects behind them and restores the saved settings.
 */
#include "tests/features/cards/base/CardViewsFixture.h"

#include "platform/runtime/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/services/ZLogger.h"
#include "shell/services/ZQRStatistic.h"
#include "tracker/ConUtil.h"
#include "tracker/Environment.h"

namespace qf::cards::test {

namespace {

// Holds a plain pointer to the fixture's vector, so it must be detached from the logger before the
// fixture is destroyed.
class CardViewsAppender : public shell::ZAppender {
 public:
  explicit CardViewsAppender(std::vector<std::string>* lines)
      : ZAppender(std::make_shared<shell::ZLayout>()), lines_(lines) {}
  void handleMessage(const std::string& message, int64_t) override { lines_->push_back(message); }

 private:
  std::vector<std::string>* lines_;
};

}  // namespace

void CardViewsFixture::SetUp() {
  RuntimeFixture::SetUp();
  uikit::Application::reset();
  uikit::ViewAnimation::clearRecords();
  flags = std::make_shared<CardUserFlagsDouble>();
  setCardUserFlags(flags);
  makeWindow();

  closed_ = std::make_unique<tracker::testing::ClosedPort>();
  savedSettings_ = platform::AppSettings::shared();
  // Changes go into a copy; savedSettings_ has to stay as it was, because TearDown puts it back.
  auto settings = savedSettings_;
  const std::string nowhere = closed_->address();
  settings.collector = nowhere;
  settings.collectorHosts = {nowhere, nowhere, nowhere, nowhere, nowhere};
  settings.collectorConfigUrl = "http://" + nowhere + "/olvan_home/config/query";
  settings.collectorConfigTimeout = 1;
  platform::AppSettings::setShared(settings);
  reachability_ = std::make_unique<platform::Reachability>();
  reachability_->setStatus(platform::ReachabilityStatus::ReachableViaWiFi);
  center_ = std::make_unique<platform::NotificationCenter>();
  engine_ = std::make_unique<tracker::MsgProc>();
  defaults_ = std::make_unique<platform::UserDefaults>(platform::Sandbox::shared().library() / "tracker.plist");
  defaults_->setInteger("bootuptime", 1'699'000'000'000);
  // The tracker gets raw pointers here while the fixture keeps ownership of the engine,
  // reachability, notification center and defaults.
  tracker::Olvan::Collaborators c;
  c.engine = engine_.get();
  c.status = &tracker::ConUtil::sharedConUtil();
  c.reachability = reachability_.get();
  c.center = center_.get();
  c.defaults = defaults_.get();
  // The first value times 1000 equals the "bootuptime" stored in the defaults above; change the
  // two together.
  c.systemInfo = [] { return tracker::Environment::SystemInfo{1'699'000'000, "iPhone", "10.3.3"}; };
  olvan_ = tracker::Olvan::initWithArea(0, c);
  shell::ZQRStatistic::setTracker(olvan_);
  shell::ZLogger::share().setAppender(std::make_shared<CardViewsAppender>(&loggerLines));
}

// The screen bounds are read at this moment, so a test that selects another screen calls this
// afterwards. Both page and window are replaced, and views added to the former page are not on the
// new one.
void CardViewsFixture::makeWindow() {
  page = std::make_shared<uikit::ViewController>();
  window = std::make_shared<uikit::Window>(uikit::Screen::bounds());
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
}

std::vector<std::string> CardViewsFixture::statistics(const std::string& widgetName) const {
  std::vector<std::string> out;
  for (const auto& line : loggerLines) {
    // rfind with position 0 can match just at the start, which makes this a prefix test. The
    // closing bracket is part of the prefix, so a name does not match longer names that begin with
    // it.
    if (line.rfind("统计---[" + widgetName + "]", 0) == 0) out.push_back(line);
  }
  return out;
}

void CardViewsFixture::TearDown() {
  shell::ZLogger::share().setAppender(nullptr);
  shell::ZQRStatistic::setTracker(nullptr);
  olvan_.reset();
  engine_.reset();
  tracker::Olvan::resetShared();
  setCardUserFlags(nullptr);
  page.reset();
  window.reset();
  uikit::Application::reset();
  // These go after resetShared, since the tracker was given raw pointers to them.
  defaults_.reset();
  center_.reset();
  reachability_.reset();
  closed_.reset();
  platform::AppSettings::setShared(savedSettings_);
  RuntimeFixture::TearDown();
}

}  // namespace qf::cards::test
