#include "web/chat/dataManager.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "foundation/NSDateCommon.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Image.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/web/chat/ChatStoreReader.h"
#include "web/chat/ZQRChatAcceptModel.h"

namespace qf::web::chat {
namespace {

namespace fs = std::filesystem;
using ModelPtr = std::shared_ptr<ZQRChatAcceptModel>;

constexpr double kDay = 86400;

class dataManagerTest : public qf::testing::RuntimeFixture {
 protected:
  fs::path storePath() const { return platform::Sandbox::shared().documents() / dataManager::kFileName; }

  // A new sandbox root: the store opens its file anew.
  void freshSandbox(int round) const {
    platform::Sandbox::shared().setRoot(sandboxRoot() / ("round" + std::to_string(round)));
  }

  static ModelPtr message(const std::string& uid, const std::string& time, const std::string& content) {
    auto model = ZQRChatAcceptModel::make();
    model->uid = uid;
    model->type = 2007;
    model->time = time;
    model->setContent(content);
    return model;
  }
  static std::string timeAgo(double seconds) {
    const auto now = platform::RunLoop::main().wallNow();
    return foundation::string(now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::duration<double>(seconds)));
  }
  static std::vector<std::string> contents(const std::vector<ModelPtr>& page) {
    std::vector<std::string> out;
    for (const auto& m : page) out.push_back(m->content().value_or("-"));
    return out;
  }
  static ModelPtr anchor(const std::string& uid) {
    auto a = ZQRChatAcceptModel::make();
    a->uid = uid;
    return a;
  }
};

TEST_F(dataManagerTest, InsertedMessageReadsBackWithEveryAttribute) {
  auto model = ZQRChatAcceptModel::make();
  model->uid = "u'1";
  model->type = 20141;
  model->number = 12;
  model->consumerId = "666666";
  model->consumerName = "Sure";
  model->setContent("");
  model->sessionId = "s-1";
  model->channelConnectId = "cc";
  model->param = "p";
  model->agentName = "Bo";
  model->time = "2025-12-31 23:00:00'";
  model->channelType = "web";
  model->agentId = "a9";
  model->clientMsgId = "c1";
  model->originlwdith = 123.456789;
  model->dealWithHeight = 0.1;
  model->setSendSucessState(1);
  model->strURl = "20251231230000000-0a0b0c0d";
  model->iamgeIsShu = true;
  dataManager::sharedManager()->insertSingleChatData(model);
  ASSERT_TRUE(model->storeId);

  auto page = dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("u'1"));
  ASSERT_EQ(page.size(), 1u);
  const auto& back = *page.front();
  EXPECT_EQ(back.storeId, model->storeId);
  EXPECT_EQ(back.uid, "u'1");
  EXPECT_EQ(back.type, 20141);
  EXPECT_EQ(back.number, 12);
  EXPECT_EQ(back.consumerId, "666666");
  EXPECT_EQ(back.consumerName, "Sure");
  EXPECT_EQ(back.content(), " ");
  EXPECT_EQ(back.sessionId, "s-1");
  EXPECT_EQ(back.channelConnectId, "cc");
  EXPECT_EQ(back.param, "p");
  EXPECT_EQ(back.agentName, "Bo");
  EXPECT_EQ(back.time, "2025-12-31 23:00:00'");
  EXPECT_EQ(back.channelType, "web");
  EXPECT_EQ(back.agentId, "a9");
  EXPECT_EQ(back.clientMsgId, std::nullopt) << "not stored";
  EXPECT_EQ(back.originlwdith, static_cast<double>(123.456789f));
  EXPECT_EQ(back.dealWithHeight, static_cast<double>(0.1f));
  EXPECT_EQ(back.sendSucessState(), 1);
  EXPECT_TRUE(back.isPrompt());
  EXPECT_EQ(back.strURl, "20251231230000000-0a0b0c0d");
  EXPECT_TRUE(back.iamgeIsShu);

  struct stat st {};
  ASSERT_EQ(::stat(storePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(dataManagerTest, PagesWalkTheHistoryNewestFirstWithoutLossOrRepeat) {
  // 40 rows of A over 20 seconds, two to a second, and 5 of B among them.
  std::vector<std::string> all;
  for (int i = 0; i < 40; ++i) {
    const std::string content = "A" + std::to_string(i);
    dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(100 - i / 2), content));
    all.insert(all.begin(), content);
    if (i % 8 == 0) dataManager::sharedManager()->insertSingleChatData(message("B", timeAgo(100 - i / 2), "B"));
    // Messages without a time come after every timed one, the last filed first.
    if (i % 20 == 0) {
      auto untimed = message("A", "", "U" + std::to_string(i));
      untimed->time.reset();
      dataManager::sharedManager()->insertSingleChatData(untimed);
      all.insert(all.end() - i / 20, "U" + std::to_string(i));
    }
  }
  auto store = dataManager::sharedManager();
  auto first = store->selectDataWithUid("1", 15, *anchor("A"));
  ASSERT_EQ(first.size(), 15u);
  EXPECT_EQ(first.front()->content(), "A39");

  std::vector<std::string> seen = contents(first);
  auto page = first;
  // 42 rows make three pages: a fourth that is not empty repeats one.
  for (int pages = 1; !page.empty(); ++pages) {
    ASSERT_LE(pages, 3) << "the walk does not end";
    auto next = store->selectDataWithUid("1", 50, *page.back());
    EXPECT_LE(next.size(), 15u);
    for (const auto& c : contents(next)) seen.push_back(c);
    page = next;
  }
  EXPECT_EQ(seen, all);

  // An anchor without its row id pages by time alone.
  auto byTime = anchor("A");
  byTime->time = first.back()->time;
  auto older = store->selectDataWithUid("1", 15, *byTime);
  ASSERT_FALSE(older.empty());
  for (const auto& m : older) {
    ASSERT_TRUE(m->time);
    EXPECT_LT(*m->time, *byTime->time);
  }

  auto b = store->selectDataWithUid("1", 15, *anchor("B"));
  EXPECT_EQ(b.size(), 5u);
  EXPECT_EQ(store->selectDataWithUid("1", 15, *anchor("C")).size(), 0u);
}

TEST_F(dataManagerTest, PurgeFollowsTheRowInsertedLast) {
  struct Case {
    const char* name;
    std::string lastTime;
    bool purged;
  };
  const Case cases[] = {
      {"15 days old", timeAgo(15 * kDay + 3600), false},
      {"16 days old", timeAgo(16 * kDay), true},
      {"time does not read", "yesterday", false},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshSandbox(++round);
    auto picture = ZQRChatAcceptModel::make();
    picture->uid = "A";
    picture->time = timeAgo(60 * kDay);
    picture->saveData(uikit::Image::solid(uikit::Color::black(), {4, 4}));
    const auto file = platform::Sandbox::shared().caches() / ZQRChatAcceptModel::kImageFolder / *picture->strURl;
    // One call, so that no purge runs between the rows.
    dataManager::sharedManager()->insertMoneyChatData(
        {picture, message("B", timeAgo(40 * kDay), "b"), message("A", c.lastTime, "last")});

    auto store = dataManager::sharedManager();
    const size_t left = store->selectDataWithUid("1", 15, *anchor("A")).size() +
                        store->selectDataWithUid("1", 15, *anchor("B")).size();
    EXPECT_EQ(left, c.purged ? 0u : 3u);
    EXPECT_EQ(fs::exists(file), !c.purged);
  }
  freshSandbox(++round);
  EXPECT_TRUE(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A")).empty()) << "empty store";
}

TEST_F(dataManagerTest, DaysAreWholeAndCutTowardZero) {
  const auto at = [](double seconds) {
    const auto now = platform::RunLoop::main().wallNow();
    return std::pair(now, foundation::string(now - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                    std::chrono::duration<double>(seconds))));
  };
  for (const auto& [seconds, days] : {std::pair(86399.0, 0), std::pair(86400.0, 1), std::pair(-86399.0, 0),
                                      std::pair(-86400.0, -1), std::pair(16 * kDay, 16)}) {
    auto [now, text] = at(seconds);
    EXPECT_EQ(dataManager::calcDaysFromBegin(now, text), days) << seconds;
  }
  EXPECT_EQ(dataManager::calcDaysFromBegin(platform::RunLoop::main().wallNow(), "2017-03-05"), std::nullopt);
}

TEST_F(dataManagerTest, NoStoreUntilItsFolderIsWritableAndACorruptFileIsSetAside) {
  // Documents is a file: there is no store.
  const auto documents = sandboxRoot() / "Documents";
  fs::remove_all(documents);
  { std::ofstream(documents) << "x"; }
  auto store = dataManager::sharedManager();
  auto lost = message("A", timeAgo(10), "lost");
  store->insertSingleChatData(lost);
  EXPECT_FALSE(lost->storeId);
  EXPECT_TRUE(store->selectDataWithUid("1", 15, *anchor("A")).empty());

  fs::remove(documents);
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(5), "kept"));
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            std::vector<std::string>{"kept"});

  freshSandbox(1);
  { std::ofstream(storePath(), std::ios::binary) << std::string(4096, 'z'); }
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(5), "fresh"));
  EXPECT_TRUE(fs::exists(storePath().string() + ".corrupt"));
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            std::vector<std::string>{"fresh"});
}

TEST_F(dataManagerTest, LockedStoreLosesWhatComesMeanwhileWithoutFailing) {
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(10), "first"));
  advance(0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto lost = message("A", timeAgo(5), "lost");
  dataManager::sharedManager()->insertSingleChatData(lost);
  EXPECT_FALSE(lost->storeId);
  EXPECT_TRUE(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A")).empty());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(4), "kept"));
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"kept", "first"}));
}

// Rows filed one after another in a turn go to the file in one commit once
// the turns queued behind it have run; until then another reader sees the
// store as it was, and the store's own pages already hold them.
TEST_F(dataManagerTest, RowsOfABurstAreCommittedTogetherAfterTheirTurns) {
  auto storedRows = [this] {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> held(other, &sqlite3_close);
    int rows = -1;
    sqlite3_exec(
        other, "SELECT count(*) FROM ZQRChatAcceptEntity",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::atoi(values[0]);
          return 0;
        },
        &rows, nullptr);
    return rows;
  };
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(30), "before"));
  advance(0);
  ASSERT_EQ(storedRows(), 1);
  for (int i = 0; i < 3; ++i) dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(20 - i), "m" + std::to_string(i)));
  EXPECT_EQ(storedRows(), 1);
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"m2", "m1", "m0", "before"}));
  advance(0);
  EXPECT_EQ(storedRows(), 4);
  // A list filed meanwhile commits the open batch first.
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(10), "single"));
  dataManager::sharedManager()->insertMoneyChatData({message("A", timeAgo(5), "listed")});
  EXPECT_EQ(storedRows(), 6);
}

// Another sandbox (a user or environment switch) closes the store before
// the burst's turn is over: its rows are committed, not dropped.
TEST_F(dataManagerTest, ClosingTheStoreCommitsTheOpenBatch) {
  freshSandbox(0);
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(20), "m0"));
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(10), "m1"));
  freshSandbox(1);
  ASSERT_TRUE(dataManager::sharedManager()->hasStore());
  advance(0);
  freshSandbox(0);
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"m1", "m0"}));
}

// SQLite hands a rolled-back row id out again, so a burst whose commit
// fails keeps none: its messages are filed again ahead of the next batch,
// and one that fails a second time, or whose store closes first, is said
// lost in one Warning.
TEST_F(dataManagerTest, ABatchWhoseCommitFailsKeepsNoRowIdsAndIsFiledAgain) {
  freshSandbox(0);
  auto store = dataManager::sharedManager();
  store->insertSingleChatData(message("A", timeAgo(60), "first"));
  advance(0);
  auto lostReports = [] {
    size_t count = 0;
    for (const auto& report : platform::Runtime::reports()) {
      if (report.message.find("could not keep 1 message") != std::string::npos) ++count;
    }
    return count;
  };
  platform::Runtime::clearReports();

  std::vector<ModelPtr> burst{message("A", timeAgo(50), "b0"), message("A", timeAgo(49), "b1")};
  {
    ChatStoreReader reader(storePath());
    ASSERT_TRUE(reader.reading());
    for (const auto& m : burst) {
      m->undecoded = true;
      store->insertSingleChatData(m);
      ASSERT_TRUE(m->storeId) << "filed in the open batch";
    }
    advance(0);
    for (const auto& m : burst) EXPECT_FALSE(m->storeId) << m->content().value_or("-");
  }
  auto later = message("A", timeAgo(40), "later");
  later->undecoded = true;
  store->insertSingleChatData(later);
  advance(0);
  ASSERT_TRUE(burst[0]->storeId && burst[1]->storeId && later->storeId);
  EXPECT_EQ(std::set<int64_t>({*burst[0]->storeId, *burst[1]->storeId, *later->storeId}).size(), 3u);
  // Each decoding lands in its own message's row.
  EXPECT_TRUE(store->setDecoded(*burst[0]->storeId, "B0"));
  EXPECT_TRUE(store->setDecoded(*later->storeId, "LATER"));
  advance(0);
  EXPECT_EQ(contents(store->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"LATER", "b1", "B0", "first"}));
  EXPECT_EQ(lostReports(), 0u);

  // Refused twice: lost, said once; the one refused once goes with the
  // store when another user's opens.
  auto twice = message("A", timeAgo(30), "twice");
  auto once = message("A", timeAgo(20), "once");
  {
    ChatStoreReader reader(storePath());
    ASSERT_TRUE(reader.reading());
    store->insertSingleChatData(twice);
    advance(0);
    store->insertSingleChatData(once);
    advance(0);
  }
  EXPECT_FALSE(twice->storeId);
  EXPECT_FALSE(once->storeId);
  EXPECT_EQ(lostReports(), 1u);
  freshSandbox(1);
  ASSERT_TRUE(store->hasStore());
  EXPECT_EQ(lostReports(), 2u);
  EXPECT_TRUE(store->selectDataWithUid("1", 15, *anchor("A")).empty());
  freshSandbox(0);
  EXPECT_EQ(contents(store->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"LATER", "b1", "B0", "first"}));
}

// A list whose commit fails keeps no row ids either.
TEST_F(dataManagerTest, ListInsertIsOneTransaction) {
  std::vector<ModelPtr> list;
  for (int i = 0; i < 3; ++i) list.push_back(message("A", timeAgo(10 - i), "m" + std::to_string(i)));
  dataManager::sharedManager()->insertMoneyChatData(list);
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"m2", "m1", "m0"}));

  std::vector<ModelPtr> refused{message("A", timeAgo(5), "r0"), message("A", timeAgo(4), "r1")};
  {
    ChatStoreReader reader(storePath());
    ASSERT_TRUE(reader.reading());
    dataManager::sharedManager()->insertMoneyChatData(refused);
  }
  for (const auto& m : refused) EXPECT_FALSE(m->storeId);
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"m2", "m1", "m0"}));
}

// A store written before undecoded messages were kept reads as it did,
// every row decoded, and takes undecoded rows from then on; a decoding
// replaces such a row's text once, in place.
TEST_F(dataManagerTest, AnOlderStoreReadsAsBeforeAndKeepsUndecodedRowsUntilTheyAreDecoded) {
  {
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &old), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE ZQRChatAcceptEntity(id INTEGER PRIMARY KEY AUTOINCREMENT, agentId TEXT, "
                           "agentName TEXT, channelConnectId TEXT, channelType TEXT, consumerId TEXT, consumerName "
                           "TEXT, content TEXT, dealWithHeight REAL, imageIsShu INTEGER, isPrompt INTEGER, number "
                           "INTEGER, originlwdith REAL, param TEXT, sendSucessState INTEGER, sessionId TEXT, strURl "
                           "TEXT, time TEXT, type INTEGER, uid TEXT);"
                           "INSERT INTO ZQRChatAcceptEntity(content, time, type, uid) VALUES('old', '" +
        timeAgo(60) + "', 2007, 'A');";
    ASSERT_EQ(sqlite3_exec(old, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(old);
  }
  auto store = dataManager::sharedManager();
  auto unread = message("A", timeAgo(30), "x9q");
  unread->undecoded = true;
  store->insertSingleChatData(unread);
  store->insertSingleChatData(message("A", timeAgo(20), "new"));
  ASSERT_TRUE(unread->storeId);

  auto page = store->selectDataWithUid("1", 15, *anchor("A"));
  EXPECT_EQ(contents(page), (std::vector<std::string>{"new", "x9q", "old"}));
  ASSERT_EQ(page.size(), 3u);
  EXPECT_FALSE(page[0]->undecoded);
  EXPECT_TRUE(page[1]->undecoded);
  EXPECT_FALSE(page[2]->undecoded) << "an older row was decoded when filed";
  auto waiting = store->undecodedRows("A", 10);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0]->storeId, unread->storeId);
  EXPECT_TRUE(store->undecodedRows("B", 10).empty());

  EXPECT_TRUE(store->setDecoded(*unread->storeId, "read"));
  EXPECT_FALSE(store->setDecoded(*unread->storeId, "again")) << "decoded once";
  EXPECT_TRUE(store->undecodedRows("A", 10).empty());
  EXPECT_EQ(contents(store->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"new", "read", "old"}));
}

}  // namespace
}  // namespace qf::web::chat
