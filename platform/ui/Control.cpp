/*
 * Holds a control's enabled, selected and highlighted flags and turns a touch sequence into
 * events. Only touchesBegan on an enabled control starts tracking, and the other touch methods do
 * nothing without it. Each flag setter asks for a layout pass, in which subclasses can update to
 * the new state().
 */
#include "platform/ui/Control.h"

#include "platform/ui/MainThread.h"

namespace qf::uikit {

void Control::setEnabled(bool e) {
  assertMainThread("Control::setEnabled");
  enabled_ = e;
  setNeedsLayout();
}

void Control::setSelected(bool s) {
  assertMainThread("Control::setSelected");
  selected_ = s;
  setNeedsLayout();
}

void Control::setHighlighted(bool h) {
  assertMainThread("Control::setHighlighted");
  highlighted_ = h;
  setNeedsLayout();
}

unsigned Control::state() const {
  unsigned s = Normal;
  if (highlighted_) s |= Highlighted;
  if (!enabled_) s |= Disabled;
  if (selected_) s |= Selected;
  return s;
}

void Control::sendActions(unsigned events) {
  assertMainThread("Control::sendActions");
  // An action may drop the last other reference to the control; this one lasts until the sending
  // is done.
  auto keep = shared_from_this();
  actions_.send(*this, events);
}

bool Control::touchInside(const Touch& t) const {
  Point p = t.locationIn(this);
  // A 100 by 40 control accepts points from -70 to 170 across and from -70 to 110 down.
  Rect slop{-70, -70, bounds().width() + 140, bounds().height() + 140};
  return slop.contains(p);
}

void Control::touchesBegan(const std::vector<Touch>&) {
  if (!enabled_) return;
  tracking_ = true;
  setHighlighted(true);
  sendActions(TouchDown);
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
  if (!tracking_ || touches.empty()) return;
  setHighlighted(touchInside(touches.front()));
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  // A control disabled during the touch loses its highlight but sends no event.
  if (!enabled_ || touches.empty()) return;
  auto keep = shared_from_this();
  if (touchInside(touches.front())) {
    // Comes before the actions, so handlers read the value the tap has already changed.
    tapped();
    sendActions(TouchUpInside);
    tapActionsSent();
  } else {
    sendActions(TouchUpOutside);
  }
}

void Control::touchesCancelled(const std::vector<Touch>&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActions(TouchCancel);
}

}  // namespace qf::uikit
