/*
 * Maps the detail page reply as two nested models, the product and its repayment plan.
 */
#include "features/wealth/models/ZQRProjectDetailPageModel.h"

namespace qf::wealth {

void ZQRProjectDetailPageModel::describe(model::ZQRModelMap& map) {
  ZQRNetworkModel::describe(map);
  map.beginClass();
  map.model("projectVo", projectVo);
  map.model("projectRepaymentPlan", projectRepaymentPlan);
}

std::shared_ptr<ZQRProjectDetailPageModel> ZQRProjectDetailPageModel::modelByTest() {
  auto model = std::make_shared<ZQRProjectDetailPageModel>();
  model->projectVo = *ZQRProjectDetailModel::modelByTest();
  // The optional starts empty, so the plan has to be constructed before the next line can call
  // into it.
  model->projectRepaymentPlan.emplace();
  // The figures follow from the sample product: 800000000 total less 200000000 usable stock is
  // 600000000, and 9.0 percent of that over 90 of 365 days is 13315068.49, cut to 13315068.
  model->projectRepaymentPlan->initWithDictionary(
      {{"financedAmount", 600000000}, {"income", 13315068}, {"dateOfExpiry", "2017-06-04 00:00:00"}});
  return model;
}

}  // namespace qf::wealth
