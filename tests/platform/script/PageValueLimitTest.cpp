// A run's value that cannot be written out fails its run, in the script
// host as in the engine's own heap: "ok" with no value would pass for a
// script that returned undefined.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/script/PageContext.h"
#include "platform/script/engine/PageHeap.h"
#include "tests/platform/script/StandInHosts.h"

namespace qf::platform::script {
namespace {

using nlohmann::json;

constexpr const char* kTooLarge = "the value is too large to return (past the text cap or the script's memory)";

struct Row {
  const char* what;
  size_t memoryCap;
  std::string script;
  PageRunStatus status;
  const char* error;
  std::optional<json> value;
  std::string text;
};

std::vector<Row> rows() {
  const std::string array = "var a = []; for (var i = 0; i < ";
  return {
      // As JSON and as text alike past the 4 MiB text cap.
      {"an 8 MiB array", PageLimits::kDefaultMemoryCap, array + "65536; i++) a.push('x'.repeat(128)); a",
       PageRunStatus::kMemoryCap, kTooLarge, std::nullopt, ""},
      // Within the text cap, past what the heap may hold with it.
      {"a 3 MiB array in 4 MiB", size_t{4} << 20, array + "3072; i++) a.push('x'.repeat(1024)); a",
       PageRunStatus::kMemoryCap, kTooLarge, std::nullopt, ""},
      // A refusal the script caught earlier fails nothing that follows.
      {"a value after a caught refusal", PageLimits::kDefaultMemoryCap,
       "try { 'x'.repeat(5 << 20) } catch (e) {} [1, 2]", PageRunStatus::kOk, "", json::array({1, 2}), "1,2"},
      {"what JSON cannot carry after a caught refusal", PageLimits::kDefaultMemoryCap,
       "try { 'x'.repeat(5 << 20) } catch (e) {} var o = {}; o.o = o; o", PageRunStatus::kOk, "", std::nullopt,
       "[object Object]"},
  };
}

template <typename Context>
void expectRows() {
  for (const auto& row : rows()) {
    SCOPED_TRACE(row.what);
    PageLimits limits;
    limits.memoryCap = row.memoryCap;
    // Decided by the caps, never by the machine's speed.
    limits.timeLimit = std::chrono::minutes(1);
    limits.startWait = std::chrono::minutes(1);
    Context page(limits);
    const auto result = page.run(row.script);
    EXPECT_EQ(result.status, row.status) << result.error;
    EXPECT_EQ(result.error, row.error);
    EXPECT_EQ(result.value, row.value);
    EXPECT_EQ(result.text, row.text);
    EXPECT_EQ(page.run("6 * 7").value, json(42)) << "the page runs on";
  }
}

TEST(PageValueLimitTest, AValueThatCannotBeWrittenOutFailsItsRunInTheHost) { expectRows<PageContext>(); }

TEST(PageValueLimitTest, AValueThatCannotBeWrittenOutFailsItsRunInTheEngine) { expectRows<PageHeap>(); }

// A result's text is held to the text cap as a text value is: one a byte
// past it fails the run as too large to return, and ends its host. The
// stand-in answers at once, well within the run's minute, so no crossing's
// pace or ceiling has a say.
TEST(PageValueLimitTest, AResultsTextPastTheTextCapFailsItsRun) {
  struct Row {
    const char* part;
    PageRunStatus status;
    size_t textBytes;
    size_t warnings;
  };
  const Row rows[] = {
      {"text-at-cap", PageRunStatus::kOk, PageLimits::kDefaultTextCap, 0},
      {"text-past-cap", PageRunStatus::kMemoryCap, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.part);
    platform::Runtime::clearReports();
    standin::StandIn standIn(row.part);
    PageLimits limits;
    limits.timeLimit = std::chrono::minutes(1);
    limits.startWait = standin::kStartWait;
    PageContext page(limits);
    ASSERT_TRUE(page.valid());
    const auto result = page.run("1");
    EXPECT_EQ(result.status, row.status) << result.error;
    EXPECT_EQ(result.text.size(), row.textBytes);
    const auto warnings = standin::hostWarnings();
    ASSERT_EQ(warnings.size(), row.warnings);
    if (row.warnings == 0) continue;
    EXPECT_EQ(result.error, kValueTooLargeError);
    EXPECT_NE(warnings[0].find("too large to return (a text longer than 4194304 bytes)"), std::string::npos)
        << warnings[0];
  }
}

}  // namespace
}  // namespace qf::platform::script
