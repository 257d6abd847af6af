#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "features/holdings/HoldingsText.h"

namespace qf::holdings::test {
namespace {

TEST(HoldingsTextTest, AmountsInYuanWithAndWithoutTheUnit) {
  struct Case {
    std::optional<int64_t> fen;
    const char* plain;
    const char* withUnit;
  } cases[] = {
      {123456, "1,234.56", "1,234.56元"},
      {5, "0.05", "0.05元"},
      {0, "0.00", "0.00元"},
      {std::nullopt, "0.00", "0.00元"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(yuanText(c.fen), c.plain) << c.plain;
    EXPECT_EQ(yuanTextWithUnit(c.fen), c.withUnit) << c.plain;
  }
  EXPECT_EQ(yuanText(std::nullopt, "-"), "-") << "the caller names what stands for no amount";
}

}  // namespace
}  // namespace qf::holdings::test
