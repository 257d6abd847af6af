#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

namespace qf::testing {

// A person's folder beside the client's, holding names a loose match would
// take for the client's own (part files, a log); whatever a case does
// through a link to it must leave its names, contents and mode as they were.
class PersonFolder {
 public:
  explicit PersonFolder(std::filesystem::path at) : at_(std::move(at)) {
    std::filesystem::create_directories(at_ / "inner");
    for (const char* name : {"x.part", "film.part1.mkv", "log.text", "inner/kept"}) std::ofstream(at_ / name) << "mine";
    std::filesystem::permissions(at_, kMode);
  }
  const std::filesystem::path& path() const { return at_; }

  void expectUntouched() const {
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(at_, ec), end; !ec && it != end; it.increment(ec)) {
      names.insert(std::filesystem::relative(it->path(), at_).string());
      if (it->is_regular_file()) {
        std::ifstream in(it->path());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine") << it->path();
      }
    }
    EXPECT_EQ(names, (std::set<std::string>{"x.part", "film.part1.mkv", "log.text", "inner", "inner/kept"}));
    EXPECT_EQ(std::filesystem::status(at_).permissions() & std::filesystem::perms::all, kMode);
  }

 private:
  static constexpr std::filesystem::perms kMode =
      std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
      std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
  std::filesystem::path at_;
};

}  // namespace qf::testing
