/*
 * Maps one page of fixed-term products, with the list read from "dataList". modelByTest() sets the
 * paging fields and the list directly, so only the product inside it passes through a JSON
 * mapping.
 */
#include "features/wealth/models/ZQRProjectPageModel.h"

namespace qf::wealth {

void ZQRProjectPageModel::describe(model::ZQRModelMap& map) {
  ZQRPageingModel::describe(map);
  map.beginClass();
  map.models("proModelList", proModelList, "dataList");
}

std::shared_ptr<ZQRProjectPageModel> ZQRProjectPageModel::modelByTest() {
  auto model = std::make_shared<ZQRProjectPageModel>();
  model->totalCount = 1;
  model->totalPageCount = 1;
  model->pageSize = 10;
  model->currentPageNo = 1;
  model->lastPage = true;
  model->proModelList = std::vector<ZQRProjectDetailModel>{*ZQRProjectDetailModel::modelByTest()};
  return model;
}

}  // namespace qf::wealth
