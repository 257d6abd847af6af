#include "platform/runtime/BoundedJson.h"

#include <gtest/gtest.h>

namespace qf::platform {
namespace {

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// An array of `count` zeros: many values in few bytes.
std::string zeros(size_t count) {
  std::string text = "[";
  for (size_t i = 0; i < count; ++i) text += i ? ",0" : "0";
  return text + "]";
}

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
      // Every value counts, containers and keys among them.
      {"[0,0,0]", {1024, false, 4}, nullptr},
      {"[0,0,0]", {1024, false, 3}, "holds more than 3 values"},
      {R"([[],{}])", {1024, false, 2}, "holds more than 2 values"},
      {R"({"a":"b","c":null})", {1024, false, 5}, nullptr},
      {R"({"a":"b","c":null})", {1024, false, 4}, "holds more than 4 values"},
      // What is inside a string is no value, nor is a long scalar more than one.
      {R"(["a,b:[{\"", -1.5e+300, true])", {1024, false, 4}, nullptr},
      {R"(["a,b:[{\"", -1.5e+300, true])", {1024, false, 3}, "holds more than 3 values"},
      {zeros(100000), {1 << 20, false, 100001}, nullptr},
      {zeros(100000), {1 << 20, false, 1000}, "holds more than 1000 values"},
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

// A frame's scan says the first bound its text passes: what follows is
// never read, however long it is.
TEST(BoundedJsonTest, AScanSaysTheFirstBoundTheTextPasses) {
  using Excess = BoundedJson::Excess;
  const std::string longText(1000, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::size_t maxValues;
    std::size_t maxBytes;
    Excess excess;
  } cases[] = {
      {"a top-level member's text costs no bytes", R"({"text":")" + longText + R"(","n":1})", 100, 20, Excess::kNone},
      {"a text inside an array does", R"({"list":[")" + longText + R"("]})", 100, 20, Excess::kBytes},
      {"bytes passed first", zeros(1000), 500, 100, Excess::kBytes},
      {"values passed first", zeros(1000), 100, 1000, Excess::kValues},
      {"within both", zeros(1000), 1001, 2001, Excess::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(BoundedJson::exceeds(c.text, c.maxValues, c.maxBytes), c.excess) << c.name;
}

// A value weighs what building it takes, not its bytes; a top-level text
// has a bound of its own; a scan or a parse past its deadline stops.
TEST(BoundedJsonTest, AScanWeighsEachValueByWhatBuildingItCosts) {
  using Excess = BoundedJson::Excess;
  auto list = [](const std::string& unit, size_t count) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + unit;
    return text + "]";
  };
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const std::string topText = R"({"text":")" + std::string(1000, 'x') + R"("})";
  struct Case {
    const char* name;
    std::string text;
    BoundedJson::ScanBounds bounds;
    Excess excess;
  } cases[] = {
      // A thousand of each in 3,000 bytes: a slot each, and an allocation
      // besides for each object, array and text.
      {"objects", list("{}", 1000), {SIZE_MAX, 4000, SIZE_MAX, 32000}, Excess::kCost},
      {"arrays", list("[]", 1000), {SIZE_MAX, 4000, SIZE_MAX, 32000}, Excess::kCost},
      {"texts", list(R"("")", 1000), {SIZE_MAX, 4000, SIZE_MAX, 32000}, Excess::kCost},
      {"numbers", zeros(1000), {SIZE_MAX, 4000, SIZE_MAX, 32000}, Excess::kNone},
      // Its bytes and its closing quote.
      {"a top-level text past its bound", topText, {SIZE_MAX, 100, 1000}, Excess::kTopText},
      {"a top-level text at it", topText, {SIZE_MAX, 100, 1001}, Excess::kNone},
      {"a deadline passed", "[]", {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX, past}, Excess::kLate},
  };
  for (const auto& c : cases) EXPECT_EQ(BoundedJson::exceeds(c.text, c.bounds), c.excess) << c.name;

  BoundedJson::Options late;
  late.deadline = past;
  std::string error;
  EXPECT_FALSE(BoundedJson::parse(R"({"text":")" + std::string(1 << 20, 'x') + R"("})", late, &error));
  EXPECT_EQ(error, BoundedJson::kLate);
  BoundedJson::Options inTime;
  inTime.deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  EXPECT_EQ(BoundedJson::parse(zeros(100000), inTime, &error), nlohmann::json::parse(zeros(100000))) << error;
}

// A parse looks at its deadline as it reads and once more as it ends: a
// value is never handed on past its time, however little was left to read
// at the last look. The clock moves a millisecond at each look, so how far
// the parse got decides, not how fast the machine is.
TEST(BoundedJsonTest, AParseEndsAtItsDeadlineByHowFarItGot) {
  struct Case {
    const char* name;
    std::string text;
    // The deadline, in looks at the clock from the parse's start.
    int looks;
    bool late;
  } cases[] = {
      // A few looks into a text of 256 looks' bytes.
      {"a long text, its time passing as it is read", R"({"text":")" + std::string(1 << 20, 'x') + R"("})", 10, true},
      // One look at its start, the next as it ends.
      {"a short value, its time passing as it is built", "[1,2,3]", 2, true},
      {"a short value in time", "[1,2,3]", 1 << 20, false},
      {"many values in time", zeros(100000), 1 << 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Any moment serves: only the given clock is read.
    const std::chrono::steady_clock::time_point start{};
    int looked = 0;
    BoundedJson::Options options;
    options.clock = [&] { return start + std::chrono::milliseconds(++looked); };
    options.deadline = start + std::chrono::milliseconds(c.looks);
    std::string error;
    const auto parsed = BoundedJson::parse(c.text, options, &error);
    if (c.late) {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(error, BoundedJson::kLate);
    } else {
      EXPECT_EQ(parsed, nlohmann::json::parse(c.text)) << error;
    }
  }
}

// The guarded one-pass reader must build exactly what the plain parser builds.
TEST(BoundedJsonTest, BuildsTheSameValueAsThePlainParser) {
  const std::string texts[] = {
      R"({"result":1,"code":0,"message":"ok","data":{"list":[{"id":9007199254740993,"rate":"4.10","n":-7,)"
      R"("u":18446744073709551615,"f":1.5e-3,"b":true,"z":null,"t":"\u4e2d\ud83d\ude00\n"}],"empty":{},"a":[]}})",
      "[]",
      "\"text\"",
      " 42 ",
      "[" + nested(510) + ",{\"k\":" + nested(510) + "}]",
  };
  for (const auto& text : texts) {
    std::string error;
    auto value = BoundedJson::parse(text, {}, &error);
    ASSERT_TRUE(value) << text.substr(0, 40) << ": " << error;
    EXPECT_EQ(*value, nlohmann::json::parse(text)) << text.substr(0, 40);
    auto checked = BoundedJson::parse(text, {1 << 20, true}, &error);
    ASSERT_TRUE(checked) << text.substr(0, 40) << ": " << error;
    EXPECT_EQ(*checked, *value);
  }
  // What follows a complete value, or a value cut short, is refused as the plain parser refuses it.
  for (const char* text : {"[1] 2", "{\"a\":1", "", "[1,]", "{\"a\" 1}"}) {
    std::string error;
    EXPECT_FALSE(BoundedJson::parse(text, {}, &error)) << text;
    EXPECT_EQ(error.rfind("is not valid JSON", 0), 0u) << text << ": " << error;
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
