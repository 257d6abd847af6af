/*
 * Checks the store of script patches, whose files hold text that was compressed and then
 * enciphered with a three-part key from the settings. Saving takes the bytes already in that form;
 * loading deciphers and inflates them, and gives none if any step fails. The helpers here build
 * such files, sound or damaged. Other tests cover clearing the folder without following links, a
 * key that cannot be used, and a folder that cannot be made.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "network/ZQR3Des.h"
#include "platform/runtime/Sandbox.h"
#include "shell/services/ZQRHotfixPatchManager.h"
#include "shell/services/ZQRHotfixPatchModel.h"
#include "tests/shell/services/ShellServicesFixture.h"
#include "tests/support/runtime/PersonFolder.h"

namespace qf::shell::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = ZQRHotfixPatchManager::Bytes;
using M = ZQRHotfixPatchManager;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// windowBits 15: zlib framing; 31: gzip framing.
Bytes deflate(const std::string& text, int windowBits) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the worst case for this stream, so a single Z_FINISH call can complete it;
  // the extra 32 bytes are spare room.
  Bytes out(deflateBound(&s, text.size()) + 32);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  // This helper hides zlib's function of the same name inside the namespace. The call still finds
  // zlib's, through argument-dependent lookup on z_stream, which is a global type.
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  // Drops the unused tail; otherwise zero bytes would follow the stream and be enciphered with it.
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

Bytes encipher(const Bytes& data, const char* a, const char* b, const char* c) {
  auto out = network::ZQR3Des::encryptWithDataKey(data, bytes(a), bytes(b), bytes(c));
  // A non-fatal check, as the ASSERT macros return without a value and cannot be used in a
  // function that returns Bytes.
  EXPECT_TRUE(out);
  return out.value_or(Bytes());
}

class ZQRHotfixPatchManagerTest : public ShellServicesFixture {
 protected:
  void SetUp() override {
    ShellServicesFixture::SetUp();
    changeSettings([](platform::AppSettings& s) { s.secrets.scriptPatchKeyParts = {"11112222", "33334444", "55556666"}; });
  }
  // Builds a file the store can read: compress first, then encipher, with the same key parts as
  // SetUp puts in the settings. Loading undoes the two steps in reverse.
  static Bytes stored(const std::string& text) {
    return encipher(deflate(text, 15), "11112222", "33334444", "55556666");
  }
};

TEST_F(ZQRHotfixPatchManagerTest, InflatesZlibAndGzipAlike) {
  // The 5000 repeated letters shrink to very little, so the output must grow far beyond the input
  // size; the multi-byte ending shows that the last bytes survive.
  const std::string text = std::string("require('x');\n") + std::string(5000, 'a') + "末尾";
  EXPECT_EQ(M::uncompressZippedData(deflate(text, 15)), bytes(text));
  EXPECT_EQ(M::uncompressZippedData(deflate(text, 31)), bytes(text));
  // Empty input counts as an empty result, not as a failure.
  EXPECT_EQ(M::uncompressZippedData({}), Bytes());
  Bytes cut = deflate(text, 15);
  // Half a stream inflates for a while but never reaches its end mark; the result must be none and
  // not the part recovered so far.
  cut.resize(cut.size() / 2);
  EXPECT_EQ(M::uncompressZippedData(cut), std::nullopt);
  EXPECT_EQ(M::uncompressZippedData(bytes("not compressed at all")), std::nullopt);
}

TEST_F(ZQRHotfixPatchManagerTest, StoredPatchesLoadBackAsText) {
  M::saveJSData(stored("patch one"), "one.js");
  // Sound data under a key that differs in its first part. It is saved like any other, and the
  // mismatch shows on loading.
  M::saveJSData(encipher(deflate("foreign", 15), "99990000", "33334444", "55556666"), "foreign.js");
  EXPECT_EQ(M::loadJSData("one.js"), "patch one");
  EXPECT_EQ(M::loadJSData("foreign.js"), std::nullopt) << "another key gives none";
  EXPECT_EQ(M::loadJSData("missing.js"), std::nullopt);
  EXPECT_EQ(M::loadJSData(""), std::nullopt);
  EXPECT_EQ(M::loadJSData("../one.js"), std::nullopt);
}

TEST_F(ZQRHotfixPatchManagerTest, DamagedFilesGiveNone) {
  const Bytes good = stored("a patch text long enough to span several cipher blocks");
  // Each entry fails differently: no data at all; a single whole 8-byte cipher block, which has a
  // valid length but not the full text; a length that is no multiple of 8; and data that deciphers
  // correctly but was never compressed.
  const std::pair<const char*, Bytes> damaged[] = {
      {"empty", {}},
      {"truncated", Bytes(good.begin(), good.begin() + 8)},
      {"odd", Bytes(good.begin(), good.end() - 3)},
      {"garbage", encipher(bytes("plain text, never compressed"), "11112222", "33334444", "55556666")},
  };
  // Asking for a path creates the patch folder, which the direct writes below need. They bypass
  // saveJSData so that the bytes on disk are exactly those in the table.
  ASSERT_TRUE(M::getlocalFilePatch("x"));
  for (const auto& [name, content] : damaged) {
    std::ofstream(M::directory() / name, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                                 static_cast<std::streamsize>(content.size()));
    EXPECT_EQ(M::loadJSData(name), std::nullopt) << name;
  }
}

TEST_F(ZQRHotfixPatchManagerTest, ClearingRemovesEveryPatch) {
  M::clearJSData();  // no directory yet: nothing happens
  M::saveJSData(stored("p"), "p.js");
  ASSERT_EQ(M::loadJSData("p.js"), "p");
  M::clearJSData();
  EXPECT_FALSE(fs::exists(M::directory()));
  EXPECT_EQ(M::loadJSData("p.js"), std::nullopt);
  auto path = M::getlocalFilePatch("p.js");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, M::directory() / "p.js");
  // The folder was gone after clearing; asking for the path brought it back.
  EXPECT_TRUE(fs::is_directory(M::directory()));
}

// Clearing removes the files the store writes, links at their names as
// links, and the folder only when nothing else stands in it; a link at the
// folder's name is left and never followed, and the next save makes a
// folder of the client's in its place.
TEST_F(ZQRHotfixPatchManagerTest, ClearingAndSavingNeverReachThroughALink) {
  struct Case {
    const char* name;
    bool folderIsLink;
  } cases[] = {{"links and a person's folder inside", false}, {"the folder itself a link", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = M::directory();
    qf::testing::PersonFolder person(sandboxRoot() / ("person" + std::to_string(++n)));
    // The folder's parent must exist before a link can be made at the folder's name.
    fs::create_directories(folder.parent_path());
    if (c.folderIsLink) {
      fs::create_directory_symlink(person.path(), folder);
    } else {
      M::saveJSData(stored("p"), "p.js");
      // Stands for the temporary file of a save that was interrupted; clearing has to remove it
      // together with finished patches.
      std::ofstream(folder / "p.js.tmp-1a2b3c4d") << "cut short";
      fs::create_symlink(person.path() / "x.part", folder / "x.part");
      fs::create_directory_symlink(person.path(), folder / "linked");
      fs::create_directories(folder / "kept");
      std::ofstream(folder / "kept" / "notes") << "a person's";
    }
    M::clearJSData();
    person.expectUntouched();
    if (c.folderIsLink) {
      EXPECT_TRUE(fs::is_symlink(folder));
    } else {
      std::set<std::string> left;
      std::error_code ec;
      // Uses the error_code form so that a folder that was wrongly removed gives an empty set and
      // a failed comparison instead of an exception.
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        left.insert(it->path().filename().string());
      }
      // The patch, the temporary file and both links are gone. The real subfolder stays with its
      // contents, and because of it the patch folder stays too.
      EXPECT_EQ(left, std::set<std::string>{"kept"});
      EXPECT_TRUE(fs::exists(folder / "kept" / "notes"));
    }

    M::saveJSData(stored("again"), "p.js");
    EXPECT_EQ(M::loadJSData("p.js"), "again");
    EXPECT_FALSE(fs::is_symlink(folder));
    person.expectUntouched();
    // Resets the path, so that the next case can put a link there.
    fs::remove_all(folder);
  }
}

TEST_F(ZQRHotfixPatchManagerTest, AnUnusableKeyTurnsTheStoreOffAndIsReportedOnce) {
  // Saved while the key is still good, so the later failure to load it comes from the key and not
  // from a missing file.
  M::saveJSData(stored("kept"), "kept.js");
  changeSettings([](platform::AppSettings& s) { s.secrets.scriptPatchKeyParts = {"1111222x", "33334444", "55556666"}; });
  M::saveJSData(stored("new"), "new.js");
  EXPECT_FALSE(fs::exists(M::directory() / "new.js"));
  EXPECT_EQ(M::loadJSData("kept.js"), std::nullopt);
  size_t reports = 0;
  for (const auto& r : runtime().reports()) {
    if (r.message.find("scriptPatchKeyParts") != std::string::npos) {
      ++reports;
      // The report names the setting but must not reveal the key part itself.
      EXPECT_EQ(r.message.find("1111222x"), std::string::npos);
    }
  }
  // Both the save and the load met the bad key, yet it is reported a single time.
  EXPECT_EQ(reports, 1u);
}

TEST_F(ZQRHotfixPatchManagerTest, ADirectoryThatCannotBeMadeStopsSaving) {
  fs::create_directories(M::directory().parent_path());
  std::ofstream(M::directory()) << "a file in the way";
  M::saveJSData(stored("p"), "p.js");
  EXPECT_EQ(M::getlocalFilePatch("p.js"), std::nullopt);
  // The file in the way is neither replaced nor deleted by the failed save.
  EXPECT_TRUE(fs::is_regular_file(M::directory()));
}

TEST_F(ZQRHotfixPatchManagerTest, DescriptorIsParsedAsText) {
  ZQRHotfixPatchModel model;
  ASSERT_TRUE(model.initWithDictionary({{"version", "1.2"}, {"characteristic", "md5"}, {"url", "https://w.example/p.js"}}));
  EXPECT_EQ(model.version(), "1.2");
  EXPECT_EQ(model.characteristic, "md5");
  EXPECT_EQ(model.url, "https://w.example/p.js");
}

}  // namespace
}  // namespace qf::shell::testing
