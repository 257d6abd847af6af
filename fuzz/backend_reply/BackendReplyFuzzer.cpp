// A backend reply body: decoded as the request core decodes it, then taken
// through reply handling into a page model and a nested model.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/support/FuzzSandbox.h"
#include "model/ZQRGHIssue.h"
#include "model/ZQRPageingModel.h"
#include "network/ZQRNetworkManager.h"

using namespace qf::network;

namespace {

void handleAs(const nlohmann::json& reply, const qf::model::ZQRModelClass& modelClass) {
  ZQRNetworkManager::handleResponseObject(reply, modelClass, [](bool success, std::shared_ptr<qf::model::ZQRNetworkModel> model) {
    // What a page does next with a mapped model: read it back as a dictionary.
    if (success && model) (void)model->dictionaryFromModel();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  static const qf::model::ZQRModelClass page{"ZQRPageingModel", [] { return std::make_shared<qf::model::ZQRPageingModel>(); }, {}};
  static const qf::model::ZQRModelClass nested = qf::model::ZQRModelClass::of<qf::model::ZQRGHIssue>("ZQRGHIssue");

  const std::vector<uint8_t> body(data, data + size);
  ZQRError error;
  auto reply = ZQRNetworkManager::decodeReply(body, "application/json; charset=utf-8", &error);
  if (!reply) return 0;
  handleAs(*reply, page);
  handleAs(*reply, nested);
  handleAs(*reply, qf::model::ZQRModelClass{});
  return 0;
}
