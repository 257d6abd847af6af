#include "platform/runtime/AtomicFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

class AtomicFileTest : public testing::RuntimeFixture {};

TEST_F(AtomicFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
  const auto dir = sandboxRoot();
  ASSERT_FALSE(AtomicFile::write(dir / "small", "12345"));
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    std::filesystem::path path;
    std::size_t limit;
    AtomicFile::ReadProblem problem;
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
    auto problem = AtomicFile::ReadProblem::Unreadable;
    auto content = AtomicFile::read(c.path, &error, c.limit, &problem);
    EXPECT_EQ(content.has_value(), c.problem == AtomicFile::ReadProblem::None) << c.path;
    EXPECT_EQ(problem, c.problem) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
}

}  // namespace
}  // namespace qf::platform
