#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "features/cards/base/ZQRBankCardModel.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::accountkit {
class RQUserModel;
}

namespace qf::session {

// What the backend knows of the logged-in user. Most yes/no state arrives as
// one flag string, `userProperties`, read by position from its end; five of
// the flags also have a mark the client sets itself after an action
// succeeds, so that the flag holds before the next load.
class ZQRUserInfoModel : public model::ZQRNetworkModel {
 public:
  // Flags: the stored mark or the flag string.
  bool bankCardRelated() const { return bankCardRelatedMark || codeWithLoc(1); }
  bool certification() const { return certificationMark || codeWithLoc(2); }
  bool isStaff() const { return codeWithLoc(3); }
  bool isNewUser() const { return codeWithLoc(4); }
  bool hasTradePassword() const { return hasTradePasswordMark || codeWithLoc(6); }
  bool isRiskTested() const { return isRiskTestedMark || codeWithLoc(7); }
  bool isBankCardChanging() const { return codeWithLoc(8); }
  bool isOldStaff() const { return codeWithLoc(9); }
  bool isPress() const { return codeWithLoc(10); }
  bool isSafeCode() const { return isSafeCodeMark || codeWithLoc(11); }
  bool isSafeChanging() const { return codeWithLoc(12); }
  // Set in the string means the user may not take the test again.
  bool canRedoRiskTest() const { return !codeWithLoc(15); }
  bool isRiskTestInvalid() const { return codeWithLoc(16); }
  bool isMember() const { return true; }

  void setBankCardRelated(bool v) { bankCardRelatedMark = v; }
  void setCertification(bool v) { certificationMark = v; }
  void setHasTradePassword(bool v) { hasTradePasswordMark = v; }
  void setIsRiskTested(bool v) { isRiskTestedMark = v; }
  void setIsSafeCode(bool v) { isSafeCodeMark = v; }

  // The flag at position `n` counted from the end of `userProperties` (1 is
  // the last character); NO when the string is not text or too short.
  bool codeWithLoc(size_t n) const;
  // The flag string when the reply held text there.
  std::optional<std::string> userProperties() const;
  void setUserProperties(std::optional<std::string> text);

  // The stored phone number, else the kit user's masked mobile, else "".
  std::string phoneNumber() const;
  void setPhoneNumber(std::optional<std::string> text) { phoneNumber_ = std::move(text); }
  // The certified name, else the phone number.
  std::string realUserName() const;
  void setRealUserName(std::optional<std::string> text) { realUserName_ = std::move(text); }
  std::string cardId() const { return cardId_.value_or(""); }
  void setCardId(std::optional<std::string> text) { cardId_ = std::move(text); }
  // The growth value as text; from 100000 on in units of ten thousand.
  std::string memberValueStr() const;

  // The selected card, else the default card. Setting the default card
  // selects it too.
  const std::optional<cards::ZQRBankCardModel>& defaultBankCard() const { return defaultBankCard_; }
  void setDefaultBankCard(std::optional<cards::ZQRBankCardModel> card);
  const std::optional<cards::ZQRBankCardModel>& selectBankCard() const;
  void setSelectBankCard(std::optional<cards::ZQRBankCardModel> card) { selectBankCard_ = std::move(card); }

  // The account kit's current user, and its uid ("" when nobody is logged in).
  std::shared_ptr<accountkit::RQUserModel> user() const;
  std::string uid() const;

  int64_t riskLevel = 0;
  int64_t memberLevel = 0;
  double growValue = 0;
  std::optional<std::string> customUrl;

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  bool certificationMark = false;
  bool bankCardRelatedMark = false;
  bool hasTradePasswordMark = false;
  bool isRiskTestedMark = false;
  bool isSafeCodeMark = false;
  std::optional<std::string> realUserName_;
  std::optional<std::string> cardId_;
  std::optional<std::string> phoneNumber_;
  std::optional<std::string> userProperties_;
  std::optional<cards::ZQRBankCardModel> defaultBankCard_;
  std::optional<cards::ZQRBankCardModel> selectBankCard_;
};

}  // namespace qf::session
