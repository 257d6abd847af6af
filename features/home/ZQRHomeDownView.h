#pragma once

#include <memory>
#include <optional>
#include <string>

#include "features/home/client/ZQRSaftyInfoModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/View.h"

namespace qf::home {

// The safety footer at the bottom of the Home tab: a title, a hint and a
// text from the safety information, over the layout's own texts.
class ZQRHomeDownView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ZQRHomeDownView";
  static constexpr double kHeight = 90;

  using View::View;
  std::string className() const override { return "ZQRHomeDownView"; }
  // The layout's three views: this footer, an unused view, the empty footer.
  static uikit::LayoutLoad loadLayout();

  void buildViews();
  // Takes each text that is there; the others keep what they show.
  void refreshWithData(const std::optional<ZQRSaftyInfoModel>& data);

  std::shared_ptr<uikit::Label> topTitleLabel, hintLabel, valueLabel;
};

}  // namespace qf::home
