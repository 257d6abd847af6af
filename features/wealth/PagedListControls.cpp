/*
 * Wires pull-to-refresh and load-more for a paged table. Each control's block asks `load` for a
 * page and hands it a callback that ends that same control's refreshing, so the caller must run
 * `done` on failure too or the spinner keeps turning.
 */
#include "features/wealth/PagedListControls.h"

#include "network/ZQRNetworkErrorMessagePresenter.h"
#include "platform/ui/TableView.h"
#include "ui/PlDIYAutoFooter.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::wealth {

PagedListControls installPagedListControls(uikit::TableView& table, const std::shared_ptr<uikit::View>& view,
                                           PageLoad load) {
  PagedListControls controls;
  // Made without a block first, because the block needs a weak pointer to the control that will
  // own it; a strong one would be a cycle.
  controls.header = ui::ZQRPlRefreshNormalHeader::headerWithRefreshingBlock(nullptr);
  controls.footer = ui::PlDIYAutoFooter::footerWithRefreshingBlock(nullptr);
  std::weak_ptr<uikit::View> weakView = view;
  auto starter = [weakView, load](bool refresh, std::weak_ptr<uikit::RefreshComponent> control) {
    return [weakView, load, refresh, control] {
      auto host = weakView.lock();
      if (!host) return;
      load(refresh, network::ZQRNetworkErrorMessagePresenter::initWithMessage(host), [control] {
        if (auto pulled = control.lock()) pulled->endRefreshing();
      });
    };
  };
  controls.header->setRefreshingBlock(starter(true, controls.header));
  controls.footer->setRefreshingBlock(starter(false, controls.footer));
  table.addSubview(controls.header);
  table.addSubview(controls.footer);
  return controls;
}

}  // namespace qf::wealth
