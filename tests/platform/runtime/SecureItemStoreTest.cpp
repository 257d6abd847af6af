/*
 * Exercises the secure item store through its status codes and through the files it leaves on
 * disk. Most tests share a fixture that selects file storage; several of them add items, restart
 * the runtime and look the items up again, so that the answer has been through the encrypted data
 * file and its key file. Some damage or block those files in between, to see the store report the
 * trouble and start empty, or undo the change. Two tests use the default memory storage instead,
 * and the last checks the exclusive file creation by itself.
 */
#include "platform/runtime/SecureItemStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"
#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Sandbox.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// An empty group leaves the choice to the store, which then files the item under its default
// access group.
SecureItem item(std::string service, std::string account, std::string data, std::string group = "") {
  SecureItem result;
  result.service = std::move(service);
  result.account = std::move(account);
  result.accessGroup = std::move(group);
  result.data = bytes(data);
  return result;
}

// Asks for file storage because these tests look at items.bin and items.key; with memory storage
// there would be no items.bin to read or damage.
class SecureItemStoreTest : public testing::RuntimeFixture {
 protected:
  SecureItemStoreTest() : RuntimeFixture(fileStorage()) {}
  // Static because the constructor calls it to build the base class's argument, at a time when the
  // base is not yet constructed.
  static testing::ScopedRuntime::Options fileStorage() {
    testing::ScopedRuntime::Options options;
    options.secureStorage = SecureItemStore::Storage::File;
    return options;
  }
  // Asks for the shared store at each call, so that no reference is carried over a restart.
  SecureItemStore& store() { return SecureItemStore::shared(); }
  std::filesystem::path dataFile() { return Sandbox::shared().keychain() / "items.bin"; }
  std::filesystem::path keyFile() { return Sandbox::shared().keychain() / "items.key"; }
};

TEST_F(SecureItemStoreTest, StatusesOfEachOperation) {
  const std::string svc = "com.Quor.LoginSDK.KeychainService";
  SecureItem found;
  std::vector<SecureItem> none;
  struct Step {
    const char* what;
    int32_t status;
    int32_t expected;
  };
  // The operations run while this list is filled, in the order written, and the loop below only
  // compares. The order matters: the duplicate add needs the add before it, and the first copy
  // needs an empty store.
  std::vector<Step> steps;
  steps.push_back({"copy before add", store().copy(svc, "u1", "", &found), kSecItemNotFound});
  steps.push_back({"add", store().add(item(svc, "u1", "one")), kSecSuccess});
  steps.push_back({"duplicate add", store().add(item(svc, "u1", "again")), kSecDuplicateItem});
  // The access group is part of an item's identity, so the same service and account under T.group
  // make a second item, not a duplicate.
  steps.push_back({"same account, other group", store().add(item(svc, "u1", "other", "T.group")), kSecSuccess});
  steps.push_back({"update missing", store().update(svc, "nobody", "", item(svc, "nobody", "x")), kSecItemNotFound});
  steps.push_back({"remove missing", store().remove(svc, "nobody", ""), kSecItemNotFound});
  // A null output is an error for list, whereas copy accepts null when a test only asks whether an
  // item exists.
  steps.push_back({"list without output", store().list(svc, nullptr), kSecParam});
  steps.push_back({"list of unknown service", store().list("none", &none), kSecItemNotFound});
  for (const auto& s : steps) EXPECT_EQ(s.status, s.expected) << s.what;

  // The duplicate add changed nothing; the first item got the default group.
  ASSERT_EQ(store().copy(svc, "u1", store().defaultAccessGroup(), &found), kSecSuccess);
  EXPECT_EQ(found.data, bytes("one"));
  EXPECT_EQ(store().defaultAccessGroup(), "QF7K2M9X4D.com.quor.qorfinity");
}

TEST_F(SecureItemStoreTest, UpdateRemoveAndListByService) {
  const std::string svc = "svc";
  ASSERT_EQ(store().add(item(svc, "b", "1")), kSecSuccess);
  ASSERT_EQ(store().add(item(svc, "a", "2")), kSecSuccess);
  ASSERT_EQ(store().add(item("other", "c", "3")), kSecSuccess);

  SecureItem changed = item(svc, "b", "new");
  changed.label = "label";
  changed.genericAttribute = "UUID";
  changed.accessibility = "afterFirstUnlock";
  ASSERT_EQ(store().update(svc, "b", "", changed), kSecSuccess);

  std::vector<SecureItem> listed;
  ASSERT_EQ(store().list(svc, &listed), kSecSuccess);
  // Three items were added, but the one under "other" belongs to another service and stays out.
  ASSERT_EQ(listed.size(), 2u);
  // The update left b in its first place; sorting by account would have put a here.
  EXPECT_EQ(listed[0].account, "b");  // order of adding
  EXPECT_EQ(listed[0].data, bytes("new"));
  EXPECT_EQ(listed[0].genericAttribute, "UUID");
  EXPECT_EQ(listed[1].account, "a");

  ASSERT_EQ(store().remove(svc, "b", ""), kSecSuccess);
  ASSERT_EQ(store().list(svc, &listed), kSecSuccess);
  // The vector still held two items before this call; a size of 1 rather than 3 shows that list
  // replaces the content instead of appending to it.
  EXPECT_EQ(listed.size(), 1u);
}

TEST_F(SecureItemStoreTest, QueriesByAttributeAndWholesaleUpdate) {
  SecureItem uuid = item("", "", "");
  uuid.genericAttribute = "UUID";
  ASSERT_EQ(store().add(uuid), kSecSuccess);
  ASSERT_EQ(store().add(item("taken", "", "x")), kSecSuccess);

  // Fields left unset in a query do not narrow it: this one finds the item both under its empty
  // service and, later, under its new name.
  SecureQuery byAttribute;
  byAttribute.genericAttribute = "UUID";
  // Carries the attribute that byAttribute asks for, so that the same query can find the item
  // after the update.
  SecureItem renamed = item("QUOR_IPHONE_CLIENT_UUID", "", "AB-CD");
  renamed.genericAttribute = "UUID";
  ASSERT_EQ(store().updateMatching(byAttribute, renamed), kSecSuccess);

  std::vector<SecureItem> hits;
  ASSERT_EQ(store().find(byAttribute, &hits), kSecSuccess);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].service, "QUOR_IPHONE_CLIENT_UUID");
  EXPECT_EQ(hits[0].accessGroup, store().defaultAccessGroup());  // kept

  // Renaming onto an existing item is refused and changes nothing.
  SecureItem clash = item("taken", "", "y");
  // With the default group kept, the new identity would be service "taken" and an empty account,
  // which is that of the second item added above.
  EXPECT_EQ(store().updateMatching(byAttribute, clash), kSecDuplicateItem);
  ASSERT_EQ(store().find(byAttribute, &hits), kSecSuccess);
  EXPECT_EQ(hits[0].data, bytes("AB-CD"));

  EXPECT_EQ(store().removeMatching(byAttribute), kSecSuccess);
  EXPECT_EQ(store().find(byAttribute, &hits), kSecItemNotFound);
}

TEST_F(SecureItemStoreTest, ItemsSurviveARestart) {
  // Fills optional fields too, since a field left at its default would look the same after the
  // restart whether or not it was stored.
  SecureItem full = item("app.local.guesture", "app.local.guesture", "digest", "T.shared");
  full.label = "l";
  full.description = "d";
  full.accessibility = "afterFirstUnlock";
  ASSERT_EQ(store().add(full), kSecSuccess);

  restart();
  SecureItem found;
  // The item sits in T.shared, yet the empty group finds it: in a lookup an empty group means no
  // restriction, not the default group.
  ASSERT_EQ(SecureItemStore::shared().copy("app.local.guesture", "app.local.guesture", "", &found), kSecSuccess);
  EXPECT_EQ(found, full);
  EXPECT_FALSE(SecureItemStore::shared().openProblem().has_value());
}

TEST_F(SecureItemStoreTest, FileHoldsNoPlaintextAndTheKeyIsPrivate) {
  const std::string secret = "sso-token-8f2c41d9e7";
  ASSERT_EQ(store().add(item("com.Quor.LoginSDK.KeychainService", "account-name-42", secret)), kSecSuccess);

  auto content = AtomicFile::read(dataFile());
  ASSERT_TRUE(content.has_value());
  // Service and account names have to be hidden as well as the data. "KeychainService" is the tail
  // of the service name, so it would also turn up if the full name were stored in clear.
  for (const std::string& clear : {secret, std::string("account-name-42"), std::string("KeychainService")}) {
    EXPECT_EQ(content->find(clear), std::string::npos) << clear;
  }

  struct stat info {};
  ASSERT_EQ(::stat(keyFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dataFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A process killed mid-write leaves its temporary file behind; the next start
// removes it, and only it.
TEST_F(SecureItemStoreTest, TemporaryFilesOfAnEndedWriteGoAtStart) {
  ASSERT_EQ(store().add(item("s", "a", "kept")), kSecSuccess);
  const auto dir = Sandbox::shared().keychain();
  // The names that go are those of the store's own files followed by .tmp- or .new- and eight
  // lowercase hex digits. A .new- file may carry a .tmp- ending of its own.
  const std::vector<std::string> stale = {"items.bin.tmp-0a1b2c3d", "items.key.new-ffee0011",
                                          "items.key.new-ffee0011.tmp-12345678"};
  // Near misses that must stay: an ending that is not hex, uppercase hex, another file's name, and
  // a file set aside earlier.
  const std::vector<std::string> foreign = {"items.bin.tmp-notes", "items.bin.tmp-0A1B2C3D", "other.bin.tmp-0a1b2c3d",
                                            "items.bin.corrupt"};
  // AtomicFile::write returns an error text when it fails, so having no value means success.
  for (const auto& name : stale) ASSERT_FALSE(AtomicFile::write(dir / name, "old session", 0600, false).has_value());
  for (const auto& name : foreign) ASSERT_FALSE(AtomicFile::write(dir / name, "not ours", 0600, false).has_value());
  // The name fits the pattern, but this is a directory, and the clean-up removes files only.
  std::filesystem::create_directories(dir / "items.bin.tmp-99999999");

  restart();
  SecureItem found;
  ASSERT_EQ(SecureItemStore::shared().copy("s", "a", "", &found), kSecSuccess);
  EXPECT_EQ(found.data, bytes("kept"));
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const auto& name : foreign) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "items.bin.tmp-99999999"));
}

TEST_F(SecureItemStoreTest, TamperedOrDamagedFileIsReportedAndStartsEmpty) {
  struct Damage {
    const char* what;
    // Gets both paths, so that a case can damage the data file, the key file or, as the last one
    // does, use the key to forge the data.
    void (*apply)(const std::filesystem::path& data, const std::filesystem::path& key);
  };
  const std::vector<Damage> damages = {
      {"flipped byte",
       [](const std::filesystem::path& data, const std::filesystem::path&) {
         auto content = *AtomicFile::read(data);
         // Changes one bit and keeps the length, so the damage shows only when the content itself
         // is checked.
         content[content.size() / 2] = static_cast<char>(content[content.size() / 2] ^ 0x01);
         AtomicFile::write(data, content);
       }},
      {"truncated",
       [](const std::filesystem::path& data, const std::filesystem::path&) {
         // By the layout built in the last case, ten bytes are the 5 of the header and 5 of the 12
         // of the iv, with no sealed data at all.
         AtomicFile::write(data, AtomicFile::read(data)->substr(0, 10));
       }},
      {"foreign content", [](const std::filesystem::path& data,
                             const std::filesystem::path&) { AtomicFile::write(data, "plain text"); }},
      {"key file lost", [](const std::filesystem::path&, const std::filesystem::path& key) {
         // The data file is intact here, but without its key it cannot be opened, so it is set
         // aside like a damaged one.
         std::filesystem::remove(key);
       }},
      {"key file damaged", [](const std::filesystem::path&, const std::filesystem::path& key) {
         // Five bytes cannot be an AES-256 key, which takes 32.
         AtomicFile::write(key, "short");
       }},
      {"sealed payload nested too deeply",
       [](const std::filesystem::path& data, const std::filesystem::path& key) {
         // Sealed below with the store's real key, so that decryption succeeds and it is the 30000
         // nested arrays that have to be refused.
         const std::string plain = R"({"items":)" + std::string(30000, '[') + std::string(30000, ']') + "}";
         auto keyText = *AtomicFile::read(key);
         auto iv = crypto::randomBytes(12);
         auto sealed = crypto::aes256GcmEncrypt(std::vector<uint8_t>(keyText.begin(), keyText.end()), iv,
                                                std::vector<uint8_t>(plain.begin(), plain.end()));
         // The file layout is a five-byte header, the 12-byte iv, then the sealed bytes.
         std::string blob{'Q', 'F', 'K', 'S', 1};
         blob.append(iv.begin(), iv.end());
         blob.append(sealed->begin(), sealed->end());
         AtomicFile::write(data, blob);
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    // The passes share one runtime, and a report left from the pass before would satisfy hasReport
    // below.
    Runtime::clearReports();
    // Succeeds only if the previous pass removed its item; otherwise this would be a duplicate.
    ASSERT_EQ(SecureItemStore::shared().add(item("svc", "acct", "secret")), kSecSuccess);
    // Done before the restart, because the damage is met when the store next opens its files.
    damage.apply(dataFile(), keyFile());

    restart();
    auto& reopened = SecureItemStore::shared();
    EXPECT_TRUE(reopened.openProblem().has_value());
    EXPECT_TRUE(hasReport("secure item store"));
    EXPECT_EQ(reopened.copy("svc", "acct", "", nullptr), kSecItemNotFound);
    auto aside = std::filesystem::path(dataFile().string() + ".corrupt");
    EXPECT_TRUE(std::filesystem::exists(aside));
    // Clears what was set aside, so that the next pass finds a .corrupt file only if it made one
    // itself. Removing a key copy that does not exist is no error.
    std::filesystem::remove(aside);
    std::filesystem::remove(keyFile().string() + ".corrupt");

    // The store is usable again and its new content survives.
    ASSERT_EQ(reopened.add(item("svc", "acct", "fresh")), kSecSuccess);
    restart();
    SecureItem found;
    ASSERT_EQ(SecureItemStore::shared().copy("svc", "acct", "", &found), kSecSuccess);
    EXPECT_EQ(found.data, bytes("fresh"));
    // The problem belongs to one opening of the store and is gone after the next good one.
    EXPECT_FALSE(SecureItemStore::shared().openProblem().has_value());
    ASSERT_EQ(SecureItemStore::shared().remove("svc", "acct", ""), kSecSuccess);
  }
}

TEST_F(SecureItemStoreTest, FailedWriteIsUndoneAndReported) {
  ASSERT_EQ(store().add(item("svc", "kept", "1")), kSecSuccess);
  // A directory where the data file should go makes every write fail.
  std::filesystem::remove(dataFile());
  std::filesystem::create_directory(dataFile());

  EXPECT_EQ(store().add(item("svc", "lost", "2")), kSecIO);
  // The add is taken back in memory as well, so lookups do not show an item that was never saved.
  EXPECT_EQ(store().copy("svc", "lost", "", nullptr), kSecItemNotFound);
  EXPECT_EQ(store().remove("svc", "kept", ""), kSecIO);
  // The data file is gone, yet the item is found: lookups are answered from memory, and the failed
  // remove put the item back.
  EXPECT_EQ(store().copy("svc", "kept", "", nullptr), kSecSuccess);
  EXPECT_TRUE(hasReport("not added"));
}

TEST(SecureItemStoreMemoryTest, MemoryStorageKeepsItemsAcrossRestartWithoutFiles) {
  // Held as a local rather than through the fixture, which would select file storage.
  testing::ScopedRuntime runtime;  // memory storage by default
  ASSERT_EQ(SecureItemStore::shared().add(item("svc", "acct", "v")), kSecSuccess);
  runtime.restart();
  EXPECT_EQ(SecureItemStore::shared().copy("svc", "acct", "", nullptr), kSecSuccess);
  EXPECT_FALSE(std::filesystem::exists(runtime.sandboxRoot() / "Keychain" / "items.bin"));
}

TEST(SecureItemStoreMemoryTest, EachScopedRuntimeStartsWithAnEmptyStore) {
  {
    // The inner scope ends this runtime before the second begins. Items in memory outlive a
    // restart, as the test above shows, but not the runtime itself.
    testing::ScopedRuntime first;
    ASSERT_EQ(SecureItemStore::shared().add(item("svc", "acct", "v")), kSecSuccess);
  }
  testing::ScopedRuntime second;
  EXPECT_EQ(SecureItemStore::shared().copy("svc", "acct", "", nullptr), kSecItemNotFound);
}


// Two starts that both find no key must not both write one: the key file is
// created exclusively, and the loser gets "exists" and the winner's key.
TEST_F(SecureItemStoreTest, KeyFileIsCreatedOnlyOnce) {
  auto path = sandboxRoot() / "once.key";
  EXPECT_EQ(AtomicFile::create(path, "first"), std::nullopt);
  // The error is this exact word, which lets a caller tell a lost race from other failures.
  EXPECT_EQ(AtomicFile::create(path, "second"), std::optional<std::string>("exists"));
  EXPECT_EQ(AtomicFile::read(path), std::optional<std::string>("first"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // No mode was passed to create, so 0600 is what it uses by default.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  size_t files = 0;
  // Adds 1 for each regular file directly in the sandbox; folders and what they hold do not count.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(sandboxRoot())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace qf::platform
