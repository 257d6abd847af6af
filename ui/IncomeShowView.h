#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace qf::ui {

// One page of an IncomeShowView: a small title over a large figure.
struct IncomePage {
  std::string title;
  std::optional<double> titleSize;        // 12 when absent
  std::optional<uikit::Color> titleColor;  // white when absent
  std::string value;
  std::optional<double> valueSize;        // 60 when absent
  std::optional<uikit::Color> valueColor;  // white when absent
};

// A horizontally paging strip of title-and-figure pages.
class IncomeShowView : public uikit::View, public uikit::ScrollView::Delegate {
 public:
  static constexpr int64_t kPageTag = 1000001;
  static constexpr int64_t kValueTag = 1001001;

  static std::shared_ptr<IncomeShowView> initWithFrame(uikit::Rect frame, const std::vector<IncomePage>& incomes);
  using View::View;
  std::string className() const override { return "IncomeShowView"; }

  std::shared_ptr<uikit::ScrollView> scrollView;
  std::shared_ptr<uikit::PageControl> pageControl;

  // Builds one page per entry in the container; the number built.
  size_t addContentsView(const std::shared_ptr<uikit::View>& container, const std::vector<IncomePage>& contents);
  // New figures for the pages that exist.
  void refreshContent(const std::vector<IncomePage>& contents);
  void pageChanged();
  void scrollViewDidScroll(uikit::ScrollView&) override {}
};

}  // namespace qf::ui
