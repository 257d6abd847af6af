/*
 * Checks the kit's support code piece by piece: logging, string tables, tolerant JSON and date
 * getters, text helpers, exceptions, analytics, the city database and the user record. Log output
 * is caught in lines through a sink, so tests can compare whole log texts. The shared user manager
 * is reset on both sides of a test, because some tests register a platform and others need it
 * unregistered. The analytics test really starts the kit, so it sends the lookups to a closed port
 * and waits for them to end.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "accountkit/service/RQASDataStatistics.h"
#include "accountkit/service/RQASExceptionManager.h"
#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASLogger.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQASsqlService.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/net/HttpTransport.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/AppSettings.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tracker/AccountKitTracker.h"

namespace qf::accountkit {
namespace {

using nlohmann::json;

class KitSupportTest : public qf::testing::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RQASUserManager::resetShared();
    // Zero is not "log nothing": the first test shows the mask reading 14 after a log call.
    RQASLogger::setLogType(0);
    RQASLogger::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to go before the object does; a later log line
    // would otherwise write into a destroyed vector.
    RQASLogger::setSink({});
    // The tracker is process-wide, and the analytics test needs to begin without one.
    tracker::AccountKitTracker::install(nullptr);
    RQASUserManager::resetShared();
    RuntimeFixture::TearDown();
  }
  std::vector<std::string> lines;
};

TEST_F(KitSupportTest, LoggerMaskDefaultsTo14AndNeverWritesType1) {
  // With the mask left at 0 the logger falls back to 14, binary 1110: bits 2, 4 and 8 are on and
  // bit 1 is off.
  RQASLogger::logWithType(RQASLogTypeError, "boom");
  EXPECT_EQ(RQASLogger::logType(), 14u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "--- LoginSDK --- \nError --> boom");

  // Switches on all eight low bits, yet the verbose line is still dropped. Type 16 passes the mask
  // but has no label, hence the " --> odd" line, and an empty message is written as well.
  RQASLogger::setLogType(0xFF);
  RQASLogger::logWithType(RQASLogTypeVerbose, "never");
  RQASLogger::logWithType(16, "odd");
  RQASLogger::logWithType(RQASLogTypeInfo, "");
  // Only the error bit remains, so the warning below leaves no line.
  RQASLogger::setLogType(RQASLogTypeError);
  RQASLogger::logWithType(RQASLogTypeWarning, "masked");
  EXPECT_THAT(lines, ::testing::ElementsAre("--- LoginSDK --- \nError --> boom", "--- LoginSDK --- \n --> odd",
                                            "--- LoginSDK --- \nInfo --> "));
}

TEST_F(KitSupportTest, StringTablesFollowTheKitLanguage) {
  auto bundle = RQASResourceBundle::QuorLoginSDKResourceBundle();
  ASSERT_TRUE(bundle);
  struct Case {
    const char* language;
    const char* expected;
  } cases[] = {{"zh-cn", "数据格式错误"}, {"zh-hk", "數據格式錯誤"}, {"en-us", "Data format error"}, {"fr", "Data format error"}};
  // A language without a table of its own, such as "fr", gets the English text.
  for (const auto& c : cases)
    EXPECT_EQ(RQASResourceBundle::localizedStringForKey(*bundle, "数据格式错误", c.language), c.expected) << c.language;
  // A key missing from an existing table comes back unchanged, so the screen shows the key itself.
  EXPECT_EQ(RQASResourceBundle::localizedStringForKey(*bundle, "没有这个键", "zh-cn"), "没有这个键");

  // A bundle without the language folder, and no bundle at all, give no text.
  auto partial = sandboxRoot() / "partial";
  std::filesystem::create_directories(partial / "en.lproj");
  // The folder for the asked language is missing, which gives no value; neither the English folder
  // nor the key is used in its place.
  EXPECT_EQ(RQASResourceBundle::localizedStringForKey(partial, "数据格式错误", "zh-cn"), std::nullopt);
  // Points the main bundle at a folder that was not created, so the kit's resource bundle cannot
  // be found. The global helper then returns no value, not the key.
  platform::Bundle::main().setRoot(sandboxRoot() / "empty");
  EXPECT_EQ(RQASResourceBundle::QuorLoginSDKResourceBundle(), std::nullopt);
  EXPECT_EQ(RQAS_localizedStringForKey("数据格式错误"), std::nullopt);
}

TEST_F(KitSupportTest, AnOverDeepStringTableReadsAsEmptyWithOneReport) {
  const auto bundle = sandboxRoot() / "deep";
  std::filesystem::create_directories(bundle / "en.lproj");
  // The limit is 512 levels. 600 lies just past it, and the larger depths would strain the stack
  // of a reader that recursed without a limit.
  for (const size_t depth : {600u, 10000u, 30000u}) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Opening it again replaces the text of the previous depth.
    std::ofstream(bundle / "en.lproj" / "Localizable.json")
        << R"({"k":"text","x":)" << std::string(depth, '[') << std::string(depth, ']') << "}";
    // Cleared for each depth, so that the count below covers one lookup only.
    platform::Runtime::clearReports();
    // The file does map "k" to "text". Getting the key back shows that the whole table is dropped,
    // not just the deep part.
    EXPECT_EQ(RQASResourceBundle::localizedStringForKey(bundle, "k", "en-us"), "k") << depth;
    size_t refusals = 0;
    for (const auto& report : platform::Runtime::reports()) {
      refusals += report.message == "string table Localizable.json is nested deeper than 512 levels; ignored";
    }
    EXPECT_EQ(refusals, 1u) << depth;
  }
}

TEST_F(KitSupportTest, SafeGettersTolerateOddTypes) {
  json d = {{"n", 86}, {"f", 2.5}, {"s", "abc"}, {"list", {1}}, {"null", nullptr}, {"t", true}, {"num", " 42x"},
            {"yes", "Yes"}, {"neg", "-7"}, {"obj", {{"a", 1}}}};
  struct Case {
    const char* key;
    std::string text;
    int64_t integer;
    bool truth;
  } cases[] = {
      {"n", "86", 86, true},      {"s", "abc", 0, false},    {"list", "", 0, false}, {"null", "", 0, false},
      {"missing", "", 0, false}, {"num", " 42x", 42, true}, {"yes", "Yes", 0, true}, {"neg", "-7", -7, true},
      {"obj", "", 0, false},      {"t", "1", 1, true},
  };
  // Text is read as a number from its start: " 42x" gives 42 and "abc" gives 0. Truth is a
  // separate reading, since "Yes" is true while its integer is 0, and "-7" is true because it is
  // not zero.
  for (const auto& c : cases) {
    EXPECT_EQ(RQAS_safeStringForKey(d, c.key), c.text) << c.key;
    EXPECT_EQ(RQAS_safeIntegerForKey(d, c.key), c.integer) << c.key;
    EXPECT_EQ(RQAS_safeBoolForKey(d, c.key), c.truth) << c.key;
  }
  // A container of the wrong kind behaves like a missing key.
  EXPECT_EQ(RQAS_safeStringForKey(json::array({1}), "n"), "");
  ASSERT_NE(RQAS_safeObjectAtIndex(d["list"], 0), nullptr);
  // An index past the end and a value that is not an array both give a null pointer, so callers
  // must test the result before using it.
  EXPECT_EQ(RQAS_safeObjectAtIndex(d["list"], 1), nullptr);
  EXPECT_EQ(RQAS_safeObjectAtIndex(d, 0), nullptr);
}

TEST_F(KitSupportTest, DatesReadNumbersAsEpochAndTextInTheDeviceZone) {
  // The runtime fixture puts the device in Asia/Shanghai (UTC+8).
  json d = {{"day", "1991-01-01"}, {"zero", 0}, {"word", "someday"}, {"null", nullptr}, {"list", {1}},
            {"time", "1991-01-01 08:00:00"}, {"bad", "1991-02-30"}};
  // Midnight in Shanghai is 16:00 UTC on the day before, so the result is 28800 seconds less than
  // 662688000, which is midnight UTC.
  EXPECT_EQ(RQAS_safeDateForKey(d, "day"), 662659200.0);
  EXPECT_EQ(RQAS_safeDateForKey(d, "zero"), 0.0);
  EXPECT_EQ(RQAS_safeDateForKey(d, "word"), 0.0);
  EXPECT_EQ(RQAS_safeDateForKey(d, "list"), 0.0);
  // 30 February is refused, not rolled over into March.
  EXPECT_EQ(RQAS_safeDateForKey(d, "bad"), 0.0);
  // Null and missing keys give no value, while a value that is present but unreadable gives 0.0.
  // That makes unreadable text look the same as the epoch.
  EXPECT_EQ(RQAS_safeDateForKey(d, "null"), std::nullopt);
  EXPECT_EQ(RQAS_safeDateForKey(d, "missing"), std::nullopt);
  // 08:00 at UTC+8 is exactly midnight UTC on 1 January 1991.
  EXPECT_EQ(RQAS_safeDateForKeyWithFormat(d, "time", "yyyy-MM-dd HH:mm:ss"), 662688000.0);
  // The variant with a format differs from the plain one: a missing key gives 0.0 here.
  EXPECT_EQ(RQAS_safeDateForKeyWithFormat(d, "missing", "yyyy-MM-dd"), 0.0);
}

TEST_F(KitSupportTest, StringTests) {
  EXPECT_TRUE(RQAS_isBlankString(json(nullptr)));
  // Anything that is not text counts as blank, even a number.
  EXPECT_TRUE(RQAS_isBlankString(json(5)));
  EXPECT_TRUE(RQAS_isBlankString(std::optional<std::string>()));
  // The literal text "(null)" and the ideographic space U+3000 count as blank too.
  for (const char* blank : {"", "   ", "(null)", " \t\n", "\u3000"}) EXPECT_TRUE(RQAS_isBlankString(blank)) << blank;
  // The "(null)" check is an exact match, so a trailing space turns it into ordinary text.
  for (const char* text : {"0", " a ", "(null) "}) EXPECT_FALSE(RQAS_isBlankString(text)) << text;

  // Spaces and tabs are trimmed but line breaks are not: the newline stops the trimming at the end
  // and stays.
  EXPECT_EQ(RQAS_stringByTrimmingSpace(" \tab c\n\t "), "ab c\n");
  // Empty text passes here but fails RQAS_isNumber below, so the two checks cannot stand in for
  // each other.
  EXPECT_TRUE(RQAS_isCharacterOrNumber(""));
  EXPECT_TRUE(RQAS_isCharacterOrNumber("abC9"));
  EXPECT_FALSE(RQAS_isCharacterOrNumber("ab-c"));
  // Keeps ASCII letters and digits only; the accented letter, the Chinese character and the
  // combining mark are removed.
  EXPECT_EQ(RQAS_filterCharacterAndNumber("a-b c9é中\u0301x"), "abc9x");
  EXPECT_EQ(RQAS_filterCharacterAndNumber(""), "");

  struct Case {
    // Only the ASCII digits 0 to 9 count. Full-width digits, a sign or a leading space make the
    // text fail, while a leading zero is fine.
    const char* text;
    bool number;
  } cases[] = {{"", false}, {"0123", true}, {"12a3", false}, {"１２３", false}, {"-1", false}, {" 1", false}};
  for (const auto& c : cases) EXPECT_EQ(RQAS_isNumber(c.text), c.number) << c.text;
}

TEST_F(KitSupportTest, ExceptionsCarryTheKitNamesAndReasons) {
  auto e = RQASExceptionManager::exceptionWithName("N", "R");
  EXPECT_EQ(e.name(), "N");
  EXPECT_EQ(e.reason(), "R");
  std::optional<std::string> none;
  try {
    RQASExceptionManager::assertNonnullArgument(none);
    // Reached only when nothing was thrown; without it a missing exception would pass unnoticed.
    FAIL() << "no exception";
  } catch (const RQASException& ex) {
    EXPECT_EQ(ex.name(), kRQASInvalidArgumentException);
    EXPECT_EQ(ex.reason(), "Try to pass nil as a nonnull argument");
  }
  // An empty string is still a value; only an absent one is refused.
  EXPECT_NO_THROW(RQASExceptionManager::assertNonnullArgument(std::optional<std::string>("")));
  try {
    // SetUp has reset the manager, so no platform is registered at this point.
    RQASUserManager::defaultUserManager().checkPlatform();
    FAIL() << "no exception";
  } catch (const RQASException& ex) {
    EXPECT_EQ(ex.name(), "RQASInvalidUsageException");
    EXPECT_EQ(ex.reason(), "Should Call registerWithPlatform: First!");
  }
}

// Keeps the calls in memory in the order they arrive, so a test can compare areas, versions and
// events after the fact.
class TrackerDouble : public tracker::AccountKitTracker {
 public:
  void sharedWithArea(int area) override { areas.push_back(area); }
  void setAppVersion(const std::string& app, const std::string& version) override { versions.push_back(app + "=" + version); }
  void reportEvent(const std::string& app, int kind, const std::vector<std::pair<std::string, std::string>>& props) override {
    events.push_back({app, kind, props});
  }
  struct Event {
    std::string app;
    int kind;
    std::vector<std::pair<std::string, std::string>> props;
  };
  std::vector<int> areas;
  std::vector<std::string> versions;
  std::vector<Event> events;
};

TEST_F(KitSupportTest, AnalyticsEventGoesToTheTrackerWithPlatformPrefixes) {
  // Without a tracker nothing is recorded and nothing fails.
  RQASDataStatistics::addEventKey("page_login", "shown");

  auto tracker = std::make_shared<TrackerDouble>();
  tracker::AccountKitTracker::install(tracker);
  // Set-up starts its lookups; here they meet a closed port.
  platform::AppSettings settings;
  settings.accountService = "https://127.0.0.1:1/";
  platform::AppSettings::setShared(settings);
  RQASUserManager::registerWithPlatform(std::string("plat_1"), "HK", "zh-hk");
  RQASDataStatistics::addEventKey("page_login_result_loginsuccess", "1");
  // The lookups must have ended before the settings are put back, or one of them could still be
  // running under the changed settings.
  qf::testing::pumpUntil([] { return platform::HttpTransport::shared().inFlight() == 0; });
  platform::AppSettings::setShared(platform::AppSettings());
  // Only the later event is there: the one added before the tracker was installed is not kept for
  // delivery.
  ASSERT_EQ(tracker->events.size(), 1u);
  EXPECT_EQ(tracker->areas, std::vector<int>{1});
  EXPECT_EQ(tracker->versions, std::vector<std::string>{std::string(RQASDataStatistics::kKitAppName) + "=2.5"});
  EXPECT_EQ(tracker->events[0].kind, 1);
  // The platform name is put before the key and before the value, so the value "1" becomes
  // "plat_1_1".
  EXPECT_EQ(tracker->events[0].props,
            (std::vector<std::pair<std::string, std::string>>{{"plat_1_page_login_result_loginsuccess", "plat_1_1"}}));

  struct Case {
    const char* region;
    int area;
  } cases[] = {{"HK", 1}, {"TW", 9}, {"IN", 4}, {"SG", 6}, {"TH", 3}, {"US", 2}, {"CA", 10}, {"CN", 0}, {"hk", 0}};
  // Region codes are matched exactly: "HK" gives 1, while "hk" falls to 0, the same area as "CN".
  for (const auto& c : cases) EXPECT_EQ(RQASDataStatistics::areaWithRegion(c.region), c.area) << c.region;
}

TEST_F(KitSupportTest, CityQueryBindsTheProvinceCode) {
  auto file = sandboxRoot() / "City.s3db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // A doubled quote inside SQL text stands for a single one, so the last row is stored with the
  // province code 9'9.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE tCity(sCode TEXT, sName TEXT, sBelongCode TEXT);"
                         "INSERT INTO tCity VALUES('4401','广州','44'),('4403','深圳','44'),('1101','北京','11'),"
                         "('9901','Quote','9''9');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The test closes its own connection before the service opens the same file.
  sqlite3_close(db);

  RQASsqlService service(file);
  auto rows = service.getCityListByProvinceCode("44");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].at("sCode"), "4401");
  EXPECT_EQ((*rows)[1].at("sName"), "深圳");
  // A quote is data, not SQL.
  auto quoted = service.getCityListByProvinceCode("9'9");
  ASSERT_TRUE(quoted);
  ASSERT_EQ(quoted->size(), 1u);
  EXPECT_EQ((*quoted)[0].at("sName"), "Quote");
  // Pasted into the statement, this text would match every row. As a bound value it is merely a
  // code that no city has.
  EXPECT_TRUE(service.getCityListByProvinceCode("44' OR '1'='1")->empty());

  // The two list calls below run on a database opened explicitly, unlike the city query, which
  // needs no such call before it.
  ASSERT_TRUE(service.openDB());
  EXPECT_TRUE(service.createTestList({}));
  EXPECT_TRUE(service.insertTestList({7, "seven"}));

  RQASsqlService missing(sandboxRoot() / "nope.s3db");
  // A missing file gives an empty list, not an absent one, so a caller can learn of the problem
  // only from the log.
  auto none = missing.getCityListByProvinceCode("44");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_THAT(lines, ::testing::Contains("--- LoginSDK --- \nError --> Error: open database file."));
}

TEST_F(KitSupportTest, UserRecordReadsTolerantlyAndArchivesWithoutPicture) {
  // Mixes types on purpose: a number as uid, text as gender, an array as city and a null
  // user_connect.
  json record = {{"uid", 42},        {"username", "zhang"}, {"gender", "2"},   {"birthday", 0},
                 {"isIdentify", "1"}, {"picture", "u300,u200"}, {"mobile", ""}, {"email", "a@b.cn"},
                 {"user_connect", nullptr}, {"city", {1, 2}}};
  auto user = RQUserModel::initWithDictionary(record);
  EXPECT_EQ(user.uid, "42");
  EXPECT_EQ(user.gender, 2u);
  // Zero is a real birthday value, unlike the absent birthday of the plain user below.
  EXPECT_EQ(user.birthday, 0.0);
  EXPECT_TRUE(user.isIdentify);
  EXPECT_EQ(user.city, "");
  // The picture text is split at the comma: the first part fills avatar300, the second avatar200,
  // and with no third part avatar70 has no value.
  EXPECT_EQ(user.avatar300, "u300");
  EXPECT_EQ(user.avatar200, "u200");
  EXPECT_EQ(user.avatar70, std::nullopt);
  // The user_connect key is present but null, and that already counts as third party; the plain
  // user below has no such key.
  EXPECT_TRUE(user.isThirdParty());
  EXPECT_TRUE(user.canEditPassword());
  user.ssoToken = "tok";

  // Goes through text and back, so the check also covers what survives being written out as JSON.
  auto back = RQUserModel::decode(json::parse(user.encode().dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->gender, 2u);
  // The raw picture text is not archived. The addresses split from it are, so avatar200 is still
  // there after decoding.
  EXPECT_EQ(back->picture, std::nullopt);
  EXPECT_EQ(back->avatar200, "u200");
  EXPECT_EQ(back->ssoToken, "tok");
  EXPECT_TRUE(back->isThirdParty());

  auto plain = RQUserModel::initWithDictionary(json::object());
  // Without a picture, avatar300 is empty text while avatar200 has no value, so the two need
  // different checks for "not set".
  EXPECT_EQ(plain.avatar300, "");
  EXPECT_EQ(plain.avatar200, std::nullopt);
  EXPECT_EQ(plain.birthday, std::nullopt);
  EXPECT_FALSE(plain.isThirdParty());
  EXPECT_FALSE(plain.canEditPassword());

  std::string why;
  EXPECT_FALSE(RQUserModel::decode(json::array(), &why));
  // Decoding is stricter than initWithDictionary: a numeric uid is refused here, and the reason
  // names the field.
  EXPECT_FALSE(RQUserModel::decode({{"uid", 5}}, &why));
  EXPECT_NE(why.find("uid"), std::string::npos);
}

}  // namespace
}  // namespace qf::accountkit
