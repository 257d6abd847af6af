/*
 * Turns the backend's user reply into fields through describe, and answers the questions the
 * fields alone can't. Getters prefer what the reply or a setter stored and fall back from there:
 * the real name to the phone number, the phone number to the account kit's user, the selected card
 * to the default one. The kit user is fetched on each call and not kept, so those fallbacks follow
 * a login or logout at once.
 */
#include "session/ZQRUserInfoModel.h"

#include <cinttypes>
#include <cstdio>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"

namespace qf::session {

namespace {

// A flag character reads the way boolean text does: a digit 1 to 9 or one of
// Y, y, T, t.
bool boolCharacter(char c) {
  return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (text && !text->empty()) return text;
  return std::nullopt;
}

}  // namespace

bool ZQRUserInfoModel::codeWithLoc(size_t n) const {
  // Position 0 has to be refused because it would index one past the last character. With "0100",
  // n = 3 reads index 4 - 3 = 1, a '1', so the flag is set; n = 5 is longer than the text and
  // gives false.
  if (!userProperties_ || n == 0 || userProperties_->size() < n) return false;
  return boolCharacter((*userProperties_)[userProperties_->size() - n]);
}

std::optional<std::string> ZQRUserInfoModel::userProperties() const { return userProperties_; }

void ZQRUserInfoModel::setUserProperties(std::optional<std::string> text) { userProperties_ = std::move(text); }

std::string ZQRUserInfoModel::phoneNumber() const {
  if (auto stored = nonEmpty(phoneNumber_)) return *stored;
  auto current = user();
  // The length check keeps both substr calls in range: "12345678901" becomes "123****8901", and a
  // shorter mobile yields "".
  if (current && current->mobile.size() >= 11) return current->mobile.substr(0, 3) + "****" + current->mobile.substr(7);
  return "";
}

std::string ZQRUserInfoModel::realUserName() const {
  if (auto stored = nonEmpty(realUserName_)) return *stored;
  return phoneNumber();
}

std::string ZQRUserInfoModel::memberValueStr() const {
  // Out of range doubles would make the conversion undefined; they are no
  // growth value anyway.
  int64_t v = growValue > -9.0e18 && growValue < 9.0e18 ? static_cast<int64_t>(growValue) : 0;
  char buf[64];
  // The cast above dropped the fraction, so 99999.9 still prints as "99999". A NaN fails both
  // range comparisons and counts as 0.
  if (v < 100000) {
    std::snprintf(buf, sizeof buf, "%" PRId64, v);
  } else {
    std::snprintf(buf, sizeof buf, "%f万", static_cast<double>(v) / 10000.0);
  }
  return buf;
}

void ZQRUserInfoModel::setDefaultBankCard(std::optional<cards::ZQRBankCardModel> card) {
  // Copy before the move: the other order would select a moved-from card. Passing no card clears
  // both.
  selectBankCard_ = card;
  defaultBankCard_ = std::move(card);
}

const std::optional<cards::ZQRBankCardModel>& ZQRUserInfoModel::selectBankCard() const {
  return selectBankCard_ ? selectBankCard_ : defaultBankCard_;
}

std::shared_ptr<accountkit::RQUserModel> ZQRUserInfoModel::user() const {
  return accountkit::RQASUserManager::defaultUserManager().currentUser();
}

std::string ZQRUserInfoModel::uid() const {
  auto current = user();
  return current ? current->uid : "";
}

void ZQRUserInfoModel::describe(model::ZQRModelMap& map) {
  // The reply's flags bind to the same marks the client's setters write.
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("certification", certificationMark);
  map.field("bankCardRelated", bankCardRelatedMark);
  map.field("hasTradePassword", hasTradePasswordMark);
  map.field("isRiskTested", isRiskTestedMark);
  map.field("isSafeCode", isSafeCodeMark);
  map.field("riskLevel", riskLevel);
  map.field("memberLevel", memberLevel);
  map.field("growValue", growValue);
  map.field("realUserName", realUserName_);
  map.field("cardId", cardId_);
  map.field("phoneNumber", phoneNumber_);
  map.field("customUrl", customUrl);
  // Only text is a flag string: a number here would read as flags it never
  // meant.
  map.custom<std::optional<std::string>>(
      "userProperties", userProperties_,
      [](const nlohmann::json& v) -> std::optional<std::optional<std::string>> {
        // The outer optional is empty when the value is refused; the inner one is the field's own
        // value.
        if (v.is_string()) return std::optional<std::string>(v.get<std::string>());
        return std::nullopt;
      },
      [](const std::optional<std::string>& v) -> nlohmann::json { return v ? nlohmann::json(*v) : nlohmann::json(); });
  // A card of the wrong shape leaves no card rather than failing the reply.
  map.custom<std::optional<cards::ZQRBankCardModel>>(
      "defaultBankCard", defaultBankCard_,
      [](const nlohmann::json& v) -> std::optional<std::optional<cards::ZQRBankCardModel>> {
        if (!v.is_object()) return std::nullopt;
        cards::ZQRBankCardModel card;
        if (!card.initWithDictionary(v)) return std::nullopt;
        return std::optional<cards::ZQRBankCardModel>(std::move(card));
      },
      [](const std::optional<cards::ZQRBankCardModel>& v) -> nlohmann::json {
        return v ? v->dictionaryFromModel() : nlohmann::json();
      });
}

}  // namespace qf::session
