#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/buy/models/ZQRProjectContracts.h"
#include "features/wealth/models/ZQRProjecCurrentModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui/ZQRBrokenLine.h"
#include "ui/ZQRHistogramView.h"

namespace qf::wealth {

// The parts the current-deposit product page and its details pager share:
// the three-tab bar, the ladder section with its two charts, the agreement
// rows and the two kinds of web page they open.
namespace current_sections {

inline constexpr const char* kTabTitles[3] = {"阶梯收益", "项目详情", "相关协议"};
inline constexpr const char* kTabExposures[3] = {"IdCurrentFinancialDetails_LadderYieldsShow",
                                                 "IdCurrentFinancialDetails_ProjectDetailsShow",
                                                 "IdCurrentFinancialDetails_TheAgreementShow"};
inline constexpr int64_t kFirstTabTag = 10;
inline constexpr int64_t kFirstAgreementTag = 10;
inline constexpr const char* kContractWidget = "IdCurrentFinancialDetails_TheContractShow";

struct TabBar {
  std::shared_ptr<uikit::View> bar;
  std::array<std::shared_ptr<uikit::Button>, 3> buttons;
  std::shared_ptr<uikit::Layer> underline;
};
// A white bar 44 high at y with the three tabs (tags 10, 11, 12), the first
// blue, the underline under it; `tapped` gets the tab's tag.
TabBar makeTabBar(double y, std::function<void(int64_t tag)> tapped);
// Colours the tab of the tag blue and the others grey.
void selectTab(const TabBar& tabs, int64_t tag);
// The exposure of a tab by its tag ("" outside 10 to 12).
std::string exposureForTab(int64_t tag);

struct Ladder {
  std::shared_ptr<uikit::ScrollView> scroll;
  std::shared_ptr<uikit::SegmentedControl> segments;
  std::shared_ptr<ui::ZQRHistogramView> histogram;
  std::shared_ptr<ui::ZQRBrokenLine> brokenLine;
};
// The ladder section: a white band, the segments at (inset, 15), the bar
// chart (bounded by the product's rates only when `bounded`) and the hidden
// line chart. The histogram's button runs `explain`; segments switch charts.
Ladder makeLadder(uikit::Rect frame, double segmentInset, const std::shared_ptr<ZQRProjecCurrentModel>& product,
                  bool bounded, std::function<void()> explain);

// One white row of 60 per agreement (when there are two or more) on the
// view, tags 10 + index, each tap running `open` with the index. Returns
// the rows' total height (0 without rows).
double addAgreementRows(uikit::View& view, const std::optional<std::vector<buy::ZQRProjectContracts>>& contracts,
                        std::function<void(size_t index)> open);

// Pushes the web page of a contract with its widget name and click.
void openContract(const std::shared_ptr<uikit::ViewController>& from, const buy::ZQRProjectContracts& contract);
// Pushes the deduction explanation page.
void openDeduction(const std::shared_ptr<uikit::ViewController>& from, const std::string& url);

}  // namespace current_sections
}  // namespace qf::wealth
