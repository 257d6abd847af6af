#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/script/RuleContext.h"
#include "web/ScriptLiteral.h"

namespace qf::web {
namespace {

using nlohmann::json;
using platform::script::RuleContext;
using platform::script::RuleOutcome;

// Whether `literal` compiles as a script value and equals `expected` (a
// literal the engine reads the same, written with escapes only).
// Far limits: the case is about what the engine reads, not about time.
RuleOutcome compareInEngine(const std::string& literal, const std::string& expected) {
  RuleContext context(std::chrono::minutes(1), RuleContext::kDefaultMemoryCap, std::chrono::hours(1),
                      RuleContext::kDefaultTextCap, RuleContext::kDefaultListCap, {}, std::chrono::minutes(10));
  return context.evaluateRule("var got = " + literal + "; var want = " + expected +
                                  "; function check() { return JSON.stringify(got) === JSON.stringify(want); }",
                              0);
}

// The same value with every character outside ASCII escaped.
std::string asciiOnly(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ScriptLiteralTest, HostileTextBecomesOneStringLiteral) {
  struct Case {
    const char* name;
    std::string text;
    std::string literal;
  };
  const Case cases[] = {
      {"empty", "", R"("")"},
      {"quotes", R"(say "hi" it's)", R"("say \"hi\" it's")"},
      {"backslashes", R"(a\b\\c\)", R"("a\\b\\\\c\\")"},
      {"closing script tag", "</script><script>alert(1)</script>", R"("</script><script>alert(1)</script>")"},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", R"("a\u2028b\u2029c")"},
      {"control characters", std::string("\x01\n\r\t\x1F\x7F", 6) + std::string(1, '\0'),
       std::string("\"\\u0001\\n\\r\\t\\u001f\x7F\\u0000\"")},
      {"Chinese text stays as it is", "珂垣金融", "\"珂垣金融\""},
      {"outside the basic plane", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"a stray byte", "a\xFF" "b", "\"a" + kReplacement + "b\""},
      {"a cut sequence at the end", "x\xE2\x80", "\"x" + kReplacement + "\""},
      {"an encoded surrogate", "\xED\xA0\x80", "\"" + kReplacement + kReplacement + kReplacement + "\""},
      {"an overlong slash", "\xC0\xAF", "\"" + kReplacement + kReplacement + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string literal = jsStringLiteral(c.text);
    EXPECT_EQ(literal, c.literal);
    // Valid JSON whatever came in, and for valid text the text itself.
    const json parsed = json::parse(literal, nullptr, false);
    ASSERT_TRUE(parsed.is_string());
    if (literal.find(kReplacement) == std::string::npos) {
      EXPECT_EQ(parsed.get<std::string>(), c.text);
    }
    // The engine reads the same string (outside the basic plane it keeps
    // one code point where escapes give two, so only compiling is asked).
    const RuleOutcome outcome = compareInEngine(literal, asciiOnly(parsed));
    if (c.text == "\xF0\x9F\x98\x80") {
      EXPECT_NE(outcome, RuleOutcome::kSyntaxError);
    } else {
      EXPECT_EQ(outcome, RuleOutcome::kPass);
    }
  }
  // What the escapes guard against: the separators as they are end the literal.
  EXPECT_EQ(compareInEngine("\"a\xE2\x80\xA8" "b\"", "\"a\\u2028b\""), RuleOutcome::kSyntaxError);
}

TEST(ScriptLiteralTest, ValuesKeepTheirKindWithTheSameEscapes) {
  struct Case {
    const char* name;
    json value;
    std::string literal;
  };
  const Case cases[] = {
      {"object", json{{"code", 0}, {"msg", "a\xE2\x80\xA8</script>"}}, R"({"code":0,"msg":"a\u2028</script>"})"},
      {"key with separators", json{{"k\xE2\x80\xA9", true}}, R"({"k\u2029":true})"},
      {"array", json::array({1, "\"", nullptr, false}), R"([1,"\"",null,false])"},
      {"text", "x\\y", R"("x\\y")"},
      {"number", 12.5, "12.5"},
      {"large integer", 9007199254740993LL, "9007199254740993"},
      {"true", true, "true"},
      {"null", nullptr, "null"},
      {"not a number", std::nan(""), "null"},
      {"stray byte deep inside", json{{"list", json::array({"a\xFF"})}}, "{\"list\":[\"a" + kReplacement + "\"]}"},
      {"a failed parse", json::parse("{oops", nullptr, false), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string literal = jsValueLiteral(c.value);
    EXPECT_EQ(literal, c.literal);
    EXPECT_FALSE(json::parse(literal, nullptr, false).is_discarded());
    EXPECT_EQ(compareInEngine(literal, asciiOnly(json::parse(literal))), RuleOutcome::kPass);
    // The indented form of replies: the same value, the same escapes.
    const std::string pretty = jsPrettyValueLiteral(c.value);
    EXPECT_EQ(json::parse(pretty, nullptr, false), json::parse(literal));
    EXPECT_EQ(pretty.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(pretty.find("\xE2\x80\xA9"), std::string::npos);
    EXPECT_EQ(pretty.find('\n') != std::string::npos, c.value.is_structured() && !c.value.empty()) << pretty;
    EXPECT_EQ(compareInEngine(pretty, asciiOnly(json::parse(literal))), RuleOutcome::kPass);
  }
}

}  // namespace
}  // namespace qf::web
