#pragma once

#include <functional>
#include <memory>

#include "network/ZQRNetworkClientManager.h"

namespace qf::uikit {
class TableView;
class View;
}  // namespace qf::uikit
namespace qf::ui {
class PlDIYAutoFooter;
class ZQRPlRefreshNormalHeader;
}  // namespace qf::ui

namespace qf::wealth {

// The pull-down header and the load-more footer of a paged list.
struct PagedListControls {
  std::shared_ptr<ui::ZQRPlRefreshNormalHeader> header;
  std::shared_ptr<ui::PlDIYAutoFooter> footer;
};

// Asks the list for its first page (refresh) or its next one; `done` runs
// when the reply has come, whatever it was.
using PageLoad = std::function<void(bool refresh, const network::ZQRNetworkClientManager::Presenter& presenter,
                                    std::function<void()> done)>;

// Adds both controls to the table: each loads through `load` with a message
// presenter on `view` (failures as a toast there) and stops its own
// refreshing when the reply has come.
PagedListControls installPagedListControls(uikit::TableView& table, const std::shared_ptr<uikit::View>& view,
                                           PageLoad load);

}  // namespace qf::wealth
