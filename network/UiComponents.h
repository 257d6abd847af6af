#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::network {

// The empty-state / no-network view.
class DefaultViewing : public uikit::View {
 public:
  using uikit::View::View;
  // Run when the user taps the view in its no-network look.
  virtual void backBlock(std::function<void()> block) = 0;
  virtual void setIsNetWotk(bool noNetwork) = 0;
  virtual bool isNetWotk() const = 0;
};

// The shared loading view that covers a view while a request runs.
class NetWorkLoadingViewing {
 public:
  virtual ~NetWorkLoadingViewing() = default;
  virtual std::shared_ptr<uikit::View> view() = 0;
  // Adds the view on top of `superview`, pinned at the insets, fading in.
  virtual void showLoadingViewForSuperView(const std::shared_ptr<uikit::View>& superview, uikit::EdgeInsets inset) = 0;
  // Fades out after the delay, then leaves its superview.
  virtual void dissSharViewDelay(double seconds) = 0;
};

// A modal two-button box; the action gets 0 for the left and 1 for the right button.
class TelInfoBoxing {
 public:
  virtual ~TelInfoBoxing() = default;
  virtual void configTitle(const std::string& title, const std::string& info) = 0;
  virtual void configShure(const std::string& title) = 0;
  virtual void show() = 0;
};

// A centred label, optionally underlined, whose tap hands back its text.
class MarkLabeling : public uikit::Label {
 public:
  using uikit::Label::Label;
};

// Makes the shared components. The ui target implements it and the app
// installs it at start-up; until then nothing is shown.
class UiComponents {
 public:
  virtual ~UiComponents() = default;
  // A new loading view as the state presenter lays it over a page.
  virtual std::shared_ptr<uikit::View> makeNetWorkLoadingView() = 0;
  // The one shared loading view.
  virtual NetWorkLoadingViewing& sharedLoadingView() = 0;
  virtual std::shared_ptr<DefaultViewing> makeDefaultView(uikit::Rect frame) = 0;
  // The animated loading indicator, sized and placed by its user.
  virtual std::shared_ptr<uikit::View> makeLoadingGif() = 0;
  // A short alert over `view` that goes away by itself, then runs `callback`.
  virtual void showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                                std::function<void()> callback) = 0;
  virtual std::shared_ptr<TelInfoBoxing> makeTelInfoBox(std::function<void(int index)> action) = 0;
  // A self-hiding dark message box over the app window.
  virtual void showMessage(const std::string& message) = 0;
  virtual std::shared_ptr<MarkLabeling> makeMarkLabel(uikit::Rect frame, uikit::Color color, bool line,
                                                      std::function<void(const std::string& text)> action) = 0;
};

namespace detail {
inline std::shared_ptr<UiComponents>& installedUiComponents() {
  static std::shared_ptr<UiComponents> components;
  return components;
}
}  // namespace detail

inline void setUiComponents(std::shared_ptr<UiComponents> components) {
  detail::installedUiComponents() = std::move(components);
}
// Nothing before the app (or a test) installs the components.
inline UiComponents* uiComponents() { return detail::installedUiComponents().get(); }

}  // namespace qf::network
