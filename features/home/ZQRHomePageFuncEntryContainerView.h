#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/home/client/ZQRBannerItemModel.h"
#include "features/home/client/ZQRHomePageMainFunctionsModel.h"
#include "platform/ui/View.h"

namespace qf::home {

// The grid of function entries in rows and columns; a tap reports the
// entry's tag, 100 + its index in the list shown.
class ZQRHomePageFuncEntryContainerView : public uikit::View {
 public:
  using ActionBlock = std::function<void(int64_t tag)>;
  static constexpr size_t kDefaultColumns = 3;

  // One row of every entry; the frame's height is the row height for good.
  using View::View;
  static std::shared_ptr<ZQRHomePageFuncEntryContainerView> initWithFrame(
      uikit::Rect frame, const std::vector<ZQRBannerItemModel>& funcEntry);
  std::string className() const override { return "ZQRHomePageFuncEntryContainerView"; }

  // The entries that are there, `perNumber` to a row.
  void reloadWithFuncs(const ZQRHomePageMainFunctionsModel& funcs);
  // One row of three.
  void reloadWithDefaultFuncs(const std::vector<ZQRBannerItemModel>& funcs);

  size_t numberOfRows = 0;
  double rowHeight = 0;
  ActionBlock funcEntryActionBlock;
  size_t columns() const { return columns_; }

 private:
  void buildGrid(const std::vector<ZQRBannerItemModel>& entries);
  void entryTapped(int64_t tag);

  size_t columns_ = 0;
  std::shared_ptr<ZQRHomePageFuncEntryContainerView*> self_ =
      std::make_shared<ZQRHomePageFuncEntryContainerView*>(this);
};

}  // namespace qf::home
