/*
 * Checks where the payment parameters come from: the server's dictionary, or overrides kept in the
 * user defaults. With developer tools built in, a getter prefers a stored override and copies it
 * into its model, so the value outlives the key; in other builds the stored keys have no effect on
 * the getters. Either way removeStrs() deletes the three keys.
 */
#include <gtest/gtest.h>

#include "features/buy/models/ZQRBasicParamsModel.h"
#include "features/buy/models/ZQRPayBasicParamsHandle.h"
#include "platform/runtime/UserDefaults.h"
#include "tests/shell/services/ShellServicesFixture.h"

namespace qf::shell::testing {
namespace {

using buy::ZQRBasicParamsModel;

class ZQRBasicParamsModelTest : public ShellServicesFixture {};

const nlohmann::json kServerValues = {{"serverURL", "https://pay.example"}, {"partnerId", "p1"}, {"appId", "a1"}};

#if QORFINITY_DEVELOPER_TOOLS
TEST_F(ZQRBasicParamsModelTest, StoredOverridesWinAndStayInTheModelsThatReadThem) {
  auto model = std::make_shared<ZQRBasicParamsModel>();
  ASSERT_TRUE(model->initWithDictionary(kServerValues));
  EXPECT_EQ(model->serverURL(), "https://pay.example");
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString("x_partnerId", "p-dev");
  // Reading is what copies the override into the model, which is why partnerId is still "p-dev"
  // after the keys are removed.
  EXPECT_EQ(model->partnerId(), "p-dev");
  EXPECT_EQ(model->appId(), "a1");

  ZQRBasicParamsModel other;
  other.cacheUrl("https://pay-dev.example");
  // Written after this model's last appId() call before the removal, so "a-dev" never enters its
  // field and "a1" comes back later.
  other.cacheAppId("a-dev");
  EXPECT_EQ(model->serverURL(), "https://pay-dev.example") << "an override applies to every model";
  EXPECT_EQ(defaults.stringForKey("x_appId"), "a-dev");

  ZQRBasicParamsModel::removeStrs();
  for (const char* key : {"x_url", "x_partnerId", "x_appId"}) EXPECT_FALSE(defaults.hasKey(key));
  EXPECT_EQ(model->serverURL(), "https://pay-dev.example") << "a value read from an override stays";
  EXPECT_EQ(model->partnerId(), "p-dev");
  EXPECT_EQ(model->appId(), "a1") << "an override never read leaves the field as it was";
  EXPECT_EQ(other.appId(), "a-dev");

  ZQRBasicParamsModel fresh;
  ASSERT_TRUE(fresh.initWithDictionary(kServerValues));
  EXPECT_EQ(fresh.serverURL(), "https://pay.example");

  buy::ZQRPayBasicParamsHandle::shareBasicParams().setBasicParamsModel(model);
  EXPECT_EQ(buy::ZQRPayBasicParamsHandle::shareBasicParams().basicParamsModel(), model);
}
#else
TEST_F(ZQRBasicParamsModelTest, StoredValuesDoNotRedirectPayments) {
  auto& defaults = platform::UserDefaults::standard();
  // The overrides are in place before the model loads, so both loading and reading have the chance
  // to pick them up.
  defaults.setString("x_url", "https://elsewhere.example");
  defaults.setString("x_partnerId", "p-x");
  defaults.setString("x_appId", "a-x");
  ZQRBasicParamsModel model;
  ASSERT_TRUE(model.initWithDictionary(kServerValues));
  EXPECT_EQ(model.serverURL(), "https://pay.example");
  EXPECT_EQ(model.partnerId(), "p1");
  EXPECT_EQ(model.appId(), "a1");
  ZQRBasicParamsModel::removeStrs();
  for (const char* key : {"x_url", "x_partnerId", "x_appId"}) EXPECT_FALSE(defaults.hasKey(key));
}
#endif

}  // namespace
}  // namespace qf::shell::testing
