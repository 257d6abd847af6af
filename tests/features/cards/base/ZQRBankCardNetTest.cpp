/*
 * Runs each ZQRBankCardNet operation against a local test server and checks the request sent, the
 * order of presenter and completion events, and the decoded reply. catalogue() describes the
 * operations as rows, which the success and the failure tests both walk through. run() drives one
 * call to its end on the main loop, and defaultCard() does the same for the default card lookup.
 * The later tests cover unset parameters, malformed lists, the stored region map and the choice of
 * a default card.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRBankLimitModel.h"
#include "features/cards/base/ZQRCardBindModel.h"
#include "features/cards/base/ZQRMineBankCardsModel.h"
#include "features/cards/base/ZQRRegionModel.h"
#include "model/ZQRMinePostModel.h"
#include "network/ZQRNetworkClient.h"
#include "platform/crypto/Crypto.h"
#include "platform/partners/DeviceFingerprintSdk.h"
#include "platform/runtime/RandomSource.h"
#include "platform/runtime/UserDefaults.h"
#include "tests/support/net/ClientEvents.h"
#include "tests/support/net/NetworkCoreFixture.h"

namespace qf::cards {
namespace {

using network::ZQRCompletion;
using model::ZQRNetworkModel;
using network::testing::ClientEvents;
using network::testing::FingerprintDouble;
using network::testing::NetworkCoreFixture;
using network::testing::RecordingPresenter;
using nlohmann::json;
using platform::crypto::sha512Hex;
using qf::testing::RecordedRequest;
using qf::testing::Reply;
using Presenter = ZQRBankCardNet::Presenter;
using Send = std::function<void(const Presenter&, ZQRCompletion)>;

const std::string kCardNo = "6222020200112233445";
const std::string kIdNo = "11010519491231002X";
const std::string kPhone = "13800138000";

// Wraps a payload in the envelope of a successful reply: result 1 with the payload under data.
Reply okData(const json& data) { return Reply::json({{"result", 1}, {"data", data}}); }

// Gives null both for a missing object and for one of another type, so callers test the pointer
// before reading from it.
template <typename M>
std::shared_ptr<M> as(const std::shared_ptr<ZQRNetworkModel>& object) {
  return std::dynamic_pointer_cast<M>(object);
}

class BankCardNetTest : public NetworkCoreFixture {
 protected:
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    // The token "tk123" and the fingerprint "bb" are part of the expected paths, parameters and
    // signatures below. Changing either here means changing them there.
    session_->loggedIn = true;
    session_->token = "tk123";
    platform::partners::DeviceFingerprintSdk::install(std::make_shared<FingerprintDouble>("bb"));
  }
  void TearDown() override {
    // The seed and the fingerprint SDK are process-wide, so both are undone here; otherwise a
    // seeded test would fix the random picks of the tests after it.
    platform::RandomSource::seed(std::nullopt);
    platform::partners::DeviceFingerprintSdk::install(nullptr);
    NetworkCoreFixture::TearDown();
  }

  // Waits for the first completion and then lets the loop run idle, so a second, unwanted
  // completion is still counted. That is what gives the callers' check for exactly one completion
  // its meaning. Operations that take no presenter are run with a null one, which their lambdas
  // ignore.
  ClientEvents run(const Send& send, bool withPresenter) {
    ClientEvents events;
    Presenter presenter = withPresenter ? std::make_shared<RecordingPresenter>(events) : nullptr;
    send(presenter, events.completion());
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return events.completions > 0; }));
    runUntilIdle();
    return events;
  }

  // The outer optional tells whether the callback came, the inner one whether it brought a card.
  // An empty card still fills the outer optional, so `defaultCard().value()` is an empty inner
  // optional for "no card" and throws if no callback arrived.
  std::optional<std::optional<ZQRBankCardModel>> defaultCard() {
    std::optional<std::optional<ZQRBankCardModel>> got;
    int calls = 0;
    ZQRBankCardNet::fetchDefaultBankCardModel([&](std::optional<ZQRBankCardModel> card) {
      ++calls;
      got = std::move(card);
    });
    EXPECT_TRUE(qf::testing::pumpUntil([&] { return calls > 0; }));
    runUntilIdle();
    EXPECT_EQ(calls, 1);
    return got;
  }
};

// One operation: how to call it, the request the server is expected to see, the payload it answers
// with and a check of the decoded object. A text in params is compared with the request's whole
// parameter map, so extra parameters fail as well.
struct Row {
  std::string name;
  Send send;
  bool presenter;  // whether the operation takes one
  std::string method;
  std::string path;
  std::map<std::string, std::string> params;
  json data;
  std::function<bool(const std::shared_ptr<ZQRNetworkModel>&)> decoded;
};

std::vector<Row> catalogue() {
  using N = ZQRBankCardNet;
  // The expected appKey is the SHA-512 of the parameter values joined in alphabetical order of
  // their keys, without appKey itself. For this bind that is bankCardNo, blackBox, cardId,
  // messageCode, platform, telephone, token, userName, version. A new parameter therefore has to
  // go into its sorted place in the hash text too.
  PostBindCardParam bind;
  bind.cardId = kIdNo;
  bind.userName = "张三";
  bind.bankCardNo = kCardNo;
  bind.telephone = kPhone;
  bind.messageCode = "123456";
  // Every field gets a different value, so two swapped fields cannot pass. On the wire imgUrl_a
  // becomes photoUrl, imgUrl_b bankPhotoUrl, and imgUrl_c and imgUrl_d the front and reverse
  // identity photos; originCardNo is sent as oldBankCardNo.
  ChangeCardParamModel change;
  change.oldCardId = 11;
  change.changeCardId = 12;
  change.imgUrl_a = "https://f/a";
  change.imgUrl_b = "https://f/b";
  change.imgUrl_c = "https://f/c";
  change.imgUrl_d = "https://f/d";
  change.registerRegion = "广东广州";
  change.reason = "卡片丢失";
  change.originCardNo = kCardNo;
  const json cards{{"result", {{{"id", 5}, {"bankCardNoMask", "6222********1234"}, {"bankCode", "ICBC"}}}}};
  // The checks run from left to right and stop at the first failure, so at(0) is reached only when
  // the list holds exactly one card.
  auto hasCard = [](auto& o) {
    auto m = as<ZQRMineBankCardsModel>(o);
    return m && m->result && m->result->size() == 1 && m->result->at(0).bankCardId == 5 &&
           m->result->at(0).lastNo() == "1234";
  };
  auto posted = [](auto& o) { auto m = as<model::ZQRMinePostModel>(o); return m && m->result; };
  // The signed GET paths carry a hash of the call's arguments, the token and the version, joined
  // without separators: "0", "tk123" and "v3" are hashed as "0tk123v3". The pay cards call hashes
  // its second argument first, "21tk123v4", while its path ends in /1/2. The limits request hashes
  // the version alone, and the region map has no hash.
  return {
      {"card list", [](auto&, auto c) { N::fetchBankCardList("0", c); }, false, "GET",
       "/api/user/myCards/v3/" + sha512Hex("0tk123v3") + "/tk123/0", {}, cards, hasCard},
      {"pay cards", [](auto& p, auto c) { N::fetchBankCardListStatePresenter("1", "2", p, c); }, true, "GET",
       "/api/user/myCards/v4/" + sha512Hex("21tk123v4") + "/tk123/1/2", {}, cards, hasCard},
      {"certified card", [](auto& p, auto c) { N::fetchUserDefaultBankCard("2", p, c); }, true, "GET",
       "/api/user/myCertCard/v3/" + sha512Hex("2tk123v3") + "/tk123/2", {},
       {{"bankCardNoMask", "6222********9876"}, {"bankCardType", "DEBIT"}},
       [](auto& o) { auto m = as<ZQRBankCardModel>(o); return m && m->lastNo() == "9876" && m->cardTypeShow() == "储蓄卡"; }},
      {"limits", [](auto& p, auto c) { N::fetchBankLimit(p, c); }, true, "GET",
       "/api/pay/bankCardLimits/v3/" + sha512Hex("v3"), {}, {{"result", {{{"bankCode", "ICBC"}}}}},
       [](auto& o) { auto m = as<ZQRBankLimitModel>(o); return m && m->result && m->result->size() == 1; }},
      {"region map", [](auto&, auto c) { N::fetchAdministrativeRegionWithComplate(c); }, false, "GET",
       "/api/extra/map", {}, {{"provinces", {{{"name", "广东"}, {"citys", {{{"name", "广州"}}}}}}}},
       [](auto& o) { auto m = as<ZQRRegionModel>(o); return m && m->provinces && m->provinces->size() == 1; }},
      {"bind", [bind](auto&, auto c) { N::postUserToBankCardRelationWithParam(bind, c); }, false, "POST",
       "/api/user/bindCard",
       {{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"}, {"cardId", kIdNo},
        {"userName", "张三"}, {"bankCardNo", kCardNo}, {"telephone", kPhone}, {"messageCode", "123456"},
        {"appKey", sha512Hex(kCardNo + "bb" + kIdNo + "123456" + "1" + kPhone + "tk123" + "张三" + "v1")}},
       {{"result", true}, {"bank", {{"bankCode", "CMB"}}}, {"promotionInfo", {{"name", "体验金"}, {"money", 1900}}}},
       [](auto& o) {
         auto m = as<ZQRCardBindModel>(o);
         return m && m->result && m->bank && m->bank->bankCode == "CMB" && m->promotionInfo &&
                m->promotionInfo->money == 1900;
       }},
      {"SMS code", [](auto&, auto c) { N::postShortMessageCodeBeforeBankCardRelationToTelePhone(kPhone, c); }, false,
       "POST", "/api/user/sendMessageCode",
       {{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"}, {"telephone", kPhone},
        {"appKey", sha512Hex("bb1" + kPhone + "tk123v1")}},
       {{"result", true}}, posted},
      {"certification", [](auto&, auto c) { N::chetchOriginCardNo(kCardNo, 11, c); }, false, "GET",
       "/api/user/cardCertification",
       {{"version", "v1"}, {"token", "tk123"}, {"bankCardNo", kCardNo}, {"cardId", "11"},
        {"appKey", sha512Hex(kCardNo + "11tk123v1")}},
       {{"result", true}}, posted},
      {"change", [change](auto&, auto c) { N::postChangeCardWithParamModel(change, c); }, false, "POST",
       "/api/user/changeBindCard",
       {{"version", "v1"}, {"token", "tk123"}, {"platform", "1"}, {"blackBox", "bb"}, {"oldBankCardId", "11"},
        {"newBankCardId", "12"}, {"photoUrl", "https://f/a"}, {"bankPhotoUrl", "https://f/b"},
        {"identityPhotoFrontUrl", "https://f/c"}, {"identityPhotoReverseUrl", "https://f/d"},
        {"registerRegion", "广东广州"}, {"reason", "卡片丢失"}, {"oldBankCardNo", kCardNo},
        {"appKey", sha512Hex("https://f/b" "bb" "https://f/c" "https://f/d" "12" "11" + kCardNo +
                             "https://f/a" "1" "卡片丢失" "广东广州" "tk123" "v1")}},
       {{"result", true}}, posted},
  };
}

TEST_F(BankCardNetTest, EveryRequestAsTheServerSeesItAndItsReplyDecoded) {
  // The expected paths are computed with the same sha512Hex that is under test, so comparing them
  // alone could not reveal a wrong hash. These two lines pin it to literal text: the first 16 and
  // the last 8 of its 128 hex digits.
  EXPECT_EQ(sha512Hex("0tk123v3").substr(0, 16), "84c9f8b1d4c2bf51");
  EXPECT_EQ(sha512Hex("0tk123v3").substr(120), "0f69be38");
  auto& server = restServer();
  for (const auto& row : catalogue()) {
    // A region map left in the defaults would be answered without a request, and the count below
    // would not go up.
    platform::UserDefaults::standard().removeObjectForKey(ZQRBankCardNet::kRegionCacheKey);
    server.setDefault([&row](const RecordedRequest&) { return okData(row.data); });
    const size_t before = server.requestCount();
    auto events = run(row.send, row.presenter);
    // Stops the test if no request arrived, since lastRequest() would then be empty or belong to
    // the row before.
    ASSERT_EQ(server.requestCount(), before + 1) << row.name;
    auto seen = server.lastRequest().value();
    EXPECT_EQ(seen.method, row.method) << row.name;
    EXPECT_EQ(seen.path, row.path) << row.name;
    EXPECT_EQ(seen.paramMap(), row.params) << row.name;
    // The presenter is told about the end before the completion runs. Operations without one show
    // the completion alone.
    const std::vector<std::string> told = row.presenter ? std::vector<std::string>{"start", "end", "done"}
                                                        : std::vector<std::string>{"done"};
    EXPECT_EQ(events.seen, told) << row.name;
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_TRUE(events.onMainLoop) << row.name;
    EXPECT_TRUE(events.success) << row.name;
    EXPECT_TRUE(row.decoded(events.object)) << row.name;
  }
}

TEST_F(BankCardNetTest, ServerErrorsAndLoggedOutCallsFailOnce) {
  auto& server = restServer();
  // An answer that arrives but reports failure: its code 3001 has to come out as the error's code
  // in each row.
  server.setDefault([](const RecordedRequest&) { return Reply::json({{"result", 0}, {"code", 3001}, {"message", "不行"}}); });
  for (const auto& row : catalogue()) {
    platform::UserDefaults::standard().removeObjectForKey(ZQRBankCardNet::kRegionCacheKey);
    auto events = run(row.send, row.presenter);
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_FALSE(events.success) << row.name;
    EXPECT_TRUE(events.onMainLoop) << row.name;
    ASSERT_TRUE(events.error()) << row.name;
    EXPECT_EQ(events.error()->code(), 3001) << row.name;
  }
  // The region map row ran in the loop too, and its failed reply must not have been stored.
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey(ZQRBankCardNet::kRegionCacheKey));

  session_->loggedIn = false;
  session_->token = "";
  const size_t sent = server.requestCount();
  // These names must match the rows in catalogue(), because a name that matches none is skipped
  // without notice. The limits and the region map are left out: their requests carry no token.
  const std::vector<std::string> withToken{"card list", "pay cards", "certified card", "bind",
                                           "SMS code", "certification", "change"};
  for (const auto& row : catalogue()) {
    if (std::find(withToken.begin(), withToken.end(), row.name) == withToken.end()) continue;
    auto events = run(row.send, row.presenter);
    EXPECT_EQ(events.completions, 1) << row.name;
    EXPECT_TRUE(events.onMainLoop) << row.name;
    ASSERT_TRUE(events.error()) << row.name;
    // This code is produced on the device, as the unchanged request count below shows. The
    // presenter still sees a start and a matching end, so a loading display would not be left
    // open.
    EXPECT_EQ(events.error()->code(), 1014) << row.name;
    const std::vector<std::string> told = row.presenter ? std::vector<std::string>{"start", "end failed", "failed"}
                                                        : std::vector<std::string>{"failed"};
    EXPECT_EQ(events.seen, told) << row.name;
  }
  EXPECT_EQ(server.requestCount(), sent) << "nothing reaches the server without a session";
  EXPECT_FALSE(defaultCard().value()) << "no default card without a session";
}

TEST_F(BankCardNetTest, UnsetBindValuesAreSentEmptyAndAMissingFingerprintToo) {
  auto& server = restServer();
  server.setDefault([](const RecordedRequest&) { return okData({{"result", true}}); });
  // Takes back the fingerprint that SetUp installed, so blackBox has no value to send.
  platform::partners::DeviceFingerprintSdk::install(nullptr);
  PostBindCardParam bind;
  bind.bankCardNo = kCardNo;
  run([&](auto&, auto c) { ZQRBankCardNet::postUserToBankCardRelationWithParam(bind, c); }, false);
  auto params = server.lastRequest().value().paramMap();
  EXPECT_EQ(params["messageCode"], "");
  EXPECT_EQ(params["blackBox"], "");
  // Empty values add nothing to the signed text. What remains, in key order, is the card number,
  // platform "1", token "tk123" and version "v1".
  EXPECT_EQ(params["appKey"], sha512Hex(kCardNo + "1tk123v1"));
}

TEST_F(BankCardNetTest, BadCardRepliesFailAsAFormatError) {
  auto& server = restServer();
  // The three bodies hold an object where the list belongs, a list with a null, and a list whose
  // first card is good but whose second entry is a number. The last shows that one bad entry fails
  // the whole list instead of being dropped.
  const json bodies[] = {{{"result", {{"id", 5}}}}, {{"result", {nullptr}}}, {{"result", {{{"id", 5}}, 7}}}};
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.dump());
    server.setDefault([&](const RecordedRequest&) { return okData(body); });
    auto events = run([](auto&, auto c) { ZQRBankCardNet::fetchBankCardList("0", c); }, false);
    EXPECT_EQ(events.completions, 1);
    EXPECT_FALSE(events.success);
    ASSERT_TRUE(events.error());
    EXPECT_EQ(events.error()->code(), 2);
  }
  // The entry here is a proper object with one unusable field, so the list is accepted and just
  // the id stays unset.
  server.setDefault([](const RecordedRequest&) { return okData({{"result", {{{"id", "x5"}}}}}); });
  auto events = run([](auto&, auto c) { ZQRBankCardNet::fetchBankCardList("0", c); }, false);
  auto list = as<ZQRMineBankCardsModel>(events.object);
  ASSERT_TRUE(list && list->result && list->result->size() == 1);
  EXPECT_FALSE(list->result->at(0).bankCardId) << "an id that is no number is none";
}

TEST_F(BankCardNetTest, TheRegionMapIsFetchedOnceAndOnlyAGoodOneIsKept) {
  auto& server = restServer();
  auto& defaults = platform::UserDefaults::standard();
  const json map{{"provinces", {{{"name", "广东"}, {"citys", {{{"name", "广州"}}}}}}}};
  // The failed reply carries a perfectly good map, so the test shows that the envelope's result
  // decides, not the data. The server lambda captures `reply` by reference; assigning to it later
  // changes the next answer.
  json reply = {{"result", 0}, {"code", 3001}, {"message", "不行"}, {"data", map}};
  server.setDefault([&](const RecordedRequest&) { return Reply::json(reply); });
  auto fetch = [&] { return run([](auto&, auto c) { ZQRBankCardNet::fetchAdministrativeRegionWithComplate(c); }, false); };

  EXPECT_FALSE(fetch().success);
  EXPECT_FALSE(defaults.hasKey(ZQRBankCardNet::kRegionCacheKey)) << "an error envelope is not cached";

  reply = {{"result", 1}, {"data", map}};
  EXPECT_TRUE(fetch().success);
  // One request for the failed fetch and one for the good one. The counts below go on from here,
  // rising by one whenever the stored map could not be used.
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(defaults.dictionaryForKey(ZQRBankCardNet::kRegionCacheKey), map);
  auto cached = fetch();
  EXPECT_EQ(server.requestCount(), 2u) << "the second call answers from the cache";
  auto model = as<ZQRRegionModel>(cached.object);
  ASSERT_TRUE(cached.success && model && model->provinces);
  EXPECT_EQ(model->provinces->at(0).citys->at(0).name, "广州");

  // Drops the stored region map, as the additional request below shows.
  network::ZQRNetworkClient::removeAdressObject();
  EXPECT_TRUE(fetch().success);
  EXPECT_EQ(server.requestCount(), 3u) << "after the map is dropped the next call fetches";

  // A stored value that no longer reads as a map is dropped and fetched again.
  defaults.setDictionary(ZQRBankCardNet::kRegionCacheKey, {{"provinces", 7}});
  EXPECT_TRUE(fetch().success);
  EXPECT_EQ(server.requestCount(), 4u);
  // Here the stored value is not even a dictionary. It is treated like the unreadable map before
  // it, and the good reply then takes its place.
  defaults.setString(ZQRBankCardNet::kRegionCacheKey, "corrupt");
  EXPECT_TRUE(fetch().success);
  EXPECT_EQ(server.requestCount(), 5u);
  EXPECT_EQ(defaults.dictionaryForKey(ZQRBankCardNet::kRegionCacheKey), map);

  // A success whose data does not decode is not kept either.
  defaults.removeObjectForKey(ZQRBankCardNet::kRegionCacheKey);
  // The envelope reports success but the null province makes decoding fail. The key was removed
  // just above, so hasKey tells whether this reply was stored.
  reply = {{"result", 1}, {"data", {{"provinces", {nullptr}}}}};
  EXPECT_FALSE(fetch().success);
  EXPECT_FALSE(defaults.hasKey(ZQRBankCardNet::kRegionCacheKey));
}

TEST_F(BankCardNetTest, TheDefaultCardIsPickedFromTheList) {
  auto& server = restServer();
  json data;
  bool fail = false;
  server.setDefault([&](const RecordedRequest&) {
    // Three kinds of answer: an HTTP 500 while `fail` is set, a success envelope without any data
    // while `data` is null, and otherwise the given data. The variables are captured by reference,
    // so the test switches between them by assignment.
    return fail ? Reply::text("down", "text/plain", 500) : data.is_null() ? Reply::json({{"result", 1}}) : okData(data);
  });
  auto card = [](const std::string& tail) { return json{{"bankCardNoMask", "6222********" + tail}}; };

  data = {{"result", {card("1111")}}};
  auto one = defaultCard();
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->lastNo(), "1111");

  // Any card may be picked; a run seeded alike picks alike.
  data = {{"result", {card("1111"), card("2222"), card("3333")}}};
  // Makes 16 lookups and collects the last four digits of each card. If one brings no card the
  // result is an empty list, which the set comparison below then reports.
  auto picks = [&] {
    std::vector<std::string> tails;
    for (int i = 0; i < 16; ++i) {
      auto picked = defaultCard();
      if (!picked || !*picked) return std::vector<std::string>{};
      tails.push_back((*picked)->lastNo());
    }
    return tails;
  };
  // A fixed seed makes the picks repeatable, so the check that all three cards turn up within 16
  // lookups has the same outcome on each run.
  platform::RandomSource::seed(20261216);
  const auto seeded = picks();
  EXPECT_EQ(std::set<std::string>(seeded.begin(), seeded.end()), (std::set<std::string>{"1111", "2222", "3333"}));
  // Seeding again puts the random source back to its starting state; without it the second series
  // would carry on from where the first one stopped.
  platform::RandomSource::seed(20261216);
  EXPECT_EQ(picks(), seeded);
  // The default card comes from the ordinary card list request with the argument "0", the same
  // path as the first row of the catalogue.
  EXPECT_EQ(server.lastRequest()->path, "/api/user/myCards/v3/" + sha512Hex("0tk123v3") + "/tk123/0");

  // An empty list, a success without data and a server failure all end alike: the callback comes
  // once and brings no card.
  data = {{"result", json::array()}};
  EXPECT_FALSE(defaultCard().value());
  data = nullptr;
  EXPECT_FALSE(defaultCard().value());
  fail = true;
  EXPECT_FALSE(defaultCard().value());
}

}  // namespace
}  // namespace qf::cards
