/*
 * Maps one page of investment records: the paging base class describes its keys, then this class
 * adds the list.
 */
#include "features/wealth/models/ZQRProjectInvestmentPageModel.h"

namespace qf::wealth {

void ZQRProjectInvestmentPageModel::describe(model::ZQRModelMap& map) {
  ZQRPageingModel::describe(map);
  map.beginClass();
  // The field name and the reply's key differ, so the third argument gives the key.
  map.models("investmentList", investmentList, "dataList");
}

std::shared_ptr<ZQRProjectInvestmentPageModel> ZQRProjectInvestmentPageModel::modelByTest() {
  // The two records write `createTime` differently, one with dashes and one with slashes, so the
  // sample holds both spellings.
  static const nlohmann::json sample = {
      {"totalCount", 2},
      {"totalPageCount", 1},
      {"pageSize", 10},
      {"currentPageNo", 1},
      {"lastPage", true},
      {"dataList",
       {{{"quorUserId", 1001}, {"realUserName", "张**"}, {"createTime", "2017-03-05 09:30:00"},
         {"investmentAmount", 1000000}},
        {{"quorUserId", 1002}, {"realUserName", "李*"}, {"createTime", "2017/03/05 10:00:00"},
         {"investmentAmount", 123456}}}}};
  auto model = std::make_shared<ZQRProjectInvestmentPageModel>();
  model->initWithDictionary(sample);
  return model;
}

}  // namespace qf::wealth
