#include "web/chat/dataManager.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/NSDateCommon.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/Image.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/web/chat/ChatStoreConnection.h"
#include "tests/web/chat/ChatStoreDisk.h"
#include "tests/web/chat/ChatStoreLock.h"
#include "tests/web/chat/UserFileModes.h"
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
  // The rows another process reads in the file: committed ones only, in
  // filing order.
  std::vector<std::tuple<int64_t, std::string, bool>> committedRows() const {
    std::vector<std::tuple<int64_t, std::string, bool>> rows;
    sqlite3* other = nullptr;
    if (sqlite3_open_v2(storePath().c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(other, "SELECT id, content, undecoded FROM ZQRChatAcceptEntity ORDER BY id", -1, &s,
                         nullptr);
      while (s && sqlite3_step(s) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        rows.emplace_back(sqlite3_column_int64(s, 0), text ? text : "", sqlite3_column_int(s, 2) != 0);
      }
      sqlite3_finalize(s);
    }
    sqlite3_close_v2(other);
    return rows;
  }
  static size_t reportsSaying(const std::string& text) {
    size_t count = 0;
    for (const auto& report : platform::Runtime::reports())
      count += report.message.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
  static size_t lostWarnings() { return reportsSaying("could not keep"); }
  std::vector<std::string> committedContents() const {
    std::vector<std::string> out;
    for (const auto& row : committedRows()) out.push_back(std::get<1>(row));
    return out;
  }
  // The store closes (another sandbox's opens) and the current sandbox is
  // `round` again: the next call opens its store as a new start would.
  void closeStore(int round) const {
    freshSandbox(round + 10000);
    EXPECT_TRUE(dataManager::sharedManager()->hasStore());
    freshSandbox(round);
  }
  // Messages handed one a turn.
  std::vector<ModelPtr> handBurst(int count, const std::string& tag, size_t padding = 0) const {
    std::vector<ModelPtr> burst;
    for (int i = 0; i < count; ++i) {
      burst.push_back(message("A", timeAgo(1000 - i), tag + std::to_string(i) + std::string(padding, '.')));
      dataManager::sharedManager()->insertSingleChatData(burst.back());
      advance(0);
    }
    return burst;
  }
  static std::vector<std::string> contentsOf(std::vector<std::string> before, const std::vector<ModelPtr>& burst) {
    for (const auto& m : burst) before.push_back(*m->content());
    return before;
  }
  // What a decoder's answer does: the model takes the text, the store its row.
  static void decode(const ModelPtr& model, const std::string& text) {
    model->setContent(text);
    model->undecoded = false;
    dataManager::sharedManager()->setDecoded(model);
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

  // The file and its write-ahead log are the user's alone.
  for (const auto& file : {storePath(), fs::path(storePath().string() + "-wal")}) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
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

TEST_F(dataManagerTest, ACorruptFileIsSetAsideAndANewStoreStarted) {
  { std::ofstream(storePath(), std::ios::binary) << std::string(4096, 'z'); }
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(5), "fresh"));
  EXPECT_TRUE(fs::exists(storePath().string() + ".corrupt"));
  EXPECT_EQ(contents(dataManager::sharedManager()->selectDataWithUid("1", 15, *anchor("A"))),
            std::vector<std::string>{"fresh"});
}

// A store that refuses for a while (its file full, another process holding
// its write lock, commits that fail, a folder that cannot hold it) keeps
// every message of a burst that comes meanwhile waiting, decoded or not as
// its decoder answered, and files each once, in the order it came, after
// the refusal ends, without a word. Where the store closes first (another
// sandbox's opens), one Warning says how many it could not keep, and none
// of them is filed after, also when its decoding answers then.
TEST_F(dataManagerTest, EveryMessageOfABurstIsKeptOnceWhateverRefusesTheStoreForAWhile) {
  enum class Kind { Full, Locked, CommitsFail, NoFolder };
  struct Case {
    const char* name;
    Kind kind;
    bool closesFirst;
  };
  const Case cases[] = {
      {"the file is full", Kind::Full, false},
      {"the file is full, the store closes first", Kind::Full, true},
      {"another process holds the write lock", Kind::Locked, false},
      {"another process holds the write lock, the store closes first", Kind::Locked, true},
      {"commits fail", Kind::CommitsFail, false},
      {"commits fail, the store closes first", Kind::CommitsFail, true},
      {"the folder cannot hold the store", Kind::NoFolder, false},
      {"the folder cannot hold the store, the store closes first", Kind::NoFolder, true},
  };
  constexpr int kBurst = 20;
  // Each row needs a page of its own: a full file refuses at once.
  const std::string padding(2500, '.');
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshSandbox(++round);
    ChatStoreConnection connection;
    std::unique_ptr<ChatStoreLock> lock;
    const auto documents = platform::Sandbox::shared().documents();
    if (c.kind == Kind::NoFolder) {
      fs::remove_all(documents);
      std::ofstream(documents) << "x";
    }
    auto store = dataManager::sharedManager();
    ASSERT_EQ(store->hasStore(), c.kind != Kind::NoFolder);
    switch (c.kind) {
      case Kind::Full:
        ASSERT_TRUE(connection.fill());
        break;
      case Kind::Locked:
        lock = std::make_unique<ChatStoreLock>(storePath());
        ASSERT_TRUE(lock->holding());
        break;
      case Kind::CommitsFail:
        ASSERT_TRUE(connection.caught());
        connection.refuseCommits(true);
        break;
      case Kind::NoFolder:
        break;
    }
    platform::Runtime::clearReports();

    // One message a turn; the decoder answers for every third, a turn late.
    std::vector<ModelPtr> burst;
    for (int i = 0; i < kBurst; ++i) {
      auto m = message("A", timeAgo(100 - i), "#" + std::to_string(i) + padding);
      m->undecoded = true;
      dataManager::sharedManager()->insertSingleChatData(m);
      burst.push_back(m);
      if (i % 3 == 1) decode(burst[static_cast<size_t>(i - 1)], "read " + std::to_string(i - 1));
      advance(0);
    }
    // The retries meet the refusal.
    advance(5);
    const size_t waiting = store->messagesWaiting();
    ASSERT_GT(waiting, 0u) << "nothing was refused";
    EXPECT_EQ(lostWarnings(), 0u) << "said lost while the store is open";

    if (c.closesFirst) {
      freshSandbox(100 + round);
      ASSERT_TRUE(store->hasStore());
      EXPECT_EQ(lostWarnings(), 1u);
      EXPECT_TRUE(hasReport("could not keep " + std::to_string(waiting) + " message"));
    }
    switch (c.kind) {
      case Kind::Full:
        // The connection that was full went with its store.
        if (!c.closesFirst) {
          ASSERT_TRUE(connection.unfill());
        }
        break;
      case Kind::Locked:
        lock->release();
        break;
      case Kind::CommitsFail:
        connection.refuseCommits(false);
        break;
      case Kind::NoFolder:
        fs::remove(documents);
        break;
    }
    freshSandbox(round);
    ASSERT_TRUE(store->hasStore());
    // A decoding that answers after the store closed files nothing.
    decode(burst.back(), "read last");
    advance(2 * dataManager::kLastRetrySeconds + 1);

    std::vector<std::tuple<int64_t, std::string, bool>> expected;
    for (const auto& m : burst) {
      if (c.closesFirst && !m->storeId) continue;
      ASSERT_TRUE(m->storeId) << m->content()->substr(0, 4);
      expected.emplace_back(*m->storeId, *m->content(), m->undecoded);
    }
    auto rows = committedRows();
    if (c.closesFirst) {
      // The rows filed before it closed; a decoding still waiting went with
      // the store, and its row is decoded when a chat next opens.
      for (auto* list : {&rows, &expected})
        for (auto& row : *list) row = {std::get<0>(row), "", false};
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(expected.size(), c.closesFirst ? kBurst - waiting : size_t{kBurst});
    EXPECT_EQ(store->messagesWaiting(), 0u);
    EXPECT_EQ(lostWarnings(), c.closesFirst ? 1u : 0u);
  }
}

// The writes of a burst are committed a few at a time, so a process killed
// part way keeps all but the last few; the turns queued behind commit the
// rest. A list is committed before the call returns.
TEST_F(dataManagerTest, ABurstIsCommittedAFewWritesAtATime) {
  for (int i = 0; i < 20; ++i)
    dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(100 - i), "m" + std::to_string(i)));
  const size_t batch = dataManager::kBatchWrites;
  EXPECT_EQ(committedRows().size(), 20 / batch * batch);
  advance(0);
  EXPECT_EQ(committedRows().size(), 20u);
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(10), "single"));
  dataManager::sharedManager()->insertMoneyChatData({message("A", timeAgo(5), "listed")});
  EXPECT_EQ(committedRows().size(), 22u);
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

// SQLite hands a rolled-back row id out again, so a batch whose commit
// fails keeps none: a message that comes next takes one, and each decoding
// still lands in its own message's row.
TEST_F(dataManagerTest, ABatchWhoseCommitFailsKeepsNoRowIdsAndEachDecodingLandsInItsOwnRow) {
  ChatStoreConnection connection;
  auto store = dataManager::sharedManager();
  store->insertSingleChatData(message("A", timeAgo(60), "first"));
  advance(0);
  ASSERT_TRUE(connection.caught());

  std::vector<ModelPtr> burst{message("A", timeAgo(50), "b0"), message("A", timeAgo(49), "b1")};
  connection.refuseCommits(true);
  for (const auto& m : burst) {
    m->undecoded = true;
    store->insertSingleChatData(m);
    ASSERT_TRUE(m->storeId) << "filed in the open batch";
  }
  advance(0);
  for (const auto& m : burst) EXPECT_FALSE(m->storeId) << m->content().value_or("-");
  connection.refuseCommits(false);
  auto later = message("A", timeAgo(40), "later");
  later->undecoded = true;
  store->insertSingleChatData(later);
  advance(0);
  ASSERT_TRUE(burst[0]->storeId && burst[1]->storeId && later->storeId);
  EXPECT_EQ(std::set<int64_t>({*burst[0]->storeId, *burst[1]->storeId, *later->storeId}).size(), 3u);
  decode(burst[0], "B0");
  decode(later, "LATER");
  advance(0);
  EXPECT_EQ(contents(store->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"LATER", "b1", "B0", "first"}));
  EXPECT_EQ(lostWarnings(), 0u);
}

// A list the store refuses waits as single messages do, and is filed in
// its order once the store takes it.
TEST_F(dataManagerTest, AListTheStoreRefusesWaitsAndIsFiledInOrder) {
  ChatStoreConnection connection;
  ASSERT_TRUE(dataManager::sharedManager()->hasStore());
  std::vector<ModelPtr> list;
  for (int i = 0; i < 3; ++i) list.push_back(message("A", timeAgo(10 - i), "m" + std::to_string(i)));
  connection.refuseCommits(true);
  dataManager::sharedManager()->insertMoneyChatData(list);
  for (const auto& m : list) EXPECT_FALSE(m->storeId);
  EXPECT_TRUE(committedRows().empty());
  connection.refuseCommits(false);
  advance(dataManager::kFirstRetrySeconds);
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

  decode(unread, "read");
  // Another answer for the row, through a copy read back before, comes too late.
  decode(waiting[0], "again");
  EXPECT_TRUE(store->undecodedRows("A", 10).empty());
  EXPECT_EQ(contents(store->selectDataWithUid("1", 15, *anchor("A"))),
            (std::vector<std::string>{"new", "read", "old"}));
}

// A store that cannot be written as it opens (another user's file, a disk
// mounted read-only, a damaged file in a folder that takes no rename) keeps
// every message handed meanwhile waiting, files each, in order, once the
// store can be written, while the client runs, and the next start is
// writable from its beginning. The test meets file modes as a user's client
// does.
TEST_F(dataManagerTest, AStoreThatCannotBeWrittenAsItOpensKeepsEveryMessageOnceItCanBe) {
  enum class Kind { AnotherUsersFile, ReadOnlyMount, DamagedInAFixedFolder };
  const std::pair<const char*, Kind> cases[] = {
      {"the file is another user's until it is given back", Kind::AnotherUsersFile},
      {"the disk is mounted read-only for a while", Kind::ReadOnlyMount},
      {"the file is damaged and its folder takes no rename", Kind::DamagedInAFixedFolder},
  };
  int round = 0;
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    // Only root gives a file to another user.
    if (kind == Kind::AnotherUsersFile && ::geteuid() != 0) continue;
    freshSandbox(++round);
    ChatStoreDisk disk(storePath());
    const auto documents = platform::Sandbox::shared().documents();
    std::vector<std::string> before;
    if (kind == Kind::DamagedInAFixedFolder) {
      fs::create_directories(documents);
      std::ofstream(storePath(), std::ios::binary) << std::string(4096, 'z');
      ASSERT_EQ(::chmod(documents.c_str(), 0500), 0);
    } else {
      dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(2000), "old"));
      advance(0);
      closeStore(round);
      before.push_back("old");
    }
    if (kind == Kind::AnotherUsersFile) {
      ASSERT_EQ(::chown(storePath().c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chmod(storePath().c_str(), 0644), 0);
    }
    if (kind == Kind::ReadOnlyMount) disk.mountReadOnly(true);
    UserFileModes user;
    platform::Runtime::clearReports();

    auto burst = handBurst(20, "#");
    advance(5);
    ASSERT_EQ(dataManager::sharedManager()->messagesWaiting(), burst.size()) << "nothing was refused";
    switch (kind) {
      case Kind::AnotherUsersFile: {
        struct stat st {};
        ASSERT_EQ(::stat(storePath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << "another user's file changed";
        ASSERT_EQ(::chown(storePath().c_str(), ::geteuid(), ::getegid()), 0);
        break;
      }
      case Kind::ReadOnlyMount:
        disk.mountReadOnly(false);
        break;
      case Kind::DamagedInAFixedFolder:
        EXPECT_EQ(reportsSaying("cannot be set aside"), 1u);
        EXPECT_EQ(reportsSaying("set aside and a new one"), 0u);
        ASSERT_EQ(::chmod(documents.c_str(), 0700), 0);
        break;
    }
    advance(dataManager::kLastRetrySeconds + dataManager::kFirstRetrySeconds);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    EXPECT_EQ(committedContents(), contentsOf(before, burst));
    EXPECT_EQ(reportsSaying("set aside and a new one"), kind == Kind::DamagedInAFixedFolder ? 1u : 0u);
    EXPECT_EQ(reportsSaying("cannot be set aside"), kind == Kind::DamagedInAFixedFolder ? 1u : 0u);

    closeStore(round);
    auto next = message("A", timeAgo(1), "next");
    dataManager::sharedManager()->insertSingleChatData(next);
    advance(0);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u) << "the next start is read-only";
    const auto committed = committedContents();
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(committed.back(), "next");
    EXPECT_EQ(lostWarnings(), 0u);
  }
}

// The user's own store at 0444 or 0000 (a copy restored from a read-only
// medium or a backup keeps its mode), whatever log and index it was left
// with (a reader's, made read-only while it was; another user's, with a
// committed row in the log), is the user's writable file before it opens:
// every message of a burst is kept from the first, and so at the next
// start. The test meets file modes as a user's client does.
TEST_F(dataManagerTest, TheUsersOwnReadOnlyStoreIsMadeWritableAndKeepsEveryMessage) {
  enum class Kind { Alone, ReadersJournals, AnotherUsersJournals };
  const std::tuple<const char*, Kind, mode_t> cases[] = {
      {"the file alone", Kind::Alone, 0444},
      {"the file alone, neither readable nor writable", Kind::Alone, 0000},
      {"a reader left its log and index read-only", Kind::ReadersJournals, 0444},
      {"another user left its log and index", Kind::AnotherUsersJournals, 0444},
  };
  int round = 0;
  for (const auto& [name, kind, mode] : cases) {
    SCOPED_TRACE(name);
    // Only root gives a file to another user.
    if (kind == Kind::AnotherUsersJournals && ::geteuid() != 0) continue;
    freshSandbox(++round);
    dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(2000), "old"));
    advance(0);
    closeStore(round);
    std::vector<std::string> before{"old"};
    if (kind == Kind::AnotherUsersJournals) {
      // Its last connection ended without a checkpoint: a row is in the log only.
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(storePath().c_str(), &other), SQLITE_OK);
      sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      ASSERT_EQ(sqlite3_exec(other,
                             "INSERT INTO ZQRChatAcceptEntity(content, uid, type) VALUES('theirs', 'A', 2007)",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(other);
      for (const char* suffix : {"-wal", "-shm"}) {
        const auto file = storePath().string() + suffix;
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0) << file;
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
      }
      before.push_back("theirs");
    }
    ASSERT_EQ(::chmod(storePath().c_str(), mode), 0);
    UserFileModes user;
    if (kind == Kind::ReadersJournals) {
      sqlite3* reader = nullptr;
      ASSERT_EQ(sqlite3_open_v2(storePath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM ZQRChatAcceptEntity", nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(reader);
      struct stat st {};
      ASSERT_EQ(::stat((storePath().string() + "-shm").c_str(), &st), 0);
      ASSERT_EQ(st.st_mode & 0777, 0444u);
    }
    platform::Runtime::clearReports();

    auto burst = handBurst(20, "#");
    advance(0);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    EXPECT_EQ(committedContents(), contentsOf(before, burst));
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat st {};
      ASSERT_EQ(::stat((storePath().string() + suffix).c_str(), &st), 0) << suffix;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
      EXPECT_EQ(st.st_uid, ::geteuid()) << suffix;
    }

    closeStore(round);
    dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(1), "next"));
    advance(0);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u) << "the next start is read-only";
    const auto committed = committedContents();
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(committed.back(), "next");
    EXPECT_EQ(lostWarnings(), 0u);
  }
}

// A link at the store's name is never followed to change a mode: the
// user's 0444 file it points to keeps it, and what is handed waits.
TEST_F(dataManagerTest, AFileALinkAtTheStoresNamePointsToKeepsItsMode) {
  freshSandbox(0);
  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(20), "old"));
  advance(0);
  closeStore(0);
  const auto target = platform::Sandbox::shared().documents() / "elsewhere.db";
  fs::rename(storePath(), target);
  fs::create_symlink(target, storePath());
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  UserFileModes user;
  platform::Runtime::clearReports();

  dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(10), "new"));
  advance(5);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 1u);
  closeStore(0);
  EXPECT_TRUE(hasReport("could not keep 1 message(s) because it is read-only"));
}

// A link at the store's log or index, which SQLite opens neither through,
// is removed before the store opens, the link alone: what it points at, a
// person's file or folder, is left as it was, every message of a burst is
// kept, the next start too, and the person is told what went.
TEST_F(dataManagerTest, ALinkAtTheStoresLogOrIndexIsRemovedAndWhatItPointsAtKept) {
  struct Case {
    const char* name;
    // Names beside the store and what each points at under the person's folder.
    std::vector<std::pair<std::string, std::string>> links;
  };
  const std::vector<Case> cases = {
      {"the log to a person's file", {{"-wal", "notes.txt"}}},
      {"the index to a person's file", {{"-shm", "notes.txt"}}},
      {"both, to a person's folder and a name not there", {{"-wal", "docs"}, {"-shm", "absent"}}},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshSandbox(++round);
    const fs::path theirs = sandboxRoot() / ("theirs" + std::to_string(round));
    fs::create_directories(theirs / "docs");
    std::ofstream(theirs / "notes.txt") << "my notes\n";
    ASSERT_EQ(::chmod((theirs / "notes.txt").c_str(), 0640), 0);
    dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(2000), "old"));
    advance(0);
    closeStore(round);
    for (const auto& [suffix, target] : c.links) {
      fs::remove(storePath().string() + suffix);
      fs::create_symlink(theirs / target, storePath().string() + suffix);
    }
    UserFileModes user;
    platform::Runtime::clearReports();

    auto burst = handBurst(20, "#");
    advance(0);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    EXPECT_EQ(committedContents(), contentsOf({"old"}, burst));
    for (const auto& [suffix, target] : c.links) {
      EXPECT_NE(fs::symlink_status(storePath().string() + suffix).type(), fs::file_type::symlink) << suffix;
      EXPECT_EQ(reportsSaying("chat.db" + suffix + " was a link"), 1u) << suffix;
    }
    closeStore(round);
    dataManager::sharedManager()->insertSingleChatData(message("A", timeAgo(1), "next"));
    advance(0);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    const auto committed = committedContents();
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(committed.back(), "next");
    EXPECT_EQ(lostWarnings(), 0u);

    std::ifstream notes(theirs / "notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "my notes\n");
    struct stat st {};
    ASSERT_EQ(::stat((theirs / "notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(fs::is_empty(theirs / "docs"));
    EXPECT_FALSE(fs::exists(theirs / "absent"));
  }
}

// What the store still refuses as it closes is said lost in one Warning,
// with its count and the cause of the last refusal.
TEST_F(dataManagerTest, WhatIsLostIsSaidWithTheCauseOfTheLastRefusal) {
  enum class Kind { None, ReadOnlyMount, Full, Locked, CommitsFail, Damaged, NoFolder };
  struct Case {
    Kind kind;
    Kind then;
    const char* cause;
  };
  const Case cases[] = {
      {Kind::ReadOnlyMount, Kind::None, "because it is read-only"},
      {Kind::Full, Kind::None, "because the disk is full"},
      {Kind::Locked, Kind::None, "because another program holds its lock"},
      {Kind::CommitsFail, Kind::None, "because its writes fail"},
      {Kind::Damaged, Kind::None, "because it is damaged"},
      {Kind::NoFolder, Kind::None, "because it cannot be opened"},
      {Kind::Full, Kind::Locked, "because another program holds its lock"},
  };
  // Each row needs a page of its own: a full file refuses at once.
  const size_t padding = 2500;
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    freshSandbox(++round);
    ChatStoreDisk disk(storePath());
    ChatStoreConnection connection;
    std::unique_ptr<ChatStoreLock> lock;
    UserFileModes user;
    const auto documents = platform::Sandbox::shared().documents();
    const auto refuse = [&](Kind kind) {
      switch (kind) {
        case Kind::None:
          break;
        case Kind::ReadOnlyMount:
          disk.mountReadOnly(true);
          break;
        case Kind::Full:
          ASSERT_TRUE(connection.fill());
          break;
        case Kind::Locked:
          lock = std::make_unique<ChatStoreLock>(storePath());
          ASSERT_TRUE(lock->holding());
          break;
        case Kind::CommitsFail:
          connection.refuseCommits(true);
          break;
        case Kind::Damaged:
          fs::create_directories(documents);
          std::ofstream(storePath(), std::ios::binary) << std::string(4096, 'z');
          ASSERT_EQ(::chmod(documents.c_str(), 0500), 0);
          break;
        case Kind::NoFolder:
          fs::remove_all(documents);
          std::ofstream(documents) << "x";
          break;
      }
    };
    if (c.kind == Kind::Damaged || c.kind == Kind::NoFolder) {
      refuse(c.kind);
    } else {
      ASSERT_TRUE(dataManager::sharedManager()->hasStore());
      if (c.kind == Kind::ReadOnlyMount) closeStore(round);
      refuse(c.kind);
    }
    platform::Runtime::clearReports();
    handBurst(20, "#", padding);
    advance(5);
    refuse(c.then);
    advance(dataManager::kLastRetrySeconds);
    const size_t waiting = dataManager::sharedManager()->messagesWaiting();
    ASSERT_GT(waiting, 0u) << "nothing was refused";

    freshSandbox(100 + round);
    ASSERT_TRUE(dataManager::sharedManager()->hasStore());
    EXPECT_EQ(lostWarnings(), 1u);
    EXPECT_TRUE(hasReport("could not keep " + std::to_string(waiting) + " message(s) " + c.cause + ";"))
        << (platform::Runtime::reports().empty() ? "" : platform::Runtime::reports().back().message);
    if (c.kind == Kind::Damaged) {
      ASSERT_EQ(::chmod(documents.c_str(), 0700), 0);
    }
    if (c.kind == Kind::NoFolder) fs::remove(documents);
  }
}

// A refusal that ends while messages wait: nothing else handed, the retry
// alone files every one within its longest delay; or the store closes
// right after, before the next retry, and closing files them. Nothing is
// said lost either way.
TEST_F(dataManagerTest, WhatARefusalKeptWaitingIsFiledOnceItEndsByTheRetryAloneOrAsTheStoreCloses) {
  enum class Kind { Full, Locked, CommitsFail, AnotherUsers };
  struct Case {
    const char* name;
    Kind kind;
    bool closes;
  };
  const Case cases[] = {
      {"the file is full, then the retry", Kind::Full, false},
      {"the file is full, then the store closes", Kind::Full, true},
      {"another process holds the write lock, then the retry", Kind::Locked, false},
      {"another process holds the write lock, then the store closes", Kind::Locked, true},
      {"commits fail, then the retry", Kind::CommitsFail, false},
      {"commits fail, then the store closes", Kind::CommitsFail, true},
      {"the file is another user's until it is given back, then the retry", Kind::AnotherUsers, false},
      {"the file is another user's until it is given back, then the store closes", Kind::AnotherUsers, true},
  };
  // Each row needs a page of its own: a full file refuses at once.
  const size_t padding = 2500;
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only root gives a file to another user.
    if (c.kind == Kind::AnotherUsers && ::geteuid() != 0) continue;
    freshSandbox(++round);
    ChatStoreConnection connection;
    std::unique_ptr<ChatStoreLock> lock;
    UserFileModes user;
    ASSERT_TRUE(dataManager::sharedManager()->hasStore());
    switch (c.kind) {
      case Kind::Full:
        ASSERT_TRUE(connection.fill());
        break;
      case Kind::Locked:
        lock = std::make_unique<ChatStoreLock>(storePath());
        ASSERT_TRUE(lock->holding());
        break;
      case Kind::CommitsFail:
        connection.refuseCommits(true);
        break;
      case Kind::AnotherUsers:
        closeStore(round);
        ASSERT_EQ(::chown(storePath().c_str(), 65534, 65534), 0);
        break;
    }
    platform::Runtime::clearReports();
    auto burst = handBurst(20, "#", c.kind == Kind::Full ? padding : 0);
    // The backoff at its longest: the next retry is seconds away.
    advance(20);
    ASSERT_GT(dataManager::sharedManager()->messagesWaiting(), 0u) << "nothing was refused";
    switch (c.kind) {
      case Kind::Full:
        ASSERT_TRUE(connection.unfill());
        break;
      case Kind::Locked:
        lock->release();
        break;
      case Kind::CommitsFail:
        connection.refuseCommits(false);
        break;
      case Kind::AnotherUsers:
        ASSERT_EQ(::chown(storePath().c_str(), ::geteuid(), ::getegid()), 0);
        break;
    }
    if (c.closes) {
      closeStore(round);
    } else {
      advance(dataManager::kLastRetrySeconds);
      EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    }
    EXPECT_EQ(committedContents(), contentsOf({}, burst));
    EXPECT_EQ(lostWarnings(), 0u);
  }
}

// Tries of a refused store come ever further apart, each twice the last,
// up to the longest delay, and stay there.
TEST_F(dataManagerTest, TheRetryBacksOffByDoublingUpToItsLongestDelay) {
  ChatStoreConnection connection;
  ASSERT_TRUE(dataManager::sharedManager()->hasStore());
  std::vector<double> tries;
  connection.onCommit = [&] { tries.push_back(loop().now()); };
  connection.refuseCommits(true);
  std::vector<ModelPtr> burst;
  for (int i = 0; i < 20; ++i) burst.push_back(message("A", timeAgo(100 - i), "#" + std::to_string(i)));
  dataManager::sharedManager()->insertMoneyChatData(burst);
  ASSERT_FALSE(tries.empty());
  // The backoff counts from the last try as the list was handed.
  tries.erase(tries.begin(), tries.end() - 1);
  advance(30);
  ASSERT_GE(tries.size(), 10u);
  double delay = dataManager::kFirstRetrySeconds;
  for (size_t i = 1; i < tries.size(); ++i) {
    EXPECT_NEAR(tries[i] - tries[i - 1], delay, 1e-6) << "try " << i;
    delay = std::min(delay * 2, dataManager::kLastRetrySeconds);
  }
  EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), burst.size());
}

// The Documents folder changes (another sandbox) while messages wait, and
// the retry is the next to look: the old store takes them if it can, else
// they are said lost once, and the new store gets none of them.
TEST_F(dataManagerTest, TheFolderChangingWhileMessagesWaitKeepsThemWithTheirOwnStore) {
  const std::pair<const char*, bool> cases[] = {
      {"the refusal goes on", false},
      {"the refusal has ended", true},
  };
  int round = 0;
  for (const auto& [name, ended] : cases) {
    SCOPED_TRACE(name);
    freshSandbox(++round);
    ChatStoreConnection connection;
    ASSERT_TRUE(dataManager::sharedManager()->hasStore());
    connection.refuseCommits(true);
    platform::Runtime::clearReports();
    auto burst = handBurst(20, "#");
    const size_t waiting = dataManager::sharedManager()->messagesWaiting();
    ASSERT_GT(waiting, 0u);
    if (ended) connection.refuseCommits(false);
    freshSandbox(round + 100);
    advance(dataManager::kLastRetrySeconds);
    EXPECT_TRUE(committedRows().empty()) << "filed in another sandbox's store";
    EXPECT_EQ(lostWarnings(), ended ? 0u : 1u);
    if (!ended) {
      EXPECT_TRUE(hasReport("could not keep " + std::to_string(waiting) + " message"));
    }
    freshSandbox(round);
    EXPECT_EQ(committedContents().size(), ended ? burst.size() : burst.size() - waiting);
  }
}

// A disk with little room once a full spell ends: the store's log needs
// no more than a few times the room of the rows written since its last
// checkpoint, so a burst refused meanwhile is kept whole. A write refused
// for room first gives back what the log holds: a log that another
// process's long read kept growing makes the room the burst needs.
TEST_F(dataManagerTest, ABurstRefusedByAFullDiskIsKeptWholeInTheRoomThatIsLeft) {
  struct Case {
    const char* name;
    bool readerHeldTheLog;
    int roomForRows;
  };
  const Case cases[] = {
      {"room for ten times its rows", false, 10},
      {"no room but what the log holds", true, 0},
  };
  const size_t padding = 60;
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshSandbox(++round);
    ChatStoreDisk disk(storePath());
    ASSERT_TRUE(dataManager::sharedManager()->hasStore());
    if (c.readerHeldTheLog) {
      std::vector<ModelPtr> earlier;
      for (int i = 0; i < 300; ++i) {
        earlier.push_back(message("A", timeAgo(5000 - i), "x" + std::to_string(1000 + i) + std::string(padding, '.')));
        earlier.back()->undecoded = true;
      }
      dataManager::sharedManager()->insertMoneyChatData(earlier);
      sqlite3* reader = nullptr;
      ASSERT_EQ(sqlite3_open(storePath().c_str(), &reader), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(reader, "PRAGMA wal_checkpoint(TRUNCATE); BEGIN; SELECT count(*) FROM ZQRChatAcceptEntity",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      // Decoded texts as long as the rows': no page more in the file.
      for (const auto& m : earlier) decode(m, "y" + m->content()->substr(1));
      advance(0);
      sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(reader);
      ASSERT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    }
    const auto before = committedContents();
    disk.leaveRoom(0);
    platform::Runtime::clearReports();
    auto burst = handBurst(300, "#", padding);
    advance(5);
    if (!c.readerHeldTheLog) {
      ASSERT_GT(dataManager::sharedManager()->messagesWaiting(), 0u) << "nothing was refused";
    }
    int64_t rows = 0;
    for (const auto& m : burst) rows += static_cast<int64_t>(m->content()->size() + m->time->size() + m->uid->size());
    disk.leaveRoom(c.roomForRows * rows);
    advance(10 * dataManager::kLastRetrySeconds);
    EXPECT_EQ(dataManager::sharedManager()->messagesWaiting(), 0u);
    EXPECT_EQ(committedContents(), contentsOf(before, burst));
    closeStore(round);
    EXPECT_EQ(lostWarnings(), 0u);
  }
}

}  // namespace
}  // namespace qf::web::chat
