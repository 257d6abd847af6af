/*
 * Pins the lookup tables that turn integer codes into names, and the lists that say whether a name
 * is a known one. The table tests try the edges, chosen rows and, for failCause, every value,
 * because a row added or lost in the middle would shift the names after it. The list tests check
 * exact matching, and the last test ties the two halves together: each app name a table gives must
 * be in its list and unlike the others.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "tracker/KitTables.h"

namespace qf::tracker {
namespace {

// Both first and last are valid codes. Null names mean that the edge rows need only be non-empty.
struct TableCase {
  const char* table;
  std::function<std::string(int32_t)> lookup;
  int32_t first;
  int32_t last;
  const char* firstName;
  const char* lastName;
};

TEST(KitTablesTest, EdgesOfEveryTable) {
  const TableCase cases[] = {
      {"RegionCode", tables::regionCode, 0, 11, "CN", "NONE"},
      {"PlayMode", tables::playMode, 0, 3, "single", "Order"},
      {"NetworkModel", tables::networkModel, 1, 7, "2G", "Wired"},
      {"PlayType", tables::playType, 1, 5, "demand", "local"},
      {"UserType", tables::userType, 1, 3, "male", "child"},
      {"StartType", tables::startType, 0, 1, "auto", "manual"},
      {"OperationMethod", tables::operationMethod, 1, 4, "click", "double_click"},
      {"BufferCause", tables::bufferCause, 1, 5, "BlockNormalPlay", "SwitchBitStream"},
      {"EventResult", tables::eventResult, 0, 2, "Success", "Canceled"},
      {"OsType", tables::osType, 0, 1, "Android", "iOS"},
      {"PropertyKey", tables::propertyKey, 0, 33, "url", "auid"},
      {"AppStore", tables::appStore, 0, 30, "360", "htcstore"},
      {"EventName", tables::eventName, 0, 68, "expose", "glide"},
      {"BitStream", tables::bitStream, 0, 112, "flv_350", "mp4_4k_h_h2h65"},
      {"FailCause", tables::failCause, 1, 74, "1", "999"},
      {"AppName", tables::appName, 0, 36, nullptr, nullptr},
      {"SystemApp", tables::systemApp, 0, 36, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // For a table starting at 1 the second check covers code 0, which must give an empty string
    // like any other code out of range. INT32_MIN would overflow in a lookup that subtracted the
    // first code before checking the range.
    EXPECT_EQ(c.lookup(-1), "");
    EXPECT_EQ(c.lookup(c.first - 1), "");
    EXPECT_EQ(c.lookup(c.last + 1), "");
    EXPECT_EQ(c.lookup(INT32_MIN), "");
    EXPECT_FALSE(c.lookup(c.first).empty());
    EXPECT_FALSE(c.lookup(c.last).empty());
    // Comparing a std::string with a null pointer is undefined, so rows without names must skip
    // this.
    if (c.firstName != nullptr) {
      EXPECT_EQ(c.lookup(c.first), c.firstName);
      EXPECT_EQ(c.lookup(c.last), c.lastName);
    }
  }
}

TEST(KitTablesTest, PinnedRows) {
  // This spelling belongs to the table alone: isReservedKey below accepts "searchEngine" and
  // refuses this one, so neither can be derived from the other.
  EXPECT_EQ(tables::propertyKey(2), "searchEgine");
  EXPECT_EQ(tables::failCause(7), "10");
  EXPECT_EQ(tables::failCause(34), "429");
  EXPECT_EQ(tables::failCause(74), "999");
  EXPECT_EQ(tables::bitStream(112), "mp4_4k_h_h2h65");
  EXPECT_EQ(tables::eventName(16), "Desktop");
  EXPECT_EQ(tables::regionCode(3), "TH");
}

TEST(KitTablesTest, FailCauseRunsAreConsecutive) {
  // Each pair is the first code of a run and the number it stands for. Code 9 lies in the run {7,
  // 10}, so it must give 10 + (9 - 7) = "12", and code 13 then jumps to "50".
  const std::pair<int32_t, int> runs[] = {{1, 1},     {7, 10},    {13, 50},   {18, 100}, {23, 150}, {28, 200},
                                          {30, 420},  {34, 429},  {35, 450},  {39, 459}, {44, 469}, {50, 479},
                                          {55, 487},  {58, 540},  {62, 549},  {69, 558}, {73, 998}};
  for (size_t i = 0; i < std::size(runs); ++i) {
    // A run ends where the next one begins. The last ends at 75, one past the final code, so 73
    // gives "998" and 74 gives "999".
    int32_t end = i + 1 < std::size(runs) ? runs[i + 1].first : 75;
    for (int32_t v = runs[i].first; v < end; ++v) {
      EXPECT_EQ(tables::failCause(v), std::to_string(runs[i].second + (v - runs[i].first))) << v;
    }
  }
}

TEST(KitTablesTest, NameListsMatchExactly) {
  // Matching is by the whole name, with case and spaces counting.
  const struct {
    std::function<bool(std::string_view)> test;
    const char* name;
    bool member;
  } cases[] = {
      {tables::isReservedKey, "url", true},
      {tables::isReservedKey, "URL", false},
      {tables::isReservedKey, "searchEngine", true},
      {tables::isReservedKey, "searchEgine", false},
      {tables::isReservedKey, "", false},
      {tables::isReservedKey, "url ", false},
      {tables::isReservedKey, "auid", true},
      {tables::isAppName, "", false},
      {tables::isSystemApp, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.test(c.name), c.member) << "'" << c.name << "'";
}

// Apps registered under a table value must not collide with each other or
// with a free-text app the client registers, which would be marked "ERR:".
TEST(KitTablesTest, ChosenAppNamesAreDistinctAndListed) {
  // One set serves both tables, so a name shared between appName and systemApp fails just as a
  // repeat within either does. After the loop it holds 74 names, and the appStore name below must
  // differ from all of them.
  std::set<std::string> seen;
  for (int32_t v = 0; v <= 36; ++v) {
    std::string app = tables::appName(v);
    std::string system = tables::systemApp(v);
    EXPECT_TRUE(tables::isAppName(app)) << app;
    EXPECT_TRUE(tables::isSystemApp(system)) << system;
    EXPECT_TRUE(seen.insert(app).second) << app;
    EXPECT_TRUE(seen.insert(system).second) << system;
    EXPECT_EQ(app.find(' '), std::string::npos);
    EXPECT_EQ(system.find(' '), std::string::npos);
  }
  EXPECT_TRUE(seen.insert(tables::appStore(22)).second);
  EXPECT_FALSE(tables::isAppName("QorfinityTradeIOS"));
  EXPECT_FALSE(tables::isSystemApp("QorfinityTradeIOS"));
}

}  // namespace
}  // namespace qf::tracker
