/*
 * Checks how the user model turns a loosely typed dictionary into flags, numbers, texts and bank
 * cards. Most tests fill a model through initWithDictionary and read the accessors back, because
 * the rules sit there: flags combine a character string with separate marks, and names and phone
 * numbers fall back step by step. The phone test also saves a user in the account kit, whose
 * mobile number is the last fallback.
 */
#include <gtest/gtest.h>

#include "accountkit/service/RQASUserManager.h"
#include "session/ZQRUserInfoModel.h"
#include "tests/session/SessionFixture.h"

namespace qf::session::test {
namespace {

using nlohmann::json;
using UserInfoModelTest = SessionFixture;

// The members are set by position, so flagsOf and the rows of the table must keep exactly this
// order. The defaulted comparison then checks all nine flags at once.
struct Flags {
  bool bankCardRelated, certification, isStaff, isNewUser, hasTradePassword, isRiskTested, isBankCardChanging,
      canRedoRiskTest, isRiskTestInvalid;
  bool operator==(const Flags&) const = default;
};

Flags flagsOf(const ZQRUserInfoModel& m) {
  return {m.bankCardRelated(), m.certification(), m.isStaff(), m.isNewUser(), m.hasTradePassword(),
          m.isRiskTested(), m.isBankCardChanging(), m.canRedoRiskTest(), m.isRiskTestInvalid()};
}

TEST_F(UserInfoModelTest, FlagsAreReadFromTheEndOfTheFlagStringAndOrWithStoredMarks) {
  struct Case {
    const char* name;
    json data;
    Flags expected;
  };
  // Counting from the end, character 1 is bankCardRelated, 2 certification, 3 isStaff and 4
  // isNewUser. In "tYx0" the 0 and the x are false, while Y and t set isStaff and isNewUser.
  // Character 15 works the other way round: when set it turns canRedoRiskTest off, so a short
  // string leaves that flag on. Character 16 sets isRiskTestInvalid. A mark and its character are
  // joined by OR, so "10" gives certification even beside a false mark.
  const Case cases[] = {
      {"fourteen zeros then two ones", {{"userProperties", "0000000000000011"}},
       {true, true, false, false, false, false, false, true, false}},
      {"a one then fifteen zeros", {{"userProperties", "1000000000000000"}},
       {false, false, false, false, false, false, false, true, true}},
      {"position fifteen set forbids a new test", {{"userProperties", "0100000000000000"}},
       {false, false, false, false, false, false, false, false, false}},
      {"fourteen characters", {{"userProperties", "11111111111111"}},
       {true, true, true, true, true, true, true, true, false}},
      {"two characters", {{"userProperties", "10"}, {"certification", false}},
       {false, true, false, false, false, false, false, true, false}},
      {"stored mark over a zero", {{"userProperties", "0000000"}, {"hasTradePassword", true}},
       {false, false, false, false, true, false, false, true, false}},
      {"boolean letters", {{"userProperties", "tYx0"}},
       {false, false, true, true, false, false, false, true, false}},
      {"a number is no flag string", {{"userProperties", 11111111}, {"isRiskTested", true}},
       {false, false, false, false, false, true, false, true, false}},
      {"an object is no flag string", {{"userProperties", {{"a", 1}}}},
       {false, false, false, false, false, false, false, true, false}},
      {"absent", json::object(), {false, false, false, false, false, false, false, true, false}},
  };
  for (const auto& c : cases) {
    ZQRUserInfoModel model;
    ASSERT_TRUE(model.initWithDictionary(c.data)) << c.name;
    EXPECT_EQ(flagsOf(model), c.expected) << c.name;
    EXPECT_TRUE(model.isMember()) << c.name;
  }
}

// Loading still succeeds with bad fields: each is judged by itself, and the valid growValue beside
// them is taken over.
TEST_F(UserInfoModelTest, FieldsOfTheWrongTypeKeepTheirDefaults) {
  ZQRUserInfoModel model;
  ASSERT_TRUE(model.initWithDictionary({{"riskLevel", "high"},
                                        {"memberLevel", json::array()},
                                        {"realUserName", json::object()},
                                        {"defaultBankCard", "6222"},
                                        {"growValue", 12}}));
  EXPECT_EQ(model.riskLevel, 0);
  EXPECT_EQ(model.memberLevel, 0);
  EXPECT_FALSE(model.defaultBankCard());
  EXPECT_EQ(model.memberValueStr(), "12");
}

// From 100000 on, the value is divided by 10000 and written with six decimals: 123456 becomes
// 12.345600 and the unit sign. One below the limit, 99999 is still printed whole.
TEST_F(UserInfoModelTest, MemberValueTexts) {
  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {99999, "99999"}, {100000, "10.000000万"}, {123456, "12.345600万"}, {-5, "-5"}, {0, "0"}}) {
    ZQRUserInfoModel model;
    model.growValue = value;
    EXPECT_EQ(model.memberValueStr(), text) << value;
  }
}

// The name falls back to the phone number, and the phone number to the masked mobile of the kit's
// user. The mask keeps the first three digits and everything from the eighth on, so a twelve-digit
// number shows five digits at its end instead of four.
TEST_F(UserInfoModelTest, PhoneNumberFallsBackToTheKitsMaskedMobileAndTheNameToThePhone) {
  struct Case {
    std::string mobile;
    std::string expected;
  };
  for (const auto& c : {Case{"13812345678", "138****5678"}, Case{"1381234567", ""}, Case{"138123456789", "138****56789"}}) {
    auto user = std::make_shared<accountkit::RQUserModel>(
        accountkit::RQUserModel::initWithDictionary({{"uid", "u1"}, {"mobile", c.mobile}}));
    accountkit::RQASUserManager::defaultUserManager().saveUser(user, std::string("tk-phone"), std::string("tk-phone"));
    secret("tk-phone");
    ZQRUserInfoModel model;
    EXPECT_EQ(model.phoneNumber(), c.expected) << c.mobile;
    EXPECT_EQ(model.realUserName(), c.expected) << c.mobile;
    ASSERT_TRUE(model.initWithDictionary({{"phoneNumber", "021-1234"}, {"realUserName", ""}}));
    EXPECT_EQ(model.phoneNumber(), "021-1234");
    EXPECT_EQ(model.realUserName(), "021-1234") << "an empty name falls back to the phone";
    ASSERT_TRUE(model.initWithDictionary({{"realUserName", "张三"}}));
    EXPECT_EQ(model.realUserName(), "张三");
  }
}

// Setting a default card also replaces an earlier selection, whereas selecting a card leaves the
// default alone. That is why the last step expects c although b had been selected.
TEST_F(UserInfoModelTest, TheSelectedCardFollowsEachNewDefault) {
  ZQRUserInfoModel model;
  ASSERT_TRUE(model.initWithDictionary({{"defaultBankCard", {{"bankCardNoMask", "6222********1111"}, {"mobile", "13800000001"}}}}));
  ASSERT_TRUE(model.selectBankCard());
  EXPECT_EQ(model.selectBankCard()->lastNo(), "1111") << "without a selection the default card is the selected one";

  cards::ZQRBankCardModel a, b, c;
  a.bankCardNoMask = "****aaaa";
  b.bankCardNoMask = "****bbbb";
  c.bankCardNoMask = "****cccc";
  model.setDefaultBankCard(a);
  model.setSelectBankCard(b);
  EXPECT_EQ(model.selectBankCard()->lastNo(), "bbbb");
  EXPECT_EQ(model.defaultBankCard()->lastNo(), "aaaa");
  model.setDefaultBankCard(c);
  EXPECT_EQ(model.selectBankCard()->lastNo(), "cccc");
}

}  // namespace
}  // namespace qf::session::test
