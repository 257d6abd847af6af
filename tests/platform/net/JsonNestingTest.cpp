#include "platform/net/JsonNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::platform {
namespace {

std::string nested(int depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonNesting, CountsOnlyStructureOutsideStrings) {
  struct Row {
    const char* name;
    std::string text;
    bool tooDeep;
  };
  const Row rows[] = {
      {"at the limit", nested(kMaxReplyDepth), false},
      {"one past", nested(kMaxReplyDepth + 1), true},
      {"objects count too", "{\"a\":" + std::string(kMaxReplyDepth, '[') + std::string(kMaxReplyDepth, ']') + "}", true},
      {"siblings do not add up", "[" + nested(300) + "," + nested(300) + "]", false},
      {"brackets inside strings", "[\"" + std::string(2000, '[') + "\"]", false},
      {"escaped quote keeps the string open", "[\"\\\"" + std::string(2000, '{') + "\"]", false},
      {"unclosed is still counted", std::string(kMaxReplyDepth + 1, '['), true},
      {"empty", "", false},
  };
  for (const Row& row : rows) EXPECT_EQ(jsonNestedDeeperThan(row.text), row.tooDeep) << row.name;
  EXPECT_TRUE(jsonNestedDeeperThan(nested(3), 2));
}

}  // namespace
}  // namespace qf::platform
