#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/mine/GrowVo.h"
#include "platform/ui/TableView.h"
#include "shell/pages/ZQRBaseViewController.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::mine {

class ZQRGrowRecord;

// "成长值记录": the events that earned the user growth value, 15 a page in
// the server's order; pull down for page 1 again, pull up for the next.
class ZQRGrowCountVc : public shell::ZQRBaseViewController,
                       public uikit::TableView::DataSource,
                       public uikit::TableView::Delegate {
 public:
  static constexpr double kRowHeight = 72;
  static constexpr double kBarHeight = 64;

  std::string className() const override { return "ZQRGrowCountVc"; }
  void viewDidLoad() override;

  // Page 1 when `refresh`, else the page after the last one received.
  void request(bool refresh);

  int numberOfRows(uikit::TableView&, int section) override;
  double heightForRow(uikit::TableView&, uikit::IndexPath) override { return kRowHeight; }
  std::shared_ptr<uikit::TableViewCell> cellForRow(uikit::TableView& table, uikit::IndexPath indexPath) override;

  std::shared_ptr<uikit::TableView> table;
  std::shared_ptr<ui::ZQRRefreshHeader> refreshHeader;
  std::shared_ptr<ui::ZQRLoadMoreFooter> loadMoreFooter;
  std::shared_ptr<ZQRGrowRecord> model;
  // Every record shown; made by the first successful reply.
  std::optional<std::vector<GrowVo>> muArr;

 private:
  std::shared_ptr<ZQRGrowCountVc> self() { return std::static_pointer_cast<ZQRGrowCountVc>(sharedController()); }
  void handleReply(bool refresh, bool success, const std::shared_ptr<model::ZQRNetworkModel>& object);
  void showPlaceholder(bool noNetwork);
};

}  // namespace qf::mine
