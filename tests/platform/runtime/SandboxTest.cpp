/*
 * Checks the permission bits of the keychain folder: owner-only when made and again after a later
 * call, but untouched when its name is a link to another folder.
 */
#include "platform/runtime/Sandbox.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/runtime/RuntimeFixture.h"

namespace qf::platform {
namespace {

namespace fs = std::filesystem;

class SandboxTest : public testing::RuntimeFixture {};

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  // lstat looks at a link itself, and a failed call gives 0, which matches neither mode expected
  // below.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(SandboxTest, TheKeychainFolderIsMadeOwnerOnlyButNeverThroughALink) {
  // With umask 0 nothing is masked off, so the 0700 cannot come from the mask.
  const mode_t before = ::umask(0);
  const auto made = Sandbox::shared().keychain();
  ::umask(before);
  EXPECT_EQ(modeOf(made), 0700u);
  ::chmod(made.c_str(), 0755);
  Sandbox::shared().keychain();
  EXPECT_EQ(modeOf(made), 0700u);

  // A person's folder reached by a link at the name keeps its mode.
  const fs::path person = sandboxRoot() / "person";
  fs::create_directory(person);
  ::chmod(person.c_str(), 0755);
  fs::remove(made);
  fs::create_directory_symlink(person, made);
  Sandbox::shared().keychain();
  EXPECT_EQ(modeOf(person), 0755u);
}

}  // namespace
}  // namespace qf::platform
