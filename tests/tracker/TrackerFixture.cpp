/*
 * Gives a tracker test its own temporary directory, shared platform state reset to known values,
 * and an engine built on request. SetUp replaces the run loop, item store, settings and log sink
 * before the test body can build an engine; TearDown destroys the engine before it resets the loop
 * and removes the sink. Log lines reach log_ through that sink, and both the sink and the query
 * methods take logMutex_.
 */
#include "tests/tracker/TrackerFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/runtime/SecureItemStore.h"
#include "tracker/ConUtil.h"
#include "tracker/KitUtil.h"

namespace qf::tracker::testing {

void TrackerFixture::SetUp() {
  ::umask(022);
  std::random_device rd;
  // Two random numbers in the name keep test processes that run side by side out of one another's
  // directories.
  root_ = std::filesystem::temp_directory_path() / ("tracker-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(root_);
  platform::Sandbox::shared().setRoot(root_);
  platform::RunLoop::resetMain(platform::RunLoop::Mode::Virtual);
  platform::RunLoop::main().setWallSeconds(1'700'000'000.0);
  platform::SecureItemStore::setSharedStorage(platform::SecureItemStore::Storage::Memory);
  platform::SecureItemStore::clearMemoryStorage();
  platform::SecureItemStore::resetShared();
  resetKitValues();
  ConUtil::sharedConUtil().setNwStatus(1);
  setLogSink([this](const std::string& line) {
    std::lock_guard lock(logMutex_);
    log_.push_back(line);
  });
  // A loopback address, so a test that names no collector sends nothing off the machine.
  useCollector("127.0.0.1:9");
}

void TrackerFixture::TearDown() {
  engine_.reset();
  platform::RunLoop::resetMain(platform::RunLoop::Mode::Virtual);
  // The sink captured this, so it must be replaced before the fixture is destroyed.
  setLogSink(nullptr);
  setAuidStore(nullptr);
  platform::AppSettings::setShared(platform::AppSettings{});
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void TrackerFixture::exitChild(bool ok) {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  ::_exit(ok ? 0 : 1);
}

void TrackerFixture::useCollector(const std::string& address, double timeoutSeconds) {
  platform::AppSettings settings;
  settings.collector = address;
  settings.collectorHosts = {address, address, address, address, address};
  settings.collectorTimeouts = {timeoutSeconds, timeoutSeconds, timeoutSeconds};
  setSettings(settings);
}

void TrackerFixture::setSettings(platform::AppSettings settings) {
  platform::AppSettings::setShared(std::move(settings));
  setArea(0);
}

MsgProc& TrackerFixture::engine(size_t queueBound, size_t receiveErrorBound) {
  MsgProc::Options options;
  options.queueBound = queueBound;
  options.receiveErrorBound = receiveErrorBound;
  options.walkPause = [this](double) {
    ++walkPauses_;
    if (onWalkPause_) onWalkPause_();
  };
  // The new engine is constructed before the assignment destroys the old one, so for a moment both
  // exist. Call dropEngine first where that matters; references from earlier calls dangle
  // afterwards.
  engine_ = std::make_unique<MsgProc>(options);
  return *engine_;
}

void TrackerFixture::drain() {
  auto& loop = platform::RunLoop::main();
  // The cap stops a task that keeps rescheduling itself from hanging the test.
  for (int i = 0; i < 10000 && loop.pendingCount() > 0; ++i) loop.advance(1.0);
  loop.runUntilIdle();
}

std::vector<std::string> TrackerFixture::logLines() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

bool TrackerFixture::logged(const std::string& line) const { return countLogged(line) > 0; }

size_t TrackerFixture::countLogged(const std::string& line) const {
  std::lock_guard lock(logMutex_);
  return size_t(std::count(log_.begin(), log_.end(), line));
}

std::filesystem::path TrackerFixture::unsent() const { return platform::Sandbox::shared().documents() / "Unsent"; }

std::vector<std::string> TrackerFixture::spoolFiles() const {
  std::vector<std::string> files;
  std::error_code ec;
  // The engine may rename or remove a file while this looks (the killed
  // case's child counts its files while its engine writes them): nothing here
  // may look at a file twice, so a path is made relative by its text and its
  // type read from the listing.
  const std::filesystem::path base = unsent();
  // A spool that does not exist sets ec in the constructor, so the result is an empty list, not an
  // exception.
  for (std::filesystem::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) files.push_back(it->path().lexically_relative(base).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace qf::tracker::testing
