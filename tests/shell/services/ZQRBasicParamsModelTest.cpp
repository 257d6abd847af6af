#include <gtest/gtest.h>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/runtime/UserDefaults.h"
#include "tests/shell/services/ShellServicesFixture.h"

namespace qf::shell::testing {
namespace {

using buy::ZQRBasicParamsModel;

class ZQRBasicParamsModelTest : public ShellServicesFixture {};

TEST_F(ZQRBasicParamsModelTest, StoredOverridesWinUntilRemoved) {
  auto model = std::make_shared<ZQRBasicParamsModel>();
  ASSERT_TRUE(model->initWithDictionary({{"serverURL", "https://pay.example"}, {"partnerId", "p1"}, {"appId", "a1"}}));
  EXPECT_EQ(model->serverURL(), "https://pay.example");
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString("x_partnerId", "p-dev");
  EXPECT_EQ(model->partnerId(), "p-dev");
  EXPECT_EQ(model->appId(), "a1");

  ZQRBasicParamsModel other;
  other.cacheUrl("https://pay-dev.example");
  other.cacheAppId("a-dev");
  EXPECT_EQ(model->serverURL(), "https://pay-dev.example") << "an override applies to every model";
  EXPECT_EQ(defaults.stringForKey("x_appId"), "a-dev");

  ZQRBasicParamsModel::removeStrs();
  EXPECT_EQ(model->serverURL(), "https://pay.example");
  EXPECT_EQ(model->partnerId(), "p1");
  EXPECT_EQ(model->appId(), "a1");
  for (const char* key : {"x_url", "x_partnerId", "x_appId"}) EXPECT_FALSE(defaults.hasKey(key));

  buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(model);
  EXPECT_EQ(buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel(), model);
}

}  // namespace
}  // namespace qf::shell::testing
