/*
 * Declares a read-only model of seven texts that outside code can fill only through the mapping.
 */
#pragma once

#include <memory>
#include <string>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::model {

// Sample bank-card reply for the developer test requests; no page uses it.
class ZQRNetworkSampleModel : public ZQRNetworkModel {
 public:
  const std::string& bankCardNo() const { return bankCardNo_; }
  const std::string& username() const { return username_; }
  const std::string& telephone() const { return telephone_; }
  const std::string& bankCardType() const { return bankCardType_; }
  const std::string& idCard() const { return idCard_; }
  const std::string& bankName() const { return bankName_; }
  const std::string& quorUserId() const { return quorUserId_; }

  static nlohmann::json sampleDictionary();
  // Hides the base's modelByTest(), which returns null. ZQRModelClass::of<M>() calls
  // M::modelByTest(), so this one supplies the filled instance.
  static std::shared_ptr<ZQRNetworkSampleModel> modelByTest();

 protected:
  void describe(ZQRModelMap& map) override;

 private:
  // Plain strings, so a missing key and an empty text look the same to a reader.
  std::string bankCardNo_, username_, telephone_, bankCardType_, idCard_, bankName_, quorUserId_;
};

}  // namespace qf::model
