/*
 * Checks that work on folders below the client's root never reaches through a link into a person's
 * folder beside it. The tests lay out files, folders and links with std::filesystem, then open a
 * folder relative to root through OwnFolder and remove things by name through the handle it
 * returns. What remains on disk is compared with what should remain, and the check of the person's
 * folder comes last so that it covers all the calls before it.
 */
#include "platform/runtime/OwnFolder.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/runtime/PersonFolder.h"
#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

namespace fs = std::filesystem;

// The client's root beside a person's folder, which no call may change.
class OwnFolderTest : public testing::RuntimeFixture {
 protected:
  // The base set-up runs first because the paths below are built from sandboxRoot(). The two
  // folders are siblings, which is why "../person" would lead from root to the person's folder.
  void SetUp() override {
    RuntimeFixture::SetUp();
    root = sandboxRoot() / "app";
    fs::create_directories(root);
    personFolder.emplace(sandboxRoot() / "person");
    person = personFolder->path();
  }

  void expectPersonUntouched() const { personFolder->expectUntouched(); }

  static mode_t modeOf(const fs::path& path) {
    // lstat describes a link itself, not its target. The mask keeps the set-id and sticky bits
    // too, so a stray one fails a comparison with 0700; a path that cannot be read gives 0, which
    // fails it as well.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  fs::path root;
  // Optional because its path is known only in SetUp(), after the fixture has been constructed.
  std::optional<testing::PersonFolder> personFolder;
  fs::path person;
};

TEST_F(OwnFolderTest, AStepThatIsALinkIsNeverFollowed) {
  // Library is a real folder, so in the first three cases the walk gets past it and must stop at
  // Caches.
  fs::create_directories(root / "Library");
  fs::create_directory_symlink(person, root / "Library" / "Caches");
  fs::create_directory_symlink(person, root / "Documents");
  struct Case {
    const char* relative;
    OwnFolder::Open how;
  } cases[] = {
      {"Library/Caches", OwnFolder::Open::kExisting},      // the last step a link
      {"Library/Caches/Image", OwnFolder::Open::kExisting},  // a step above it
      {"Library/Caches/Image", OwnFolder::Open::kCreate},    // made nowhere through it
      {"Documents/Log", OwnFolder::Open::kCreate},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(OwnFolder::open(root, c.relative, c.how, &error)) << c.relative;
    EXPECT_NE(error.find("a link or not a folder"), std::string::npos) << c.relative << ": " << error;
  }
  // Climbing out with ".." is refused even though no link is involved.
  EXPECT_FALSE(OwnFolder::open(root, "../person", OwnFolder::Open::kExisting));
  expectPersonUntouched();
}

TEST_F(OwnFolderTest, MakingReplacesALinkAtTheLastStepWithAFolderOfItsOwn) {
  fs::create_directory_symlink(person, root / "ImageCache");
  auto folder = OwnFolder::open(root, "ImageCache", OwnFolder::Open::kCreate);
  ASSERT_TRUE(folder);
  EXPECT_FALSE(fs::is_symlink(root / "ImageCache"));
  EXPECT_TRUE(fs::is_directory(root / "ImageCache"));
  // Read from the entry itself, so a link left in place could not pass by showing the mode of its
  // target.
  EXPECT_EQ(modeOf(root / "ImageCache"), 0700u);
  EXPECT_TRUE(folder->names().empty());
  EXPECT_TRUE(folder->restrictToOwner());
  expectPersonUntouched();

  // Made where missing, owner-only whatever the umask.
  const mode_t before = ::umask(0);
  auto made = OwnFolder::open(root, "tmp/www", OwnFolder::Open::kCreate);
  ::umask(before);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->path(), root / "tmp" / "www");
  EXPECT_EQ(modeOf(root / "tmp"), 0700u);
  EXPECT_EQ(modeOf(root / "tmp" / "www"), 0700u);
}

TEST_F(OwnFolderTest, RemovesOnlyTheFilesItsCallerNamesAndLinksAsLinks) {
  auto folder = OwnFolder::open(root, "cache", OwnFolder::Open::kCreate);
  ASSERT_TRUE(folder);
  const fs::path at = root / "cache";
  std::ofstream(at / "own-1") << "1";
  std::ofstream(at / "someone-else") << "2";
  fs::create_symlink(person / "x.part", at / "own-link");
  fs::create_directory_symlink(person, at / "own-folder-link");
  // Its name matches the prefix as well, so four entries are picked by the caller but only three
  // may go: a real folder is not a file.
  fs::create_directory(at / "own-folder");
  std::ofstream(at / "own-folder" / "inside") << "3";

  const size_t removed = folder->removeFiles([](std::string_view name) { return name.starts_with("own-"); });
  EXPECT_EQ(removed, 3u);  // the file and both links
  // A set, so the check does not depend on the order in which names() lists the folder.
  std::set<std::string> left;
  for (const auto& name : folder->names()) left.insert(name);
  EXPECT_EQ(left, (std::set<std::string>{"someone-else", "own-folder"}));
  EXPECT_TRUE(fs::exists(at / "own-folder" / "inside"));
  EXPECT_FALSE(folder->removeFile("own-folder"));
  EXPECT_FALSE(folder->removeFile("../person/x.part"));
  expectPersonUntouched();
}

TEST_F(OwnFolderTest, ATreeGoesWholeWithItsLinksRemovedAsLinks) {
  auto folder = OwnFolder::open(root, "Library", OwnFolder::Open::kCreate);
  ASSERT_TRUE(folder);
  const fs::path tree = root / "Library" / "WebKit";
  fs::create_directories(tree / "a" / "b");
  std::ofstream(tree / "a" / "b" / "data") << "1";
  // A recursive removal that followed this link would empty the person's folder.
  fs::create_directory_symlink(person, tree / "a" / "to-person");
  fs::create_symlink(person / "x.part", tree / "to-file");
  // Here the link is itself the name passed to removeTree(), not something met deeper in the tree.
  fs::create_directory_symlink(person, root / "Library" / "Cookies");

  EXPECT_TRUE(folder->removeTree("WebKit"));
  EXPECT_TRUE(folder->removeTree("Cookies"));
  // Nothing to remove counts as success here, whereas removeEmptyFolder() answers false for an
  // absent name.
  EXPECT_TRUE(folder->removeTree("absent"));
  EXPECT_TRUE(folder->names().empty());
  expectPersonUntouched();
}

TEST_F(OwnFolderTest, AFolderGoesOnlyWhenEmptyAndALinkAtItsNameStays) {
  auto folder = OwnFolder::open(root, "Caches", OwnFolder::Open::kCreate);
  ASSERT_TRUE(folder);
  const fs::path at = root / "Caches";
  fs::create_directories(at / "empty");
  fs::create_directories(at / "holding");
  std::ofstream(at / "holding" / "kept") << "1";
  fs::create_directory_symlink(person / "inner", at / "linked");
  // Gives "linked/empty-inside" a real empty folder to reach, so its refusal below is not just a
  // missing target.
  fs::create_directories(person / "inner" / "empty-inside");
  std::ofstream(at / "file") << "2";

  EXPECT_TRUE(folder->removeEmptyFolder("empty"));
  EXPECT_FALSE(folder->removeEmptyFolder("holding"));
  // Unlike removeTree(), which takes a link away, this call leaves it where it is.
  EXPECT_FALSE(folder->removeEmptyFolder("linked"));
  EXPECT_FALSE(folder->removeEmptyFolder("linked/empty-inside"));
  EXPECT_FALSE(folder->removeEmptyFolder("file"));
  EXPECT_FALSE(folder->removeEmptyFolder("absent"));
  std::set<std::string> left;
  for (const auto& name : folder->names()) left.insert(name);
  EXPECT_EQ(left, (std::set<std::string>{"holding", "linked", "file"}));
  // Takes back the folder this test added, so that the check below does not meet it.
  fs::remove(person / "inner" / "empty-inside");
  expectPersonUntouched();
}

}  // namespace
}  // namespace qf::platform
