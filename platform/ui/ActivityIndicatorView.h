#pragma once

#include "platform/ui/View.h"

namespace qf::uikit {

// A spinner. Its natural size follows the style (20 points for the small
// ones, 37 for the large); while stopped it hides itself when asked to.
class ActivityIndicatorView : public View {
 public:
  enum class Style { WhiteLarge, White, Gray };

  explicit ActivityIndicatorView(Style style = Style::White);
  std::string className() const override { return "ActivityIndicatorView"; }

  Style style() const { return style_; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped = true;

  std::optional<Size> intrinsicContentSize() const override;
  std::string describeContent() const override;

 private:
  Style style_;
  bool animating_ = false;
};

}  // namespace qf::uikit
