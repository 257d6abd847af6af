/*
 * Exercises AtomicFile on real files, links, a pipe and folders under the fixture's sandbox. The
 * path tests read under a byte limit. The readAt and writeAt tests open a folder first, change or
 * probe what lies under a name, then work through the descriptor. Results are checked by path with
 * contentOf and modeOf, which bypass AtomicFile, so a read and a write that share a mistake cannot
 * hide it. The write calls return something false on success, hence EXPECT_FALSE around a write
 * that must work.
 */
#include "platform/runtime/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

class AtomicFileTest : public testing::RuntimeFixture {
 protected:
  // Follows links, and gives an empty string for a file that cannot be opened, so it cannot tell a
  // missing file from an empty one.
  static std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // lstat reports a link as a link, not as what it leads to. The result holds the type bits too,
  // so callers mask with 07777 to compare permissions; a failed lstat gives 0, which passes for no
  // file type.
  static unsigned modeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode : 0;
  }
};

TEST_F(AtomicFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
  const auto dir = sandboxRoot();
  // Five bytes: exactly the limit of the first row below, and one past the limit of 4 in the
  // second.
  ASSERT_FALSE(AtomicFile::write(dir / "small", "12345"));
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    std::filesystem::path path;
    std::size_t limit;
    AtomicFile::ReadProblem problem;
    // Looked for as a part of the message, so a row need not spell out the whole text.
    const char* error;
  } cases[] = {
      {dir / "small", 5, AtomicFile::ReadProblem::None, ""},
      {dir / "small", 4, AtomicFile::ReadProblem::TooLarge, "is larger than the limit of 4 bytes"},
      {dir / "absent", 5, AtomicFile::ReadProblem::Missing, ""},
      {dir / "folder", 5, AtomicFile::ReadProblem::NotRegularFile, "is not a regular file"},
      {dir / "pipe", 5, AtomicFile::ReadProblem::NotRegularFile, "is not a regular file"},  // no writer: no wait
      {"/dev/zero", 5, AtomicFile::ReadProblem::NotRegularFile, "is not a regular file"},   // endless
  };
  for (const auto& c : cases) {
    std::string error = "stale";
    // No row expects Unreadable, so a read that leaves the problem unset fails its row; the
    // successful read too must set it, to None.
    auto problem = AtomicFile::ReadProblem::Unreadable;
    auto content = AtomicFile::read(c.path, &error, c.limit, &problem);
    EXPECT_EQ(content.has_value(), c.problem == AtomicFile::ReadProblem::None) << c.path;
    EXPECT_EQ(problem, c.problem) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
}

// A link standing at the name is replaced, and the file it led to keeps its
// bytes and its mode; the link at a name is not read either.
TEST_F(AtomicFileTest, WriteAtReplacesALinkAtTheNameAndReadAtDoesNotFollowOne) {
  const auto dir = sandboxRoot() / "own";
  const auto theirs = sandboxRoot() / "theirs";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // anything below looks at it.
  std::ofstream(theirs) << "their bytes";
  // Set outright, so the umask has no say, and different from the 0600 asked for below: a write
  // that reached this file's mode would show.
  ASSERT_EQ(::chmod(theirs.c_str(), 0640), 0);
  std::filesystem::create_symlink(theirs, dir / "state");
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);

  std::string error;
  // Starts as None, so the NotRegularFile expected below can only come from the call.
  auto problem = AtomicFile::ReadProblem::None;
  EXPECT_FALSE(AtomicFile::readAt(folder, "state", &error, AtomicFile::kMaxStateFileBytes, &problem));
  EXPECT_EQ(problem, AtomicFile::ReadProblem::NotRegularFile) << error;

  EXPECT_FALSE(AtomicFile::writeAt(folder, "state", "ours", 0600, true));
  EXPECT_EQ(contentOf(theirs), "their bytes");
  EXPECT_EQ(modeOf(theirs) & 07777, 0640u);
  // Since modeOf does not follow links, this shows that the link itself is gone, not merely that
  // it leads to a regular file.
  EXPECT_TRUE(S_ISREG(modeOf(dir / "state")));
  EXPECT_EQ(modeOf(dir / "state") & 07777, 0600u);
  EXPECT_EQ(AtomicFile::readAt(folder, "state"), "ours");
  ::close(folder);
}

// The folder written is the one opened, whatever now stands at its path: a
// swap of the path after the open (for a link to another folder, or for a
// new folder) leads no write there.
TEST_F(AtomicFileTest, WriteAtWritesIntoTheFolderOpenedWhateverItsPathBecomes) {
  enum class Swap { ForALink, ForANewFolder };
  for (const Swap swap : {Swap::ForALink, Swap::ForANewFolder}) {
    SCOPED_TRACE(static_cast<int>(swap));
    // A root for each round (swap-0, swap-1), so the second finds no moved folder or link left by
    // the first.
    const auto root = sandboxRoot() / ("swap-" + std::to_string(static_cast<int>(swap)));
    const auto path = root / "state";
    const auto moved = root / "moved";
    const auto theirs = root / "theirs";
    std::filesystem::create_directories(path);
    std::filesystem::create_directories(theirs);
    ASSERT_FALSE(AtomicFile::write(path / "world.json", "before", 0600, false));
    // O_NOFOLLOW makes the open fail if the path is already a link: the descriptor must stand for
    // the real folder before the swap.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::filesystem::rename(path, moved);
    if (swap == Swap::ForALink) std::filesystem::create_directory_symlink(theirs, path);
    else std::filesystem::create_directories(path);

    EXPECT_EQ(AtomicFile::readAt(folder, "world.json"), "before");
    // One name that already exists in the folder and one that does not: replacing and creating
    // must both go by the descriptor.
    EXPECT_FALSE(AtomicFile::writeAt(folder, "world.json", "after", 0600, false));
    EXPECT_FALSE(AtomicFile::writeAt(folder, "sandbox.key", "key", 0600, true));
    EXPECT_EQ(contentOf(moved / "world.json"), "after");
    EXPECT_EQ(contentOf(moved / "sandbox.key"), "key");
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
    EXPECT_FALSE(std::filesystem::exists(path / "world.json"));
    EXPECT_FALSE(std::filesystem::exists(path / "sandbox.key"));
    ::close(folder);
  }
}

// A name is one name in the folder: a path leading out of it is refused,
// and nothing is written or read anywhere.
TEST_F(AtomicFileTest, ReadAtAndWriteAtTakeOnlyANameInTheFolder) {
  const auto dir = sandboxRoot() / "own";
  // With "inner" in place, "inner/file" has a parent to go into, so its refusal is not owed to a
  // missing folder.
  std::filesystem::create_directories(dir / "inner");
  // A real file for "../outside" to reach: a read that followed the path would succeed, and a
  // write would change the bytes checked at the end.
  ASSERT_FALSE(AtomicFile::write(sandboxRoot() / "outside", "outside"));
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const auto absolute = (sandboxRoot() / "absolute").string();
  for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("../outside"),
                                  std::string("inner/file"), absolute}) {
    SCOPED_TRACE(name);
    // True here means an error came back.
    EXPECT_TRUE(AtomicFile::writeAt(folder, name, "written", 0600, false));
    std::string error;
    EXPECT_FALSE(AtomicFile::readAt(folder, name, &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(contentOf(sandboxRoot() / "outside"), "outside");
  EXPECT_FALSE(std::filesystem::exists(dir / "inner" / "file"));
  EXPECT_FALSE(std::filesystem::exists(absolute));
  ::close(folder);
}

}  // namespace
}  // namespace qf::platform
