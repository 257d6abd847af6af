#pragma once

#include <memory>
#include <vector>

namespace qf::uikit {
class BarButtonItem;
class Button;
class Control;
class View;
class ViewController;
}  // namespace qf::uikit

namespace qf::shell {

// What the default back and help buttons call. The base page answers both;
// any other controller gets the plain behaviour: back pops when its stack
// holds more than one page, help does nothing.
class ZQRNavigationActions {
 public:
  virtual ~ZQRNavigationActions() = default;
  virtual void navigationBackButtonAction(uikit::Control* sender) = 0;
  virtual void navigationHelpButtonAction(uikit::Control* sender) = 0;
};

// Left, right and title views of any controller's navigation item, with
// the platform's spacing corrections, and the default back and help buttons.
namespace navigation {

// The fixed spacer before a left or right view: 5 pt before system version
// 7, -6 (left) or -5 (right) from version 7.
double leftSpacerWidth();
double rightSpacerWidth();
// The two bar items that show a view: the fixed spacer and the view.
std::vector<std::shared_ptr<uikit::BarButtonItem>> leftItemsFor(const std::shared_ptr<uikit::View>& view);
std::vector<std::shared_ptr<uikit::BarButtonItem>> rightItemsFor(const std::shared_ptr<uikit::View>& view);

// The default back button, targeted at the controller's back action.
std::shared_ptr<uikit::Button> setNavigationBackButtonDefault(const std::shared_ptr<uikit::ViewController>& vc);
// The default help button as the right view, targeted at the help action.
std::shared_ptr<uikit::Button> setNavigationHelpButtonDefault(const std::shared_ptr<uikit::ViewController>& vc);
void setNavigationBackButton(const std::shared_ptr<uikit::ViewController>& vc,
                             const std::shared_ptr<uikit::View>& view);
void navigationBackButtonAction(const std::shared_ptr<uikit::ViewController>& vc, uikit::Control* sender);
void navigationHelpButtonAction(const std::shared_ptr<uikit::ViewController>& vc, uikit::Control* sender);
// A button's content is aligned to the bar's edge.
void setNavigationLeftView(const std::shared_ptr<uikit::ViewController>& vc, const std::shared_ptr<uikit::View>& view);
void setNavigationRightView(const std::shared_ptr<uikit::ViewController>& vc, const std::shared_ptr<uikit::View>& view);
// Two views side by side at the right edge, in a 100 x 44 container; fewer
// or more than two do nothing.
void setNavigationRightViews(const std::shared_ptr<uikit::ViewController>& vc,
                             const std::vector<std::shared_ptr<uikit::View>>& views);
void setNavigationTitleView(const std::shared_ptr<uikit::ViewController>& vc, const std::shared_ptr<uikit::View>& view);

}  // namespace navigation
}  // namespace qf::shell
