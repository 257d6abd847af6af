/*
 * Binds seven text properties and builds a canned instance by sending a fixed dictionary through
 * the normal mapping, so the test data takes the same path as a reply.
 */
#include "model/ZQRNetworkSampleModel.h"

namespace qf::model {

void ZQRNetworkSampleModel::describe(ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.field("bankCardNo", bankCardNo_);
  map.field("username", username_);
  map.field("telephone", telephone_);
  map.field("bankCardType", bankCardType_);
  map.field("idCard", idCard_);
  map.field("bankName", bankName_);
  map.field("quorUserId", quorUserId_);
}

nlohmann::json ZQRNetworkSampleModel::sampleDictionary() {
  // Each inner pair starts with a string, which makes nlohmann::json build an object here instead
  // of an array.
  return {{"bankCardNo", "6222000000000000000"}, {"username", "测试用户"},   {"telephone", "13800000000"},
          {"bankCardType", "1"},                 {"idCard", "110101199001010000"}, {"bankName", "测试银行"},
          {"quorUserId", "100000"}};
}

std::shared_ptr<ZQRNetworkSampleModel> ZQRNetworkSampleModel::modelByTest() {
  auto model = std::make_shared<ZQRNetworkSampleModel>();
  model->initWithDictionary(sampleDictionary());
  return model;
}

}  // namespace qf::model
