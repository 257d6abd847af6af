#pragma once

#include <any>
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextView.h"
#include "ui/ZRQBaseTableViewCell.h"

namespace qf::wealth {

// The experience project's description: its HTML rendered into a read-only
// text view without insets; the document's images are asked for as the
// platform's HTML import asks for them.
class ZQRExperienceDetailViewCell : public ui::ZRQBaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRExperienceDetailViewCell";
  // Made through make(): its subviews need the cell shared first.
  ZQRExperienceDetailViewCell();
  static std::shared_ptr<ZQRExperienceDetailViewCell> make();
  std::string className() const override { return "ZQRExperienceDetailViewCell"; }

  void updateDisplay() override;
  // The rendered height at the screen width less 20, plus 2; 2 without data.
  static double heightForCellWithData(const std::any& data, int64_t type);
  // The laid-out height of the text at the width (no padding), plus 1.
  static double Calculating_Text_Height_1_Width(const uikit::AttributedString& text, double width);

  std::shared_ptr<uikit::TextView> hemlTextView;
  const uikit::AttributedString& renderedText() const { return rendered_; }

 private:
  void build();
  uikit::AttributedString rendered_;
};

}  // namespace qf::wealth
