/*
 * Checks the member requests below the pages: what they send, how replies become models, and which
 * errors reach the caller, along with the level texts and badges. Most requests hand their
 * completion to an Outcome, and wait() runs the main loop until it has been called. The summary
 * request is different: its callback takes the raw JSON, so those tests watch their own variables
 * and the returned request. Replies have to be scripted before the fetch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/MemberLogo.h"
#include "features/mine/ZQRGrowRecord.h"
#include "features/mine/ZQRLevelModel.h"
#include "features/mine/ZQRMemberLevel.h"
#include "features/mine/ZQRMemberNet.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/crypto/Crypto.h"
#include "platform/ui/Image.h"
#include "tests/features/mine/MinePageFixture.h"

namespace qf::mine::test {
namespace {

const std::string kNetLevels = "/foundation/member/queryAllLevel2";
const std::string kNetGrowth = "/foundation/member/queryMemberDetailByAccountType";
const std::string kNetSummary = "/foundation/member/queryMemberSumInfo";

// The ids are the level plus 100, so a reader that mixes up the two fields is caught: level 1 must
// come out with id 101.
json levels(const std::vector<std::pair<int, double>>& rows) {
  json list = json::array();
  for (const auto& [level, limit] : rows)
    list.push_back({{"id", level + 100}, {"memberLevel", level}, {"memberLevelUplimit", limit}, {"memberTitle", "t"}});
  return list;
}

// One completion of a member request, waited for.
struct Outcome {
  bool done = false;
  bool success = false;
  std::shared_ptr<model::ZQRNetworkModel> object;
  // The callback holds a plain pointer to this Outcome. The object therefore must stay in place,
  // neither copied nor destroyed, until the completion has run, which is why the tests wait before
  // it goes out of scope.
  network::ZQRCompletion completion() {
    return [this](bool ok, std::shared_ptr<model::ZQRNetworkModel> model) {
      done = true;
      success = ok;
      object = std::move(model);
    };
  }
  // Gives -1 when the object is not an error model, which includes a null object, so no test
  // mistakes a missing error for a real code.
  int64_t code() const {
    auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object);
    return error ? error->code() : -1;
  }
};

class ZQRMemberNetTest : public MinePageFixture {
 protected:
  // Takes the Outcome by reference; a copy would never see the completion, which writes to the
  // original.
  void wait(Outcome& outcome) {
    EXPECT_TRUE(qf::testing::pumpUntil([&] {
      settle();
      return outcome.done;
    }));
  }
  std::shared_ptr<ZQRMemberLevel> fetchLevels(const json& data) {
    reply(kNetLevels, data);
    Outcome outcome;
    ZQRMemberNet::fetchMemberLevels(outcome.completion());
    wait(outcome);
    EXPECT_TRUE(outcome.success);
    // Null if the reply was read into some other type, so callers check the pointer before the
    // list.
    return std::dynamic_pointer_cast<ZQRMemberLevel>(outcome.object);
  }
};

TEST_F(ZQRMemberNetTest, LevelsAreASignedGetWithoutQueryAndTakeBothShapes) {
  const json list = levels({{0, 1000}, {1, 10000}, {2, 50000}});
  struct Case {
    const char* name;
    json data;
  } cases[] = {{"bare list", list}, {"list under \"list\"", {{"list", list}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = fetchLevels(c.data);
    ASSERT_TRUE(record && record->list);
    ASSERT_EQ(record->list->size(), 3u);
    EXPECT_EQ((*record->list)[1].memberLevel, 1);
    EXPECT_EQ((*record->list)[1].idStr, 101);
    EXPECT_EQ((*record->list)[2].uplimitStr(), "5万");
    // The input is already ascending, so this would catch a sort that puts the highest level
    // first.
    record->sortList();
    EXPECT_EQ((*record->list)[0].memberLevel, 0);
  }
  const auto sent = requestsTo(kNetLevels);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "GET");
  // The target equals the bare path and there are no parameters, so neither token nor appKey
  // travels in the query, unlike in the growth request.
  EXPECT_EQ(sent[0].target, kNetLevels);
  EXPECT_TRUE(sent[0].params.empty());
}

TEST_F(ZQRMemberNetTest, GrowthRecordsCarryTheSessionAndThePage) {
  reply(kNetGrowth, {{"currentPageNo", 2},
                  {"nextPage", 3},
                  {"lastPage", false},
                  {"dataList", json::array({{{"name", "投资"}, {"date", "2016/03/28 10:20"}, {"growValue", 20}}})}});
  Outcome outcome;
  ZQRMemberNet::fetchMemberGrowRecordListWithPageNo(2, outcome.completion());
  wait(outcome);
  ASSERT_TRUE(outcome.success);
  auto page = std::dynamic_pointer_cast<ZQRGrowRecord>(outcome.object);
  ASSERT_TRUE(page && page->dataList());
  EXPECT_EQ(page->nextPage(), 3);
  ASSERT_EQ(page->dataList()->size(), 1u);
  // The date is passed on as the server wrote it, slashes and time included, and is not brought
  // into another format.
  EXPECT_EQ((*page->dataList())[0].date, "2016/03/28 10:20");
  EXPECT_EQ((*page->dataList())[0].growValue, 20);

  const auto sent = requestsTo(kNetGrowth);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  // Compares the whole map, so an extra parameter fails as surely as a missing one. The signature
  // hashes the values in alphabetical order of their keys: 2 for currentPageNo, 15 for pageSize,
  // then u1, tk123 and v1, joined without separators.
  EXPECT_EQ(sent[0].paramMap(), (std::map<std::string, std::string>{
                                    {"version", "v1"},
                                    {"token", "tk123"},
                                    {"quorUserId", "u1"},
                                    {"pageSize", "15"},
                                    {"currentPageNo", "2"},
                                    {"appKey", platform::crypto::sha512Hex("215u1tk123v1")},
                                }));
}

// The summary's callback sees the reply before any check, error envelopes
// included, and hears nothing when the exchange itself fails.
TEST_F(ZQRMemberNetTest, SummaryHandsOverTheRawReplyOnlyAfterAnExchange) {
  // An envelope that reports an error with code 77. The callback must get it whole, with result
  // and message, and not just its data.
  const json envelope = {{"result", 0}, {"code", 77}, {"message", "忙"}, {"data", {{"memberValue", 5}}}};
  {
    // The scripted replies are changed under the fixture's mutex, and the block releases it before
    // the request goes out and the loop runs.
    std::lock_guard lock(mutex);
    replies[kNetSummary] = qf::testing::Reply::json(envelope);
  }
  std::vector<json> seen;
  auto first = ZQRMemberNet::fetchMemberInfo([&](const json& reply) { seen.push_back(reply); });
  ASSERT_TRUE(first);
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    settle();
    return !seen.empty();
  }));
  EXPECT_EQ(seen[0], envelope);
  const auto sent = requestsTo(kNetSummary);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  // Compared as a whole as well: the summary carries the session but no appKey.
  EXPECT_EQ(sent[0].paramMap(), (std::map<std::string, std::string>{
                                    {"version", "v1"}, {"token", "tk123"}, {"quorUserId", "u1"}}));

  {
    std::lock_guard lock(mutex);
    replies.erase(kNetSummary);  // the fixture's server then answers 404
  }
  auto failed = ZQRMemberNet::fetchMemberInfo([&](const json& reply) { seen.push_back(reply); });
  ASSERT_TRUE(failed);
  ASSERT_TRUE(qf::testing::pumpUntil([&] {
    settle();
    // The callback stays silent when the exchange fails, so the request's own finished state is
    // the one sign to wait for.
    return failed->finished();
  }));
  settle();
  // Still the one reply from the first fetch; the extra settle() above gives a late callback its
  // chance to be noticed.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ZQRMemberNetTest, RepliesOfTheWrongShapeFailAsFormatErrors) {
  struct Case {
    const char* name;
    std::string path;
    json data;
  } cases[] = {
      {"levels: list not a list", kNetLevels, {{"list", "x"}}},
      {"levels: bare list of numbers", kNetLevels, json::array({1, 2})},
      {"growth: records not a list", kNetGrowth, {{"dataList", {{"name", "x"}}}}},
      {"growth: a record not an object", kNetGrowth, {{"dataList", json::array({"x"})}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply(c.path, c.data);
    // A new Outcome for each case, or the done flag of the case before would end the wait at once.
    Outcome outcome;
    if (c.path == kNetLevels)
      ZQRMemberNet::fetchMemberLevels(outcome.completion());
    else
      ZQRMemberNet::fetchMemberGrowRecordListWithPageNo(1, outcome.completion());
    wait(outcome);
    EXPECT_FALSE(outcome.success);
    // A badly shaped reply is reported as code 2 through the normal completion, so callers handle
    // it like any other failure.
    EXPECT_EQ(outcome.code(), 2);
  }
}

TEST_F(ZQRMemberNetTest, WithoutASessionNothingIsSent) {
  // Logging out comes first, since the requests take the token and the user id from the session.
  logOutThroughKit();
  settle();
  Outcome outcome;
  ZQRMemberNet::fetchMemberGrowRecordListWithPageNo(1, outcome.completion());
  bool heard = false;
  // Without a session the two requests differ: this one returns null and never calls back, while
  // the growth request still completes, with failure code 1014. A caller of the summary has to
  // look at the returned pointer.
  EXPECT_FALSE(ZQRMemberNet::fetchMemberInfo([&](const json&) { heard = true; }));
  wait(outcome);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.code(), 1014);
  settle();
  EXPECT_FALSE(heard);
  EXPECT_TRUE(requestsTo("/foundation/member/").empty());
}

TEST(ZQRLevelModelTest, UpperLimitsAboveTenThousandCountInWan) {
  struct Case {
    // Up to 10000 the number is written out, and 10000.5 is too; 10001 is the first here to switch
    // to units of 10000. Those are rounded to whole numbers, with ties going to the even one: 1.5
    // gives 2, 2.5 gives 2 and 3.5 gives 4. A level without a limit gives an empty text.
    std::optional<double> limit;
    const char* shown;
  } cases[] = {
      {500, "500"},     {10000, "10000"}, {10000.5, "10000.5"}, {10001, "1万"}, {15000, "2万"},
      {19999, "2万"},   {25000, "2万"},   {35000, "4万"},       {50000, "5万"}, {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    ZQRLevelModel level;
    level.memberLevelUplimit = c.limit;
    // Prints the limit when a case fails, with -1 standing for no limit.
    EXPECT_EQ(level.uplimitStr(), c.shown) << (c.limit ? *c.limit : -1);
  }
  ZQRLevelModel low, high;
  low.memberLevel = 1;
  high.memberLevel = 4;
  EXPECT_TRUE(high.isLevelHigher(low));
  EXPECT_FALSE(low.isLevelHigher(high));
  // The comparison is strict: a level is not higher than itself.
  EXPECT_FALSE(low.isLevelHigher(low));
}

TEST(MemberLogoTest, EachLevelHasItsBadgeAndOthersNone) {
  // The position in this list is the level, so the order matters: level 3 is 高级会员.
  const char* badges[] = {"普通用户", "入门会员", "普通会员", "高级会员", "超级会员", "专享会员"};
  for (int level = 0; level < 6; ++level) {
    auto logo = MemberLogo::initWithCenterX(100, 31);
    logo->setLevelIndex(level);
    ASSERT_TRUE(logo->image()) << level;
    EXPECT_EQ(logo->image()->name(), badges[level]);
  }
  // A new badge that has never had an image. Since an index outside the table changes nothing, the
  // null checks below would fail on one that had already shown a level.
  auto logo = MemberLogo::initWithCenterX(100, 31);
  // The x given is the centre, not the left edge: 100 - 76 / 2 = 62. The y is the top edge.
  EXPECT_EQ(logo->frame(), (uikit::Rect{62, 31, 76, 76}));
  for (int64_t outside : {-1, 6, 7}) {
    logo->setLevelIndex(outside);
    EXPECT_FALSE(logo->image()) << outside;
  }
  // An index outside the table leaves what was shown.
  logo->setLevelIndex(3);
  logo->setLevelIndex(7);
  ASSERT_TRUE(logo->image());
  EXPECT_EQ(logo->image()->name(), "高级会员");
}

}  // namespace
}  // namespace qf::mine::test
