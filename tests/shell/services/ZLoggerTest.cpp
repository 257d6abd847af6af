/*
 * Drives the shared logger from the level filter through an appender to the written text, checking
 * which calls get through, how the layout frames a message, and how the file appender creates,
 * rolls over and removes its log. The logger is one object for the whole process, so a test
 * installs the appender and level it needs and the fixture resets both afterwards. What the file
 * appender does on disk is read after runUntilIdle(), and expected entries are rebuilt with a
 * second layout, which works because the clock is fixed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/Device.h"
#include "platform/runtime/Sandbox.h"
#include "shell/services/ZConsoleAppender.h"
#include "shell/services/ZFileAppender.h"
#include "shell/services/ZLogger.h"
#include "tests/shell/services/CapturingAppender.h"
#include "tests/shell/services/ShellServicesFixture.h"
#include "tests/support/runtime/PersonFolder.h"

namespace qf::shell::testing {
namespace {

namespace fs = std::filesystem;

class ZLoggerTest : public ShellServicesFixture {
 protected:
  void SetUp() override {
    ShellServicesFixture::SetUp();
    // A zone far from Beijing's: midnight UTC on 1 January is 19:00 of the day before in New York,
    // so a layout that used the device's zone would fail the 08:00 check.
    platform::Device::current().timeZoneId = "America/New_York";
    // Some tests open the log path directly, and an ofstream does not create missing folders.
    fs::create_directories(platform::Sandbox::shared().documents());
  }
  void TearDown() override {
    // The logger outlives the test; an appender left installed would receive the lines of
    // whichever test runs next.
    ZLogger::share().setAppender(nullptr);
    ZLogger::share().setLevel(0);
    ShellServicesFixture::TearDown();
  }

  // Returns the log byte for byte. A log that does not exist reads as an empty string, so
  // existence has to be checked separately.
  static std::string fileText() {
    std::ifstream in(ZFileAppender::logPath(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

TEST_F(ZLoggerTest, LevelsBelowTheThresholdAreDroppedAndShowLevelFollowsEveryCall) {
  auto capture = std::make_shared<CapturingAppender>();
  auto& logger = ZLogger::share();
  logger.setAppender(capture);
  logger.setLevel(2);
  struct Case {
    int64_t level;
    bool handled;
  };
  // The threshold is 2, yet -1 is handled, so the filter is not a plain "level >= threshold".
  // Level 9, beyond the named levels, passes too.
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {-1, true}, {9, true}};
  for (const auto& c : cases) {
    capture->entries.clear();
    logger.log(c.level, "m");
    EXPECT_EQ(logger.showLevel(), c.level);
    // Fatal on mismatch, because entries[0] is read next and must exist.
    ASSERT_EQ(capture->entries.size(), c.handled ? 1u : 0u) << "level " << c.level;
    if (c.handled) {
      EXPECT_EQ(capture->entries[0].level, c.level);
    }
  }
}

TEST_F(ZLoggerTest, WithoutAppenderNothingHappens) {
  ZLogger::share().setAppender(nullptr);
  ZLogger::share().log(3, "lost");
  EXPECT_EQ(ZLogger::share().showLevel(), 3);
}

TEST_F(ZLoggerTest, StartUpConfigurationWritesNothingAnywhere) {
  // Lists every regular file with its size, so an append shows as well as a new file. Directory
  // iteration has no fixed order, hence the sort before two lists are compared.
  auto files = [this] {
    std::vector<std::pair<std::string, uintmax_t>> out;
    for (const auto& entry : fs::recursive_directory_iterator(sandboxRoot())) {
      if (entry.is_regular_file()) out.emplace_back(entry.path().string(), entry.file_size());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  ZLogger::config();
  auto& logger = ZLogger::share();
  EXPECT_EQ(logger.level(), 0);
  EXPECT_NE(std::dynamic_pointer_cast<ZConsoleAppender>(logger.appender()), nullptr);
  // Taken after config(), so the comparison covers the two log calls; the log file's absence is
  // checked on its own below.
  const auto before = files();
  logger.log(0, "debug line");
  logger.log(4, "fatal line");
  runUntilIdle();
  EXPECT_EQ(files(), before) << "nothing was written under the sandbox";
  EXPECT_FALSE(fs::exists(ZFileAppender::logPath()));
}

TEST_F(ZLoggerTest, LayoutNamesTheLevelAndTheBeijingTime) {
  ZLayout layout;
  EXPECT_EQ(layout.contentType(), "NSString");
  EXPECT_EQ(ZLayout::levelStr(0), "Debug");
  EXPECT_EQ(ZLayout::levelStr(4), "Fatal");
  EXPECT_EQ(ZLayout::levelStr(5), "");
  EXPECT_EQ(ZLayout::levelStr(-1), "");
  // 2026-01-01 00:00 UTC on the fixed clock is 08:00 in Beijing.
  std::string entry = layout.strOfhandledMessage("hello", 2);
  // Stops after the seconds and a space; what follows them in the entry is not pinned, apart from
  // the two closing newlines.
  const std::string head = "\n\n----------Warn--------------------\nhello\n-------------------2026-01-01 08:00:00 ";
  EXPECT_EQ(entry.substr(0, head.size()), head);
  EXPECT_EQ(entry.substr(entry.size() - 2), "\n\n");
  // Level -1 has an empty name, so the dashes on both sides of it join into one run.
  EXPECT_EQ(layout.header(-1), "\n\n------------------------------\n");
  ZLogger::share().setAppender(nullptr);
  ZLogger::share().log(3, "dropped, but its level is the one being handled");
  // Without an argument the level comes from the shared logger's showLevel, which the call above
  // set to 3 although nothing handled the message.
  EXPECT_EQ(layout.levelStr(), "Error");
}

TEST_F(ZLoggerTest, FileAppenderWritesEntriesAndRollsOverPastTheThreshold) {
  auto appender = std::make_shared<ZFileAppender>(std::make_shared<ZLayout>());
  EXPECT_DOUBLE_EQ(appender->threshold(), 6.0);
  auto& logger = ZLogger::share();
  logger.setAppender(appender);
  logger.setLevel(0);

  logger.log(3, "first");
  logger.log(0, "later call");  // changes showLevel before the first entry is written
  runUntilIdle();
  const std::string text = fileText();
  ZLayout layout;
  // The heading appears once, at the start of the file, and the entries follow in call order.
  EXPECT_EQ(text, "日志文件" + layout.strOfhandledMessage("first", 3) + layout.strOfhandledMessage("later call", 0));
  EXPECT_NE(text.find("----------Error----"), std::string::npos) << "the entry names its own level";
  struct stat st {};
  ASSERT_EQ(::stat(ZFileAppender::logPath().c_str(), &st), 0);
  // The mask keeps the permission bits: the owner may read and write, nobody else has access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Entries of 1000 bytes: the seventh crosses 6000 bytes, is written, and the file goes.
  const std::string big(1000, 'x');
  // Five entries of 1000 bytes plus their frames, the heading and the two short entries stay below
  // 6000. The sixth makes 6000 bytes of message text alone, so its frames push the file past the
  // limit.
  for (int i = 0; i < 5; ++i) logger.log(1, big);
  runUntilIdle();
  ASSERT_TRUE(fs::exists(ZFileAppender::logPath()));
  EXPECT_LT(fs::file_size(ZFileAppender::logPath()), 6000u);
  logger.log(1, big);
  runUntilIdle();
  EXPECT_FALSE(fs::exists(ZFileAppender::logPath()));
  logger.log(1, "again");
  runUntilIdle();
  // The first entry after a roll-over starts a fresh file, heading included.
  EXPECT_EQ(fileText(), "日志文件" + layout.strOfhandledMessage("again", 1));
}

TEST_F(ZLoggerTest, ANewFileAppenderRemovesAnOldLog) {
  { std::ofstream(ZFileAppender::logPath()) << "old"; }
  auto appender = std::make_shared<ZFileAppender>(std::make_shared<ZLayout>());
  runUntilIdle();
  EXPECT_FALSE(fs::exists(ZFileAppender::logPath()));
}

// The appender removes its own log by its name in a Documents of the
// client's: a link at that name goes as a link, and a log.text in a person's
// folder that Documents links to stays.
TEST_F(ZLoggerTest, RemovingTheLogNeverReachesThroughALink) {
  const fs::path documents = platform::Sandbox::shared().documents();
  struct Case {
    const char* name;
    fs::path link;  // to the person's folder, or to the log.text in it
    bool toFolder;
  } cases[] = {{"a link at the log's name", ZFileAppender::logPath(), false}, {"Documents a link", documents, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qf::testing::PersonFolder person(sandboxRoot() / ("person" + std::to_string(++n)));
    // Clears what stands at the path, since a symlink cannot be made over an existing entry. For
    // the second case that is the Documents folder from SetUp.
    fs::remove_all(c.link);
    if (c.toFolder) {
      fs::create_directory_symlink(person.path(), c.link);
    } else {
      fs::create_symlink(person.path() / "log.text", c.link);
    }
    auto appender = std::make_shared<ZFileAppender>(std::make_shared<ZLayout>());
    // Constructing the appender already removes an old log; this call runs on top of it, and
    // neither may touch the person's file.
    appender->uploadLog(true);
    runUntilIdle();
    person.expectUntouched();
    // The expected value differs by case: the link at the log's name is gone (false), while
    // Documents is still a link (true).
    EXPECT_EQ(fs::is_symlink(c.link), c.toFolder) << "a link at the log's own name goes as a link";
    fs::remove(c.link);
  }
}

TEST_F(ZLoggerTest, FileErrorsAreSilent) {
  // With a regular file at the Documents path, no file below it can be opened or created.
  fs::remove_all(platform::Sandbox::shared().documents());
  { std::ofstream(platform::Sandbox::shared().documents()) << "a file where the folder should be"; }
  auto appender = std::make_shared<ZFileAppender>(std::make_shared<ZLayout>());
  appender->handleMessage("nowhere to go", 0);
  runUntilIdle();
  // There is no result to inspect; the test passes if nothing above throws or crashes.
  SUCCEED();
}

TEST_F(ZLoggerTest, StringWithFormat) {
  EXPECT_EQ(ZLogger::stringWithFormat("%s-%d", "a", 7), "a-7");
  EXPECT_EQ(ZLogger::stringWithFormat("%s", ""), "");
}

}  // namespace
}  // namespace qf::shell::testing
