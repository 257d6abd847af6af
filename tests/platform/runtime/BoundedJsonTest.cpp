#include "platform/runtime/BoundedJson.h"

#include <gtest/gtest.h>

namespace qf::platform {
namespace {

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(BoundedJsonTest, RefusesWhatIsTooLargeTooDeepOrNotJsonWithoutQuotingIt) {
  struct Case {
    std::string text;
    BoundedJson::Options options;
    const char* error;  // nullptr: parses
  } cases[] = {
      {nested(512), {}, nullptr},
      {nested(513), {}, "is nested deeper than 512 levels"},
      {nested(30000), {}, "is nested deeper than 512 levels"},
      {R"(["[[[[", {"k":"{{{{"}])", {}, nullptr},  // brackets inside strings do not count
      {R"({"a":1})", {6, false}, "is larger than the limit of 6 bytes"},
      {R"({"a":1})", {7, false}, nullptr},
      {"{\"secret\":\n tru}", {}, "is not valid JSON (line 2, column 5)"},
      {R"({"a":1,"b":{"a":2}})", {1024, true}, nullptr},  // the same key in another object
      {R"({"a":1,"b":{"c":2,"c":3}})", {1024, true}, "names the key \"c\" twice"},
      {R"({"a":1,"a":2})", {1024, false}, nullptr},
      {R"({"big":1e400})", {}, "holds a number too large to read in \"big\""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto value = BoundedJson::parse(c.text, c.options, &error);
    if (!c.error) {
      EXPECT_TRUE(value) << c.text.substr(0, 40) << ": " << error;
    } else {
      EXPECT_FALSE(value) << c.text.substr(0, 40);
      EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    }
  }
}

TEST(BoundedJsonNesting, CountsOnlyStructureOutsideStrings) {
  struct Row {
    const char* name;
    std::string text;
    bool tooDeep;
  };
  const Row rows[] = {
      {"at the limit", nested(BoundedJson::kMaxDepth), false},
      {"one past", nested(BoundedJson::kMaxDepth + 1), true},
      {"objects count too", "{\"a\":" + std::string(BoundedJson::kMaxDepth, '[') + std::string(BoundedJson::kMaxDepth, ']') + "}", true},
      {"siblings do not add up", "[" + nested(300) + "," + nested(300) + "]", false},
      {"brackets inside strings", "[\"" + std::string(2000, '[') + "\"]", false},
      {"escaped quote keeps the string open", "[\"\\\"" + std::string(2000, '{') + "\"]", false},
      {"unclosed is still counted", std::string(BoundedJson::kMaxDepth + 1, '['), true},
      {"empty", "", false},
  };
  for (const Row& row : rows) EXPECT_EQ(BoundedJson::nestedTooDeeply(row.text), row.tooDeep) << row.name;
  EXPECT_TRUE(BoundedJson::nestedTooDeeply(nested(3), 2));

  // A value another layer parsed (its parser does not recurse) measures the same.
  for (const Row& row : rows) {
    const auto value = nlohmann::json::parse(row.text, nullptr, false);
    if (value.is_discarded()) continue;
    EXPECT_EQ(BoundedJson::valueNestedTooDeeply(value), row.tooDeep) << row.name;
  }
  EXPECT_TRUE(BoundedJson::valueNestedTooDeeply(nlohmann::json::parse(nested(30000))));
  EXPECT_TRUE(BoundedJson::valueNestedTooDeeply(nlohmann::json::parse(nested(3)), 2));
  EXPECT_FALSE(BoundedJson::valueNestedTooDeeply(nlohmann::json("[[[")));
}

}  // namespace
}  // namespace qf::platform
