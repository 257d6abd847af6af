/*
 * Checks the mapping between JSON dictionaries and model objects, in both directions. A model
 * lists its properties in describe(), naming a JSON key or key path where it differs from the
 * property's name; initWithDictionary() fills the fields from that list and dictionaryFromModel()
 * writes them back. The small classes declared here cover the kinds of field, inheritance and
 * awkward key orders, and the real models cover nested objects, lists and paging. The list is kept
 * per class and shared by its instances and threads, so several tests look for values landing in
 * the wrong object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/NSObjectDic.h"
#include "model/ZQRGHIssue.h"
#include "model/ZQRGHUser.h"
#include "model/ZQRMinePostModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkSampleModel.h"
#include "model/ZQRPageingModel.h"
#include "model/ZQRResponsePage.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::model {
namespace {

using nlohmann::json;
using namespace std::chrono;

// Every kind of field, with defaults that differ from the zero values.
class Kinds : public ZQRNetworkModel {
 public:
  // The defaults are unusual on purpose: a field that keeps 7 or 1.5 was left alone, while one
  // reset to zero would be noticed.
  std::string text = "default";
  std::optional<std::string> maybeText;
  int64_t count = 7;
  double rate = 1.5;
  bool flag = true;
  std::optional<foundation::Date> when;
  json raw = "untouched";

 protected:
  void describe(ZQRModelMap& map) override {
    // The parent has to be described first, then beginClass() marks where this class's own
    // properties begin. Inherited ones are still read from a dictionary, but the last mark decides
    // what dictionaryFromModel() writes and what propertyNameList() fills.
    ZQRNetworkModel::describe(map);
    map.beginClass();
    map.field("text", text);
    map.field("maybeText", maybeText);
    map.field("count", count);
    map.field("rate", rate);
    map.field("flag", flag);
    map.date("when", when);
    // The third argument is the path to read from. Writing uses the property's name, so a value
    // read from nested.raw comes back under "raw".
    map.field("raw", raw, "nested.raw");
  }
};

class KindsChild : public Kinds {
 public:
  std::string extra;

 protected:
  void describe(ZQRModelMap& map) override {
    Kinds::describe(map);
    map.beginClass();
    map.field("extra", extra, "id");
  }
};

// Text fields of its own beside the inherited ones.
class TextsChild : public Kinds {
 public:
  std::optional<std::string> note;
  // Has a value from the start, which shows that filling in empty texts leaves existing ones
  // alone.
  std::optional<std::string> kept = "k";
  std::optional<int64_t> amount;

 protected:
  void describe(ZQRModelMap& map) override {
    Kinds::describe(map);
    map.beginClass();
    map.field("note", note);
    map.field("kept", kept);
    map.field("amount", amount);
  }
};

// Keys that sort otherwise than they are declared, one key feeding two
// fields, a key that begins another, a key path through an object that other
// properties read too, a key outside ASCII, and more properties than one
// model's mapping keeps beside it without allocating.
class Crowded : public ZQRNetworkModel {
 public:
  std::string zeta, alpha, issuer, issuerName, issuerNameAgain, rating, accented;
  std::optional<ZQRGHUser> second, first;
  json issuerInfo;
  int64_t numbers[40] = {};

 protected:
  void describe(ZQRModelMap& map) override {
    ZQRNetworkModel::describe(map);
    map.beginClass();
    // Declared from 39 down to 0, which is neither numeric nor text order; sorted as text, n10
    // comes before n2. A lookup that relies on sorted keys must still lead back to the right
    // field.
    for (int i = 39; i >= 0; --i) map.field("n" + std::to_string(i), numbers[i]);
    map.field("zeta", zeta);
    map.field("issuerName", issuerName, "issuerInfo.name");
    map.field("issuer", issuer);
    map.field("rating", rating, "issuerInfo.rating");
    map.field("issuerInfo", issuerInfo);
    // Reads the same path as issuerName, so finding a key once must not use it up for a later
    // property.
    map.field("issuerNameAgain", issuerNameAgain, "issuerInfo.name");
    map.field("alpha", alpha);
    map.field("accented", accented, "\u00e9t\u00e9");
    map.model("second", second);
    map.model("first", first);
  }
};

// Midnight UTC, which is the 08:00 at +08 that the date texts in these tests name.
const foundation::Date kMarch5 = sys_days{2017y / March / 5};

class ZQRNetworkModelTest : public qf::testing::RuntimeFixture {};

TEST_F(ZQRNetworkModelTest, NullsAndMissingKeysKeepDefaults) {
  Kinds model;
  // Null is treated like a missing key, also at the end of a key path, and neither it nor the
  // unknown key makes the mapping fail.
  ASSERT_TRUE(model.initWithDictionary(
      json::parse(R"({"text":null,"maybeText":null,"count":null,"rate":null,"flag":null,"when":null,"nested":{"raw":null},"unknown":5})")));
  EXPECT_EQ(model.text, "default");
  EXPECT_FALSE(model.maybeText);
  EXPECT_EQ(model.count, 7);
  EXPECT_EQ(model.rate, 1.5);
  EXPECT_TRUE(model.flag);
  EXPECT_FALSE(model.when);
  EXPECT_EQ(model.raw, "untouched");
}

TEST_F(ZQRNetworkModelTest, ValuesConvertOrKeepTheirDefault) {
  struct Case {
    const char* dictionary;
    std::string text;
    int64_t count;
    double rate;
    bool flag;
  };
  // Numbers and texts convert into each other, 3.9 is cut to 3 and true becomes 1.0. A value that
  // cannot convert, such as a list for a text or 1e300 for a 64-bit integer, leaves that field at
  // its default while the others are still read.
  const Case cases[] = {
      {R"({"text":"t","count":3,"rate":2.25,"flag":false})", "t", 3, 2.25, false},
      {R"({"text":12,"count":"4","rate":"0.5","flag":0})", "12", 4, 0.5, false},
      {R"({"text":[1],"count":"x","rate":{},"flag":"maybe"})", "default", 7, 1.5, true},
      {R"({"count":3.9,"rate":true})", "default", 3, 1.0, true},
      {R"({"count":1e300})", "default", 7, 1.5, true},
  };
  for (const auto& c : cases) {
    Kinds model;
    ASSERT_TRUE(model.initWithDictionary(json::parse(c.dictionary))) << c.dictionary;
    EXPECT_EQ(model.text, c.text) << c.dictionary;
    EXPECT_EQ(model.count, c.count) << c.dictionary;
    EXPECT_EQ(model.rate, c.rate) << c.dictionary;
    EXPECT_EQ(model.flag, c.flag) << c.dictionary;
  }
  Kinds notAnObject;
  // A wrong value inside a dictionary is tolerated, but a top level that is not an object fails.
  EXPECT_FALSE(notAnObject.initWithDictionary(json::array()));
}

TEST_F(ZQRNetworkModelTest, DatesReadBothFormsInBeijingTimeWhateverTheDeviceZone) {
  for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    platform::Device::current().timeZoneId = zone;
    for (const char* text : {"2017-03-05 08:00:00", "2017/03/05 08:00:00"}) {
      Kinds model;
      ASSERT_TRUE(model.initWithDictionary({{"when", text}}));
      ASSERT_TRUE(model.when) << text;
      EXPECT_EQ(*model.when, kMarch5) << zone << " " << text;
      // Dates are written with dashes whichever form was read, so the slash form does not survive
      // a round trip.
      EXPECT_EQ(model.dictionaryFromModel()["when"], "2017-03-05 08:00:00");
    }
    for (const char* bad : {"2017-03-05", "05/03/2017 08:00:00", ""}) {
      Kinds model;
      // An unreadable date leaves the field empty without failing the rest of the model.
      ASSERT_TRUE(model.initWithDictionary({{"when", bad}}));
      EXPECT_FALSE(model.when) << bad;
    }
  }
  EXPECT_EQ(ZQRNetworkModel::impl_dateString("2017/03/05 08:00:00"), kMarch5);
  EXPECT_EQ(ZQRNetworkModel::impl_date(kMarch5), "2017-03-05 08:00:00");
}

TEST_F(ZQRNetworkModelTest, RenamedKeysKeyPathsNestedModelsAndLists) {
  ZQRGHIssue issue;
  ASSERT_TRUE(issue.initWithDictionary(json::parse(R"({
    "url":"u","html_url":"h","number":12,"state":"closed","user":{"login":"rep"},
    "assignee":{"name":"a","created_at":"2017-03-05 08:00:00","meUser":true},
    "users":[{"name":"x"},{"name":"y"}],"updated_at":"2017/03/05 08:00:00","title":"t","body":null})")));
  EXPECT_EQ(issue.URL, "u");
  EXPECT_EQ(issue.HTMLURL, "h");
  EXPECT_EQ(issue.number, 12);
  EXPECT_EQ(issue.state, ZQRGHIssue::Closed);
  // The path leads through the "user" object to its "login", so no nested model is built for the
  // reporter.
  EXPECT_EQ(issue.reporterLogin, "rep");
  ASSERT_TRUE(issue.assignee);
  EXPECT_EQ(issue.assignee->name, "a");
  EXPECT_EQ(issue.assignee->createdAt, kMarch5);
  EXPECT_TRUE(issue.assignee->isMeUser());
  ASSERT_TRUE(issue.users);
  ASSERT_EQ(issue.users->size(), 2u);
  EXPECT_EQ((*issue.users)[1].name, "y");
  EXPECT_EQ(issue.updatedAt, kMarch5);
  EXPECT_FALSE(issue.body);
  // The reply has no such key, so the model sets this itself while being filled.
  EXPECT_TRUE(issue.retrievedAt);

  ZQRGHIssue unknownState;
  // An unknown state falls back to Open. A path that meets a text where it needs an object counts
  // as missing, so the model still loads.
  ASSERT_TRUE(unknownState.initWithDictionary({{"state", "reopened"}, {"user", "not an object"}}));
  EXPECT_EQ(unknownState.state, ZQRGHIssue::Open);
  EXPECT_FALSE(unknownState.reporterLogin);

  // Nested models are stricter than plain fields: a wrong type, or a single list element that is
  // not an object, fails the whole outer model and fills in the error text.
  for (const char* bad : {R"({"assignee":[]})", R"({"users":[{"name":"x"},3]})", R"({"users":"x"})"}) {
    ZQRGHIssue broken;
    std::string error;
    EXPECT_FALSE(broken.initWithDictionary(json::parse(bad), &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ZQRNetworkModelTest, EveryPropertyFindsItsKeyWhateverTheOrder) {
  json reply = {{"zeta", "z"},        {"alpha", "a"},        {"issuer", "plain"},
                {"issuerInfo", {{"name", "named"}, {"rating", "AAA"}}},
                {"\u00e9t\u00e9", "summer"}, {"first", {{"name", "one"}}}, {"second", {{"name", "two"}}}};
  // Every number differs from the others, so two swapped properties would show: n12 must give 120
  // in numbers[12].
  for (int i = 0; i < 40; ++i) reply["n" + std::to_string(i)] = i * 10;
  Crowded model;
  ASSERT_TRUE(model.initWithDictionary(reply));
  EXPECT_EQ(model.zeta, "z");
  EXPECT_EQ(model.alpha, "a");
  EXPECT_EQ(model.issuer, "plain");
  EXPECT_EQ(model.issuerName, "named");
  EXPECT_EQ(model.issuerNameAgain, "named");
  EXPECT_EQ(model.rating, "AAA");
  // The object is also a property of its own and must arrive whole, although two paths read from
  // inside it.
  EXPECT_EQ(model.issuerInfo, reply["issuerInfo"]);
  EXPECT_EQ(model.accented, "summer");
  ASSERT_TRUE(model.first && model.second);
  EXPECT_EQ(model.first->name, "one");
  EXPECT_EQ(model.second->name, "two");
  for (int i = 0; i < 40; ++i) EXPECT_EQ(model.numbers[i], i * 10) << i;

  // Keys missing at either end of the order, and a path through a text.
  Crowded sparse;
  // Just "n0", "issuerInfo" and "zeta" are present, so the search has to step over many missing
  // keys without losing its place. The text under issuerInfo fits the raw field but offers no name
  // to the path.
  ASSERT_TRUE(sparse.initWithDictionary({{"n0", 1}, {"issuerInfo", "flat"}, {"zeta", "last"}}));
  EXPECT_EQ(sparse.numbers[0], 1);
  EXPECT_EQ(sparse.numbers[39], 0);
  EXPECT_EQ(sparse.zeta, "last");
  EXPECT_EQ(sparse.issuerName, "");
  EXPECT_EQ(sparse.issuerInfo, "flat");

  // Properties are read in the order they are declared: the first declared
  // of two broken models names the error.
  Crowded broken;
  std::string error;
  // "first" sorts before "second", but second is declared earlier in Crowded, so the error tells
  // the two orders apart.
  EXPECT_FALSE(broken.initWithDictionary({{"first", 1}, {"second", 2}}, &error));
  EXPECT_EQ(error, "\"second\" is not an object");
}

TEST_F(ZQRNetworkModelTest, PagingModels) {
  ZQRPageingModel old;
  ASSERT_TRUE(old.initWithDictionary(json::parse(R"({"totalCount":30,"pageSize":null,"lastPage":true})")));
  EXPECT_EQ(old.totalCount, 30);
  // An empty optional keeps "not sent" apart from a page size of 0.
  EXPECT_FALSE(old.pageSize);
  EXPECT_TRUE(old.lastPage);

  // Without an element type the list keeps its entries as raw JSON, so mixed kinds and a null
  // inside an object come through unchanged.
  ZQRResponsePage<> raw;
  ASSERT_TRUE(raw.initWithDictionary(json::parse(R"({"totalCount":3,"nextPage":2,"dataList":[1,"a",{"k":null}]})")));
  EXPECT_EQ(raw.totalCount(), 3);
  EXPECT_EQ(raw.nextPage(), 2);
  ASSERT_TRUE(raw.dataList());
  EXPECT_EQ(json(*raw.dataList()), json::parse(R"([1,"a",{"k":null}])"));

  ZQRResponsePage<ZQRGHUser> users;
  ASSERT_TRUE(users.initWithDictionary(json::parse(R"({"dataList":[{"name":"a"},{"name":"b"}]})")));
  ASSERT_TRUE(users.dataList());
  EXPECT_EQ((*users.dataList())[0].name, "a");

  ZQRResponsePage<ZQRGHUser> nullList;
  ASSERT_TRUE(nullList.initWithDictionary(json::parse(R"({"dataList":null,"lastPage":1})")));
  // A null list stays absent and does not become an empty one, so callers must check it before
  // use.
  EXPECT_FALSE(nullList.dataList());
  EXPECT_TRUE(nullList.lastPage());
}

TEST_F(ZQRNetworkModelTest, MinePostModelMessage) {
  ZQRMinePostModel none;
  ASSERT_TRUE(none.initWithDictionary({{"result", 1}}));
  EXPECT_TRUE(none.result);
  // The fallback text is used when the message is missing or null. An empty message counts as an
  // answer and is returned as it is, so the screen may get no text at all.
  EXPECT_EQ(none.message(), "网络失败");
  ZQRMinePostModel nullMessage;
  ASSERT_TRUE(nullMessage.initWithDictionary({{"result", 0}, {"message", nullptr}}));
  EXPECT_EQ(nullMessage.message(), "网络失败");
  ZQRMinePostModel empty;
  ASSERT_TRUE(empty.initWithDictionary({{"message", ""}}));
  EXPECT_EQ(empty.message(), "");
  EXPECT_TRUE(ZQRMinePostModel::modelByTest()->result);
  // The base class has no sample and returns null, while the two derived classes asked here supply
  // their own.
  EXPECT_EQ(ZQRNetworkModel::modelByTest(), nullptr);
  EXPECT_EQ(ZQRNetworkSampleModel::modelByTest()->bankName(), "测试银行");
}

TEST_F(ZQRNetworkModelTest, DictionaryFromModelTakesTheClassOwnProperties) {
  KindsChild child;
  ASSERT_TRUE(child.initWithDictionary({{"id", "e"}, {"text", "t"}}));
  // The inherited text was read but is not written, because just the properties after the last
  // beginClass() count. The key is the property's name, "extra", not the "id" it was read from.
  EXPECT_EQ(dictionaryFromModel(child), json({{"extra", "e"}}));

  Kinds kinds;
  ASSERT_TRUE(kinds.initWithDictionary(json::parse(R"({"count":2,"nested":{"raw":[1,[2],{"a":[]}]}})")));
  // Fields without a value are written as null and not left out, so the result has the same keys
  // whatever the reply held.
  EXPECT_EQ(dictionaryFromModel(kinds), json::parse(R"({"text":"default","maybeText":null,"count":2,"rate":1.5,
      "flag":true,"when":null,"raw":[1,[2],{"a":[]}]})"));

  ZQRGHIssue issue;
  ASSERT_TRUE(issue.initWithDictionary(json::parse(R"({"assignee":{"name":"a"},"users":[{"name":"b"}]})")));
  json d = dictionaryFromModel(issue);
  // Nested models and list elements become dictionaries too, again under property names: createdAt
  // here, though it is read from created_at.
  EXPECT_EQ(d["assignee"], json::parse(R"({"name":"a","createdAt":null,"meUser":false})"));
  EXPECT_EQ(d["users"], json::parse(R"([{"name":"b","createdAt":null,"meUser":false}])"));
  EXPECT_TRUE(d["title"].is_null());
}

// The property table is kept per class; each instance must still map into
// its own fields, whichever instance came first and however it was made.
TEST_F(ZQRNetworkModelTest, EveryInstanceMapsIntoItsOwnFields) {
  class Fresh : public KindsChild {};  // no other test maps it: its table is taken here
  auto first = std::make_unique<Fresh>();
  ASSERT_TRUE(first->initWithDictionary({{"text", "one"}, {"id", "1"}}));
  Fresh second;
  ASSERT_TRUE(second.initWithDictionary({{"text", "two"}, {"id", "2"}}));
  EXPECT_EQ(first->text, "one");
  EXPECT_EQ(first->extra, "1");
  EXPECT_EQ(second.text, "two");
  EXPECT_EQ(second.extra, "2");

  // The copy has its own fields but shares the class's table, so the table must describe places
  // relative to an instance and not hold addresses from the first one.
  Fresh copy = second;
  first.reset();  // the instance the table was taken from is gone
  ASSERT_TRUE(copy.initWithDictionary(json::parse(R"({"count":5,"nested":{"raw":[1]}})")));
  EXPECT_EQ(copy.count, 5);
  EXPECT_EQ(copy.raw, json::parse("[1]"));
  EXPECT_EQ(second.count, 7);
  EXPECT_EQ(second.raw, "untouched");
  // The second dictionary had no "id", so the copy keeps the "2" it was copied with: mapping again
  // overwrites just what it finds.
  EXPECT_EQ(dictionaryFromModel(copy), json({{"extra", "2"}}));

  // Threads racing to map a class none has mapped before.
  class Raced : public KindsChild {};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The threads share the counter and nothing else of the test. A count such as 3007 belongs to
    // thread 3, round 7 alone, so a value written into another thread's model would be counted as
    // wrong. The check itself waits until the threads have been joined.
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 50; ++i) {
        Raced model;
        const int64_t n = t * 1000 + i;
        if (!model.initWithDictionary({{"count", n}, {"id", std::to_string(t)}}) || model.count != n ||
            model.extra != std::to_string(t) || model.text != "default") {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(ZQRNetworkModelTest, TypeDefaultsAndEmptyTextFill) {
  TextsChild model;
  using Default = ZQRNetworkModel::VarDefault;
  // The answer depends on the declared type and not on the current value, which is "default" here.
  // Texts give an empty string, dates give the present moment, and the other kinds as well as
  // unknown names give 0.0.
  EXPECT_EQ(model.getVarType("text"), Default(std::string()));
  EXPECT_EQ(model.getVarType("note"), Default(std::string()));
  EXPECT_EQ(model.getVarType("count"), Default(0.0));
  EXPECT_EQ(model.getVarType("amount"), Default(0.0));
  EXPECT_EQ(model.getVarType("flag"), Default(0.0));  // booleans are no text, number or date
  EXPECT_EQ(model.getVarType("raw"), Default(0.0));
  EXPECT_EQ(model.getVarType("noSuchProperty"), Default(0.0));
  Default when = model.getVarType("when");
  ASSERT_TRUE(std::holds_alternative<foundation::Date>(when));
  // The present is read twice, once by the model and once here, so the check allows for a minute
  // between them.
  EXPECT_LT(abs(std::get<foundation::Date>(when) - platform::RunLoop::main().wallNow()), minutes(1));

  // Only the class's own text properties without a value are filled.
  model.propertyNameList();
  EXPECT_EQ(model.note, "");
  EXPECT_EQ(model.kept, "k");
  EXPECT_EQ(model.amount, std::nullopt);
  EXPECT_EQ(model.maybeText, std::nullopt);
  EXPECT_EQ(model.text, "default");
}

TEST(NSObjectDic, IdFromObject) {
  EXPECT_EQ(idFromObject(json::array()), json::array());
  EXPECT_EQ(idFromObject(json::object()), json::object());
  // Plain values are kept inside a list or object, but at the top level they give null, as the
  // last two checks show.
  EXPECT_EQ(idFromObject(json::parse(R"([1,"a",[true],{"k":{"j":2}}])")), json::parse(R"([1,"a",[true],{"k":{"j":2}}])"));
  EXPECT_TRUE(idFromObject("text").is_null());
  EXPECT_TRUE(idFromObject(5).is_null());
}

}  // namespace
}  // namespace qf::model
