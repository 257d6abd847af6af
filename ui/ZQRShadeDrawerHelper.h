#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace qf::ui {

struct ZQRShadeDrawerHelperDelegate {
  virtual ~ZQRShadeDrawerHelperDelegate() = default;
  virtual void shadeViewTapped() = 0;
};

// Shows a view as a drawer that slides up from the bottom of the app window
// over a dimming shade. A tap on the shade goes to the delegate, which
// decides whether to close. The helper can show and hide as often as its
// owner likes.
class ZQRShadeDrawerHelper : public std::enable_shared_from_this<ZQRShadeDrawerHelper> {
 public:
  static std::shared_ptr<ZQRShadeDrawerHelper> initWithDrawerView(std::shared_ptr<uikit::View> drawerView,
                                                                  uikit::Color shadeColor, double shadeAlpha,
                                                                  bool hideStatusBar);

  const std::shared_ptr<uikit::View>& drawerView() const { return drawerView_; }
  uikit::Color shadeColor() const { return shadeColor_; }
  double shadeAlpha() const { return shadeAlpha_; }
  // YES: the shade covers the status bar too; nothing hides the bar.
  bool hideStatusBar() const { return hideStatusBar_; }
  const std::shared_ptr<uikit::View>& shadeView() const { return shadeView_; }
  std::weak_ptr<ZQRShadeDrawerHelperDelegate> delegate;

  void showWithDuration(double seconds);
  void hideWithDuration(double seconds);
  void tapEvent();

  ZQRShadeDrawerHelper(std::shared_ptr<uikit::View> drawerView, uikit::Color shadeColor, double shadeAlpha,
                       bool hideStatusBar);

 private:
  uikit::Rect shadeFrame() const;
  uikit::Rect drawerFrame(bool shown) const;
  void applyShown();
  void applyHidden();

  std::shared_ptr<uikit::View> drawerView_;
  uikit::Color shadeColor_;
  double shadeAlpha_;
  bool hideStatusBar_;
  std::shared_ptr<uikit::View> shadeView_;
  // Counts shows and hides, so that a hide that ends after a newer show
  // leaves the views on screen.
  unsigned generation_ = 0;
};

}  // namespace qf::ui
