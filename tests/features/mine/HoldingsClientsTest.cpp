/*
 * Checks the addresses that the holdings and Mine clients request, the order of their presenter
 * calls, and how replies are decoded. run() performs one fetch and returns an Events record with
 * the calls seen, the success flag and the object or error. The local REST server answers with
 * whatever the fixture's `reply` holds, so a test sets it, usually through answer(), and then
 * fetches. The Mine fetch takes no token argument and depends on the session's login instead,
 * while the others are handed their token.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "features/holdings/net/ZQRTransferContractModel.h"
#include "features/mine/ZQRMineModel.h"
#include "features/mine/ZQRMineNetWork.h"
#include "features/mine/ZQRRegularDetailModel.h"
#include "features/mine/ZQRRegularModel.h"
#include "features/mine/ZQRRegularNetworkClient.h"
#include "platform/crypto/Crypto.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "tests/features/holdings/HoldingsClientFixture.h"

namespace qf::mine::test {
namespace {

using holdings::test::as;
using holdings::test::Events;
using holdings::test::Send;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::Reply;
using R = ZQRRegularNetworkClient;

// An optional because the fetches also accept a missing token. The text is the one that the
// expected paths and digests contain.
std::optional<std::string> tk() { return std::string("tk123"); }

class HoldingsClientsTest : public holdings::test::HoldingsClientFixture {
 protected:
  void SetUp() override {
    HoldingsClientFixture::SetUp();
    // The lambda reads the member anew for each request, so assigning `reply` later in a test is
    // enough to change the answer.
    restServer().setDefault([this](const qf::testing::RecordedRequest&) { return reply; });
  }
  // Wraps the data in the envelope of a successful reply, where result is 1. A test that needs an
  // envelope without data assigns `reply` itself.
  void answer(const json& data) { reply = Reply::json({{"result", 1}, {"data", data}}); }
  // An empty data object is already a success, so the address test needs no answer of its own.
  Reply reply = Reply::json({{"result", 1}, {"data", json::object()}});
};

// Captures by value because the returned function runs after this one has returned. The 1 and the
// 10 are fixed: type 2 and page 3 give a path ending in /tk123/1/2/3/10.
Send listPage(int64_t orderType, int64_t page) {
  return [=](auto& p, auto c) { R::fetchRegularList(tk(), 1, orderType, page, 10, p, c); };
}

// `presenter` decides both whether run() uses one and whether "start" and "end" are expected
// before "done". `cookie` tells whether the request must carry the token as sso_tk.
struct ClientRow {
  std::string name;
  Send send;
  std::string path;
  bool presenter;
  bool cookie;
};

// The digest joins its values in an order of its own. For the held list, 11101tk123v1 is 1, 1, 10,
// 1, the token and v1, although the path puts the 10 last. The detail digest has the order code
// before the token while its path has them the other way round, so neither order can be derived
// from the other.
TEST_F(HoldingsClientsTest, EveryRequestAsTheServerSeesIt) {
  const std::vector<ClientRow> rows{
      {"held, page 1", listPage(1, 1), "/api/app/myProjectPage/v1/" + sha512Hex("11101tk123v1") + "/tk123/1/1/1/10",
       true, false},
      {"processing, page 3", listPage(2, 3),
       "/api/app/myProjectPage/v1/"
       "2ba8738915ec413378db2333cde152f42bbb014e21ecb0e5b3c067d517203e5a4a42eb007654a78d1eca34e7146385a5987a3c699a36b9"
       "7993269d93262283f5/tk123/1/2/3/10",
       true, false},
      {"detail", [](auto& p, auto c) { R::fetchRegularDetail(tk(), "O1", p, c); },
       "/api/app/financialPage/v1/" + sha512Hex("O1tk123v1") + "/tk123/O1", true, false},
      {"transfer contracts", [](auto& p, auto c) { R::fetchTransferContracts(tk(), "T9", p, c); },
       "/transfer/contract/info/v1/" + sha512Hex("tk123T9v1") + "/tk123/T9", true, true},
      {"Mine page", [](auto&, auto c) { ZQRMineNetWork::fetchMineSelfWithComplete(c); },
       "/apiadapter/my/myselfPage/v4/"
       "f514b2482e792e36bf7da4a688c560921f2a128f786ef238d89f7b7a494986dee9ec9e0c0979dd5939921bb4505ffb5aa8b107f8268a25d1"
       "9215133d34eac670/tk123",
       false, false},
  };
  auto& server = restServer();
  for (const auto& row : rows) {
    auto events = run(row.send, row.presenter);
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, "GET") << row.name;
    EXPECT_EQ(seen.target, row.path) << row.name;
    // Both sides are booleans, so a cookie sent where none is expected fails as well. Of these
    // rows only the transfer contracts carry it.
    EXPECT_EQ(seen.header("Cookie").find("sso_tk=tk123") != std::string::npos, row.cookie) << row.name;
    EXPECT_TRUE(events.success) << row.name;
    const std::vector<std::string> expected =
        row.presenter ? std::vector<std::string>{"start", "end", "done"} : std::vector<std::string>{"done"};
    EXPECT_EQ(events.seen, expected) << row.name;
  }
  // One request for each row, which rules out repeated or additional ones that lastRequest() alone
  // would not reveal.
  EXPECT_EQ(server.requestCount(), rows.size());
}

// An empty token is treated like a missing one: the transfer fetch passes an empty string and
// fails in the same way. The presenter is still started and ended, so whatever it began is closed
// again.
TEST_F(HoldingsClientsTest, WithoutATokenNothingIsSentAndOneFailureFollowsOnTheNextTurn) {
  logOut();
  const std::vector<Send> sends{
      [](auto& p, auto c) { R::fetchRegularList(std::nullopt, 1, 1, 1, 10, p, c); },
      [](auto& p, auto c) { R::fetchRegularDetail(std::nullopt, "O1", p, c); },
      [](auto& p, auto c) { R::fetchTransferContracts(std::string(), "T9", p, c); },
  };
  for (const auto& send : sends) {
    // A new record for each fetch; the loop below runs until idle before it goes out of scope, so
    // the late completion still finds it.
    Events events;
    send(std::make_shared<holdings::test::RecordingPresenter>(events), events.completion());
    // Zero here and one after the loop has run prove that the failure is put off and not delivered
    // from inside the fetch.
    EXPECT_EQ(events.completions, 0) << "not before the next turn";
    runUntilIdle();
    EXPECT_EQ(events.completions, 1);
    ASSERT_TRUE(events.error());
    EXPECT_EQ(events.error()->code(), 1014);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "end failed", "failed"}));
  }
  // Takes no token argument, so the logOut() above is what makes it fail, with the same code 1014
  // as the others.
  auto mine = run([](auto&, auto c) { ZQRMineNetWork::fetchMineSelfWithComplete(c); }, false);
  ASSERT_TRUE(mine.error());
  EXPECT_EQ(mine.error()->code(), 1014);
  EXPECT_EQ(restServer().requestCount(), 0u);
}

// Totals are hundredths turned into text: 1234567 becomes 12,345.67 and -550 becomes -5.50. The
// second order has little more than its code, which shows that absent records stay empty without
// spoiling the order or its neighbour.
TEST_F(HoldingsClientsTest, AListReplyDecodesItsTotalsOrdersAndMissingParts) {
  answer({{"subAccountInfoVo", {{"assets", 1234567}, {"totalIncome", "12000"}, {"proceeds", -550}}},
          {"page",
           {{"currentPageNo", 1},
            {"lastPage", true},
            {"dataList",
             {{{"orderCode", "O1"},
               {"orderShowStatus", 7},
               {"orderFeeAmount", 100000},
               {"transInfo", {{"transferCode", "T9"}, {"payReturnAmount", 300}}},
               {"promotionInfo", {{"proceeds", 500}, {"promName", "加息券"}}},
               {"orderProjectInfo", {{"projectName", "稳盈"}, {"expectYield", "6.5"}}}},
              {{"orderCode", "O2"}, {"totalProceeds", nullptr}}}}}}});
  auto events = run(listPage(1, 1));
  auto model = as<ZQRRegularModel>(events.object);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->getAssets(), "12,345.67");
  EXPECT_EQ(model->getTotalIncome(), "120.00") << "a numeric text in a number field is that number";
  EXPECT_EQ(model->getProceeds(), "-5.50");
  ASSERT_TRUE(model->page && model->page->dataList);
  EXPECT_TRUE(model->page->lastPage);
  const auto& orders = *model->page->dataList;
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].transInfo->transferCode, "T9");
  EXPECT_EQ(orders[0].promotionInfo->proceeds, 500);
  EXPECT_EQ(orders[0].orderProjectInfo->projectName, "稳盈");
  // totalProceeds was sent as null and ends up just as empty as the records that were not sent.
  EXPECT_FALSE(orders[1].transInfo || orders[1].promotionInfo || orders[1].orderProjectInfo || orders[1].totalProceeds);
  EXPECT_EQ(orders[1].orderCode, "O2");

  // An empty list must still be there after decoding, as distinct from a missing one, while the
  // missing totals give an empty text and not "0.00".
  answer({{"page", {{"dataList", json::array()}}}});
  model = as<ZQRRegularModel>(run(listPage(1, 1)).object);
  ASSERT_TRUE(model && model->page && model->page->dataList);
  EXPECT_TRUE(model->page->dataList->empty());
  EXPECT_EQ(model->getAssets(), "") << "no totals, no text";

  // The envelope says success but has no data key at all, unlike the empty data object of the
  // default reply.
  reply = Reply::json({{"result", 1}});
  events = run(listPage(1, 1));
  EXPECT_TRUE(events.success);
  EXPECT_FALSE(events.object) << "no data: success without a record";
}

// Strict where single values are lenient: the text "12000" passes for a number, but a record or
// list of the wrong kind is not skipped. At each of the three depths tried here the whole reply
// fails with code 2, although its result says 1.
TEST_F(HoldingsClientsTest, ANestedRecordOrListOfTheWrongKindFailsTheWholeReply) {
  // The number of braces decides the kind: in nlohmann's initializer lists, pairs that start with
  // a text form an object, and one more pair of braces makes a list holding that object. That is
  // how the second case turns dataList into an object.
  const std::vector<std::pair<std::string, json>> cases{
      {"transInfo a text", {{"page", {{"dataList", {{{"orderCode", "O1"}, {"transInfo", "T9"}}}}}}}},
      {"dataList an object", {{"page", {{"dataList", {{"orderCode", "O1"}}}}}}},
      {"page a list", {{"page", json::array()}}},
  };
  for (const auto& [name, data] : cases) {
    answer(data);
    auto events = run(listPage(1, 1));
    EXPECT_FALSE(events.success) << name;
    ASSERT_TRUE(events.error()) << name;
    EXPECT_EQ(events.error()->code(), 2) << name;
  }
}

// The second contract has no address and must still be counted, so a contract is not dropped for
// being incomplete.
TEST_F(HoldingsClientsTest, DetailAndTransferRepliesCarryTheirContracts) {
  answer({{"orderProjectInfo",
           {{"projectName", "稳盈"},
            {"projectContracts", {{{"contractName", "A"}, {"contractUrl", "https://c/a"}}, {{"contractName", "B"}}}}}},
          {"page", {{"dataList", {{{"investmentAmount", 100}}}}}}});
  auto detail = as<ZQRRegularDetailModel>(run([](auto& p, auto c) { R::fetchRegularDetail(tk(), "O1", p, c); }).object);
  ASSERT_TRUE(detail && detail->orderProjectInfo && detail->orderProjectInfo->projectContracts);
  ASSERT_EQ(detail->orderProjectInfo->projectContracts->size(), 2u);
  EXPECT_EQ(detail->orderProjectInfo->projectContracts->at(0).contractUrl, "https://c/a");
  EXPECT_EQ(detail->page->dataList->at(0).investmentAmount, 100);

  answer({{"contracts", {{{"contractName", "转让协议"}, {"contractUrl", "https://c/t"}}}}});
  auto transfer = as<holdings::ZQRTransferContractModel>(
      run([](auto& p, auto c) { R::fetchTransferContracts(tk(), "T9", p, c); }).object);
  ASSERT_TRUE(transfer && transfer->contracts);
  EXPECT_EQ(transfer->contracts->at(0).contractName, "转让协议");
}

// The name in the reply is ignored. The model asks the shared user when realUserName() is called,
// so the same model first gives the phone number and, once a real name is set, 张三. The counts do
// come from the reply, and "2" sent as text is read as 2.
TEST_F(HoldingsClientsTest, TheMineReplyNamesTheUserFromHisInformation) {
  auto user = session::ZQRUserInfoCenter::share()->userModel;
  user->setPhoneNumber("138****0000");
  answer({{"realUserName", "Sent Name"},
          {"cardNumbers", 3},
          {"couponNumbers", "2"},
          {"accountInfoVo",
           {{"assets", 100},
            {"subAccount", {{{"accountName", "活期"}, {"accountType", 4}, {"multipleCurrentProduct", 1}}}}}}});
  auto model = as<ZQRMineModel>(run([](auto&, auto c) { ZQRMineNetWork::fetchMineSelfWithComplete(c); }, false).object);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->cardNumbers, 3);
  EXPECT_EQ(model->couponNumbers, 2);
  ASSERT_TRUE(model->accountInfoModel && model->accountInfoModel->subAccount);
  EXPECT_EQ(model->accountInfoModel->assets, 100);
  EXPECT_EQ(model->accountInfoModel->subAccount->at(0).multipleCurrentProduct, 1);
  EXPECT_EQ(model->realUserName(), "138****0000") << "no certified name: the phone number";
  user->setRealUserName("张三");
  EXPECT_EQ(model->realUserName(), "张三");

  // Without accountInfoVo the account model stays null, and the rest of the reply is still
  // accepted.
  answer({{"cardNumbers", 1}});
  model = as<ZQRMineModel>(run([](auto&, auto c) { ZQRMineNetWork::fetchMineSelfWithComplete(c); }, false).object);
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->accountInfoModel);
  // The user centre is shared, so a fresh user model replaces the one given a name and number
  // here, which would otherwise reach later tests.
  session::ZQRUserInfoCenter::share()->userModel = std::make_shared<session::ZQRUserInfoModel>();
}

}  // namespace
}  // namespace qf::mine::test
