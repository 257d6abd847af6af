#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/buy/ZQRPayResultBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace qf::holdings {

// A transfer application that was accepted: product, amount offered and the
// steps of a transfer, shown in a window of its own. Its button closes the
// window and tells the opener's block 0.
class ZQRTransferApplySuccessVC : public buy::ZQRPayResultBaseViewController,
                                  public uikit::TableView::DataSource,
                                  public uikit::TableView::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRTransferApplySuccessVC";
  std::string className() const override { return "ZQRTransferApplySuccessVC"; }
  static void registerLayout();

  // "projectName" and "amount" (yuan text); an empty or non-object header
  // leaves the stored one.
  void showHeaderDic(const nlohmann::json& header);
  // Steps with "title" and "subtitle"; the rows before `step` are done.
  void showResultwithShwoTitlesArray(const nlohmann::json& steps, int64_t step);
  void viewDidLoad() override;
  void popToMyAssetBtnAction(uikit::Button& button);

  int numberOfRows(uikit::TableView&, int section) override;
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView&, uikit::IndexPath indexPath) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath indexPath) override;

  const nlohmann::json& headerDic() const { return headerDic_; }
  const std::vector<nlohmann::json>& souceArray() const { return souceArray_; }
  int64_t step() const { return step_; }

  std::shared_ptr<uikit::Label> projectNameLabel;
  std::shared_ptr<uikit::Label> transferAmountLabel;
  std::shared_ptr<uikit::Button> popToMyAsset;
  std::shared_ptr<uikit::TableView> tableView;

 private:
  nlohmann::json headerDic_ = nlohmann::json::object();
  std::vector<nlohmann::json> souceArray_;
  int64_t step_ = 0;
};

}  // namespace qf::holdings
