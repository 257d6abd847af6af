#pragma once

#include <string>

#include "platform/ui/ActionList.h"
#include "platform/ui/View.h"

namespace qf::uikit {

enum ControlEvent : unsigned {
  TouchDown = 1u << 0,
  TouchUpInside = 1u << 1,
  TouchUpOutside = 1u << 2,
  TouchCancel = 1u << 3,
  ValueChanged = 1u << 4,
  EditingDidBegin = 1u << 5,
  EditingChanged = 1u << 6,
  EditingDidEnd = 1u << 7,
  EditingDidEndOnExit = 1u << 8,
};

// Bit set; Normal is 0.
enum ControlState : unsigned {
  Normal = 0,
  Highlighted = 1u << 0,
  Disabled = 1u << 1,
  Selected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into events for its targets (held weakly).
// A touch that ends inside the control (with a 70-point slop, as phones
// allow) is a touch up inside.
class Control : public View {
 public:
  using View::View;
  std::string className() const override { return "Control"; }

  bool enabled() const { return enabled_; }
  virtual void setEnabled(bool e);
  bool selected() const { return selected_; }
  virtual void setSelected(bool s);
  bool highlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  unsigned state() const;

  ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

  template <class T>
  void addTarget(const std::shared_ptr<T>& target, std::function<void(T&, Control&)> fn, unsigned events) {
    actions_.add(target, std::move(fn), events);
  }
  void addAction(std::function<void(Control&)> fn, unsigned events) { actions_.add(std::move(fn), events); }
  void removeTarget(const void* target, unsigned events = ~0u) { actions_.removeTarget(target, events); }
  size_t actionCount(unsigned events = ~0u) const { return actions_.count(events); }
  void sendActions(unsigned events);

  bool acceptsTouches() const override { return enabled_; }
  void touchesBegan(const std::vector<Touch>& touches) override;
  void touchesMoved(const std::vector<Touch>& touches) override;
  void touchesEnded(const std::vector<Touch>& touches) override;
  void touchesCancelled(const std::vector<Touch>& touches) override;

 protected:
  // A completed tap inside; subclasses change their value here.
  virtual void tapped() {}
  // The same tap once its TouchUpInside actions were sent: a text field
  // begins editing only here, as on the phone, so a handler of the touch
  // still sees the field as it was before the tap.
  virtual void tapActionsSent() {}
  bool touchInside(const Touch& t) const;

 private:
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  ActionList<Control> actions_;
};

}  // namespace qf::uikit
