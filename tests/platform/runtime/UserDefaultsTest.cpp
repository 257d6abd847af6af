/*
 * Tests a typed key-value store that is saved as one JSON file. The usual path is to set values,
 * restart, and read them through standard() again, so that they come from the file and not from
 * memory. Other tests first write the file by hand, or put a folder or a pipe in its place, and
 * expect the bad content to be set aside under a .corrupt name while the store goes on working.
 * The last ones delay saving with WriteHold and compare what the store answers with what is on
 * disk.
 */
#include "platform/runtime/UserDefaults.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/runtime/AtomicFile.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

class UserDefaultsTest : public testing::RuntimeFixture {
 protected:
  // Looks the store up at each call, because after a restart a reference taken earlier no longer
  // writes anything.
  UserDefaults& defaults() { return UserDefaults::standard(); }

  // Replaces the file behind the open store, which takes notice at the next restart(). The stream
  // is a temporary and closes at the end of the statement, so the text is complete by then.
  void writeFile(const std::string& text) {
    auto path = UserDefaults::defaultPath();
    std::ofstream(path, std::ios::trunc) << text;
  }
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesARestartWithItsType) {
  // Holds 0x00 and 0xff, which cannot stand as they are in JSON text, so the bytes must be encoded
  // and decoded again.
  const std::vector<uint8_t> bytes{0x00, 0xff, 0x10};
  defaults().setString("UserAgent", "agent");
  defaults().setInteger("WrongGesCount", 3);
  defaults().setDouble("ratio", 0.25);
  // Stores false on purpose: it has to come back as a stored false, not as an absent key.
  defaults().setBool("offGes", false);
  // The half second must survive too. Both .5 and the 0.25 above are exact in binary, so plain
  // equality is enough.
  defaults().setDate("mes_date_mark", 1767225600.5);
  defaults().setData("blob", bytes);
  defaults().setArray("adress_object", nlohmann::json::array({1, "two"}));
  defaults().setDictionary("adrsConfig", {{"config", 3}, {"certificate", true}});

  restart();
  auto& after = UserDefaults::standard();
  EXPECT_EQ(after.stringForKey("UserAgent"), "agent");
  EXPECT_EQ(after.integerForKey("WrongGesCount"), 3);
  EXPECT_EQ(after.doubleForKey("ratio"), 0.25);
  EXPECT_EQ(after.boolForKey("offGes"), false);
  EXPECT_EQ(after.dateForKey("mes_date_mark"), 1767225600.5);
  EXPECT_EQ(after.dataForKey("blob"), bytes);
  EXPECT_EQ(after.arrayForKey("adress_object"), nlohmann::json::array({1, "two"}));
  EXPECT_EQ(after.dictionaryForKey("adrsConfig"), (nlohmann::json{{"config", 3}, {"certificate", true}}));
  // Dates and doubles are both passed as plain numbers, so the type has to be checked separately.
  EXPECT_EQ(after.typeForKey("mes_date_mark"), UserDefaults::Type::Date);
}

TEST_F(UserDefaultsTest, AbsentIsNotFalseAndWrongTypeReadsAsAbsent) {
  EXPECT_FALSE(defaults().boolForKey("hidenPath").has_value());
  EXPECT_FALSE(defaults().hasKey("hidenPath"));

  defaults().setBool("hidenPath", false);
  EXPECT_EQ(defaults().boolForKey("hidenPath"), false);
  EXPECT_TRUE(defaults().hasKey("hidenPath"));

  struct Case {
    const char* what;
    bool present;
  };
  // Values that could easily be converted, the text "1" and the number 1, show that the getters do
  // not convert between types.
  defaults().setString("text", "1");
  defaults().setInteger("count", 1);
  defaults().setDate("when", 10);
  for (const auto& c : std::vector<Case>{
           {"string as integer", defaults().integerForKey("text").has_value()},
           {"string as bool", defaults().boolForKey("text").has_value()},
           {"integer as string", defaults().stringForKey("count").has_value()},
           {"integer as bool", defaults().boolForKey("count").has_value()},
           {"integer as date", defaults().dateForKey("count").has_value()},
           {"date as double", defaults().doubleForKey("when").has_value()},
           {"bool as integer", defaults().integerForKey("hidenPath").has_value()},
           {"string as dictionary", defaults().dictionaryForKey("text").has_value()},
       }) {
    EXPECT_FALSE(c.present) << c.what;
  }
  // A whole number is still a number.
  EXPECT_EQ(defaults().doubleForKey("count"), 1.0);

  // The removal must reach the file as well, or the restart would bring the stored false back.
  defaults().removeObjectForKey("hidenPath");
  restart();
  EXPECT_FALSE(UserDefaults::standard().boolForKey("hidenPath").has_value());
}

// A process killed mid-write leaves its temporary file beside the store; the
// next start removes it, and only it, and reads what the last whole write
// left.
TEST_F(UserDefaultsTest, ATemporaryFileOfAnEndedWriteGoesWhenTheStoreOpens) {
  defaults().setString("UserAgent", "agent");
  const auto path = UserDefaults::defaultPath();
  // Appends to the whole file name; joining with / would look for a child of the file.
  const auto beside = [&](const std::string& suffix) { return std::filesystem::path(path.string() + suffix); };
  // Matches are .tmp- or .new- plus eight lowercase hex digits, and a .new- name with a .tmp-
  // ending of its own.
  const std::vector<std::string> stale = {".tmp-0a1b2c3d", ".new-ffee0011", ".new-ffee0011.tmp-12345678"};
  // The last name begins like a stale one but goes on with .bak, so the pattern has to fit the
  // name to its end.
  const std::vector<std::string> foreign = {".tmp-notes", ".tmp-0A1B2C3D", ".corrupt", ".tmp-0a1b2c3d.bak"};
  for (const auto& suffix : stale) std::ofstream(beside(suffix)) << R"({"format":)";
  for (const auto& suffix : foreign) std::ofstream(beside(suffix)) << "not ours";
  // A proper temporary ending, but beside another file's name, so it is not this store's to
  // remove.
  std::ofstream(path.parent_path() / "other.json.tmp-0a1b2c3d") << "not ours";

  restart();
  EXPECT_EQ(UserDefaults::standard().stringForKey("UserAgent"), "agent");
  for (const auto& suffix : stale) EXPECT_FALSE(std::filesystem::exists(beside(suffix))) << suffix;
  for (const auto& suffix : foreign) EXPECT_TRUE(std::filesystem::exists(beside(suffix))) << suffix;
  EXPECT_TRUE(std::filesystem::exists(path.parent_path() / "other.json.tmp-0a1b2c3d"));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreReadButNeverStored) {
  // Registered values are a fallback: a stored value hides them, and removing it lets them show
  // again.
  defaults().registerDefaults({{"UserAgent", "registered"}, {"flag", true}});
  EXPECT_EQ(defaults().stringForKey("UserAgent"), "registered");
  defaults().setString("UserAgent", "stored");
  EXPECT_EQ(defaults().stringForKey("UserAgent"), "stored");
  defaults().removeObjectForKey("UserAgent");
  EXPECT_EQ(defaults().stringForKey("UserAgent"), "registered");

  restart();
  // The fallback is not in the file, so it would have to be registered again after each start.
  EXPECT_FALSE(UserDefaults::standard().hasKey("UserAgent"));
  EXPECT_FALSE(UserDefaults::standard().hasKey("flag"));
}

TEST_F(UserDefaultsTest, RefusesValuesOfTheWrongShape) {
  // These nested braces make a JSON object with the key "not", not an array.
  defaults().setArray("list", {{"not", "an array"}});
  defaults().setDictionary("dict", nlohmann::json::array());
  // JSON has no way to write NaN, so such a value could not be saved.
  defaults().setDouble("nan", std::nan(""));
  EXPECT_FALSE(defaults().hasKey("list"));
  EXPECT_FALSE(defaults().hasKey("dict"));
  EXPECT_FALSE(defaults().hasKey("nan"));
}

TEST_F(UserDefaultsTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  // Nested deep enough to overflow the stack when copied or printed.
  const std::string deep = R"({"format":"qorfinity-defaults","version":1,"values":{"k":{"type":"array","value":)" +
                           std::string(30000, '[') + std::string(30000, ']') + "}}}";
  // Each text fails at another point: not JSON, not an object, a foreign format name, a format
  // that is not a string, a version that is a string, and nesting far too deep.
  for (const std::string& text :
       {std::string("{ not json"), std::string("[1, 2]"), std::string(R"({"format":"other","values":{}})"),
        std::string(R"({"format":1,"values":{}})"),
        std::string(R"({"format":"qorfinity-defaults","version":"1","values":{}})"), deep}) {
    // Cut to 80 characters because the deep text is over 60000 long.
    SCOPED_TRACE(text.substr(0, 80));
    Runtime::clearReports();
    writeFile(text);
    restart();
    // Reading a key first makes sure that the store has been opened before its reports are
    // checked.
    EXPECT_FALSE(UserDefaults::standard().hasKey("anything"));
    EXPECT_TRUE(hasReport("is corrupt"));
    if (text == deep) {
      EXPECT_TRUE(hasReport("is nested deeper than 512 levels"));
    }
    auto aside = std::filesystem::path(UserDefaults::defaultPath().string() + ".corrupt");
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(AtomicFile::read(aside), text);
    // Frees the .corrupt name; otherwise the next pass would find its file under .2.corrupt.
    std::filesystem::remove(aside);

    // The clean store works and is saved again.
    UserDefaults::standard().setInteger("after", 1);
    restart();
    EXPECT_EQ(UserDefaults::standard().integerForKey("after"), 1);
    UserDefaults::standard().removeObjectForKey("after");
  }
}

TEST_F(UserDefaultsTest, AFolderOrPipeInPlaceOfTheFileIsSetAsideWithoutWaiting) {
  const auto path = UserDefaults::defaultPath();
  std::filesystem::create_directories(path);
  restart();
  EXPECT_FALSE(UserDefaults::standard().hasKey("x"));
  EXPECT_TRUE(hasReport("not a regular file"));
  EXPECT_TRUE(std::filesystem::is_directory(path.string() + ".corrupt"));
  UserDefaults::standard().setInteger("after", 1);
  restart();
  EXPECT_EQ(UserDefaults::standard().integerForKey("after"), 1);

  // The setInteger above saved a regular file here, and mkfifo fails on a name that exists.
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // no writer: a blocking open would never return
  restart();
  EXPECT_FALSE(UserDefaults::standard().hasKey("after"));
  // The folder already has the name .corrupt, so the pipe gets the next one. It is still a pipe,
  // so it was moved and not copied.
  EXPECT_EQ(std::filesystem::status(path.string() + ".2.corrupt").type(), std::filesystem::file_type::fifo);
}

TEST_F(UserDefaultsTest, ASecondCorruptFileDoesNotReplaceTheFirstOneKeptAside) {
  writeFile("first damage");
  restart();
  // Makes sure the first file has been opened and set aside before the second is written over the
  // same path.
  EXPECT_FALSE(UserDefaults::standard().hasKey("x"));
  writeFile("second damage");
  restart();
  EXPECT_FALSE(UserDefaults::standard().hasKey("x"));
  auto base = UserDefaults::defaultPath().string();
  EXPECT_EQ(AtomicFile::read(base + ".corrupt"), "first damage");
  EXPECT_EQ(AtomicFile::read(base + ".2.corrupt"), "second damage");
}

TEST_F(UserDefaultsTest, MalformedEntriesAreDroppedAndTheRestKept) {
  // One sound entry and three bad ones: a known type with a value of another kind, a type the
  // store does not know, and a bare number with no type.
  writeFile(R"({"format":"qorfinity-defaults","version":1,"values":{
      "good":{"type":"integer","value":7},
      "badType":{"type":"integer","value":"seven"},
      "unknownKind":{"type":"color","value":1},
      "notTagged":5}})");
  restart();
  EXPECT_EQ(UserDefaults::standard().integerForKey("good"), 7);
  EXPECT_FALSE(UserDefaults::standard().hasKey("badType"));
  EXPECT_FALSE(UserDefaults::standard().hasKey("unknownKind"));
  EXPECT_TRUE(hasReport("\"badType\""));
  const auto base = UserDefaults::defaultPath().string();
  // The copy set aside still has the dropped entries, so their content is not lost.
  EXPECT_NE(AtomicFile::read(base + ".corrupt")->find("badType"), std::string::npos);

  // The file was rewritten without them: later starts neither report them
  // nor copy the file aside again.
  Runtime::clearReports();
  restart();
  restart();
  EXPECT_EQ(UserDefaults::standard().integerForKey("good"), 7);
  EXPECT_FALSE(hasReport("malformed"));
  // The first copy is still there, so another one would have been given this name.
  EXPECT_FALSE(std::filesystem::exists(base + ".2.corrupt"));
}

TEST_F(UserDefaultsTest, MissingFileGivesANoteAndAnEmptyStore) {
  EXPECT_FALSE(defaults().hasKey("x"));
  EXPECT_TRUE(hasReport("no user defaults file"));
}

TEST_F(UserDefaultsTest, WritesFromSeveralThreadsAreAllKept) {
  std::vector<std::thread> writers;
  // Four threads write ten keys each, k0_0 to k3_9. All 40 differ, so a missing one is a lost
  // write and not an overwritten value.
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) defaults().setInteger("k" + std::to_string(t) + "_" + std::to_string(i), i);
    });
  }
  // The threads must end before the restart, since later writes through the old store would be
  // dropped.
  for (auto& w : writers) w.join();
  restart();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(UserDefaults::standard().integerForKey("k" + std::to_string(t) + "_" + std::to_string(i)), i);
    }
  }
}

TEST_F(UserDefaultsTest, HeldChangesReachTheFileTogetherWhenTheLastHoldEnds) {
  defaults().setString("old", "kept until the hold ends");
  // Opens a second store on the same path, which sees only what is in the file, not what
  // defaults() holds in memory.
  auto onDisk = [] { return UserDefaults(UserDefaults::defaultPath()); };
  {
    UserDefaults::WriteHold outer(defaults());
    {
      // Holds nest: the end of this one writes nothing while the outer one is still in force.
      UserDefaults::WriteHold inner(defaults());
      defaults().setString("UserAgent", "agent");
      defaults().setBool("offGes", true);
      defaults().removeObjectForKey("old");
      EXPECT_EQ(defaults().stringForKey("UserAgent"), "agent");  // read back at once
      EXPECT_TRUE(defaults().synchronize());                      // and written by the hold
    }
    EXPECT_FALSE(onDisk().hasKey("UserAgent"));
    EXPECT_TRUE(onDisk().hasKey("old"));
  }
  auto after = onDisk();
  EXPECT_EQ(after.stringForKey("UserAgent"), "agent");
  EXPECT_EQ(after.boolForKey("offGes"), true);
  EXPECT_FALSE(after.hasKey("old"));
}

TEST_F(UserDefaultsTest, AWriteThatFailsWhenTheHoldEndsIsReported) {
  auto folder = sandboxRoot() / "prefs";
  std::filesystem::create_directory(folder);
  // A store of its own in its own folder, so that breaking the folder leaves the standard store
  // alone.
  UserDefaults held(folder / "defaults.json");
  {
    UserDefaults::WriteHold hold(held);
    held.setString("UserAgent", "agent");
    // A file where the folder was: the held write cannot happen.
    std::filesystem::remove(folder);
    std::ofstream(folder) << "";
    EXPECT_FALSE(hasReport("user defaults not saved"));
  }
  EXPECT_TRUE(hasReport("user defaults not saved"));
  // No hold is in force now, but the file still stands where the folder should be, so saving fails
  // again.
  EXPECT_FALSE(held.synchronize());
  // Unlike the secure item store, this one keeps a change in memory when it could not be saved.
  EXPECT_EQ(held.stringForKey("UserAgent"), "agent");
}

}  // namespace
}  // namespace qf::platform
