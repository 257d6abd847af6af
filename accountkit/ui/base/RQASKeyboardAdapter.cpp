/*
 * Moves views and constraints up with the keyboard and back down, working from a recorded resting
 * state. observe() subscribes to the keyboard's show and hide notifications and to the layout
 * passes of kit screens. The owner's first layout pass runs initialSetupPositions, which fills the
 * arrays that both keyboard handlers compute from. Because owner() is compared on each layout
 * notification, setOwner has to come before the pass that should be recorded. The recorded arrays
 * run parallel to the public lists, index by index.
 */
#include "accountkit/ui/base/RQASKeyboardAdapter.h"

#include "accountkit/ui/base/RQASBaseViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::accountkit::ui {
namespace {

// The zeros stand for whatever a notification lacks: no lift, no duration and no curve.
struct KeyboardMove {
  double height = 0;
  double duration = 0;
  unsigned options = 0;
};

KeyboardMove readMove(const platform::Notification& note) {
  KeyboardMove move;
  const auto& info = note.userInfo;
  if (!info.is_object()) return move;
  // The height is the last of the frame's four numbers. Anything of another shape is passed over,
  // and the move keeps its zero.
  if (auto it = info.find("frameEnd"); it != info.end() && it->is_array() && it->size() == 4 && (*it)[3].is_number())
    move.height = (*it)[3].get<double>();
  if (auto it = info.find("duration"); it != info.end() && it->is_number()) move.duration = it->get<double>();
  // The animation options carry the curve from bit 16 up, so a curve of 7 becomes 0x70000. The
  // mask keeps other bits of the number out of the neighbouring options.
  if (auto it = info.find("curve"); it != info.end() && it->is_number_integer())
    move.options = static_cast<unsigned>(it->get<int64_t>() & 0xF) << 16;
  return move;
}

// Called inside the animation block, so that the new frames take effect there and are animated
// with it. The parent goes first, since it places the item, and the item then arranges its own
// content. Either end of a constraint may be null.
void layOutItems(const uikit::LayoutConstraint& c) {
  for (const auto& item : {c.firstItem(), c.secondItem()}) {
    if (!item) continue;
    if (auto parent = item->superview()) parent->layoutIfNeeded();
    item->layoutIfNeeded();
  }
}

}  // namespace

std::shared_ptr<RQASKeyboardAdapter> RQASKeyboardAdapter::make() {
  auto adapter = std::make_shared<RQASKeyboardAdapter>();
  // Kept out of the constructor because observe() calls shared_from_this, which works only once a
  // shared_ptr owns the object.
  adapter->observe();
  return adapter;
}

void RQASKeyboardAdapter::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Registered weakly, so the subscriptions do not prolong the adapter's life; that stays with the
  // owner screen.
  std::weak_ptr<RQASKeyboardAdapter> weak = std::static_pointer_cast<RQASKeyboardAdapter>(shared_from_this());
  observers_.push_back(center.addObserver(weak, uikit::Keyboard::kWillShow, nullptr,
                                          [](RQASKeyboardAdapter& a, const platform::Notification& n) { a.keyboardWillAppear(n); }));
  observers_.push_back(center.addObserver(weak, uikit::Keyboard::kWillHide, nullptr,
                                          [](RQASKeyboardAdapter& a, const platform::Notification& n) { a.keyboardWillDisappear(n); }));
  // Its token is kept apart from the others because this subscription ends after the first
  // recording, while the keyboard ones go on.
  layoutObserver_ = center.addObserver(weak, kRQASViewDidLayoutSubviewsNotification, nullptr,
                                       [](RQASKeyboardAdapter& a, const platform::Notification& n) {
                                         // Only the owner's own layout gives the starting state.
                                         auto owner = a.owner();
                                         if (!owner || n.sender != owner.get()) return;
                                         a.initialSetupPositions();
                                       });
}

void RQASKeyboardAdapter::awakeFromNib() {
  if (!textBG) return;
  // Has to run after the layout has set its values. If neither colour was given, both become the
  // present background, and the keyboard changes no tint.
  if (!textBGColor) textBGColor = textBG->backgroundColor;
  if (!textBGDestColor) textBGDestColor = textBG->backgroundColor;
}

void RQASKeyboardAdapter::initialSetupPositions() {
  positionArray_.clear();
  constraintArray_.clear();
  constraintArrayNoAnimation_.clear();
  // Null entries get a placeholder instead of being skipped, which keeps the recorded indexes in
  // step with the lists.
  for (const auto& v : viewsToPush) positionArray_.push_back(v ? v->center() : uikit::Point{});
  for (const auto& c : constaraintToPush) constraintArray_.push_back(c ? c->constant() : 0);
  for (const auto& c : constraintToPushNoAnimation) constraintArrayNoAnimation_.push_back(c ? c->constant() : 0);
  recorded_ = true;
  // Later layout passes may happen while the keyboard is up, some caused by the lift itself.
  // Recording again then would take the lifted positions for the resting ones.
  if (layoutObserver_) layoutObserver_->remove();
  layoutObserver_.reset();
}

void RQASKeyboardAdapter::keyboardWillAppear(const platform::Notification& note) {
  if (!recorded_) return;
  KeyboardMove move = readMove(note);
  double h = move.height;
  // The strong reference held by both blocks keeps the adapter alive until the animation has
  // finished.
  auto self = std::static_pointer_cast<RQASKeyboardAdapter>(shared_from_this());
  uikit::ViewAnimation::animate(
      move.duration, 0, move.options,
      [self, h] {
        // The lists are public and may change after the recording, so the loop stops at the
        // shorter of the two; entries added later stay where they are.
        for (size_t i = 0; i < self->viewsToPush.size() && i < self->positionArray_.size(); ++i) {
          if (!self->viewsToPush[i]) continue;
          // Counted from the recorded centre, not the present one, so repeated shows do not add
          // up. A centre at y 400 goes to 100 for a height of 300, and to 50 if the keyboard then
          // grows to 350.
          uikit::Point p = self->positionArray_[i];
          self->viewsToPush[i]->setCenter({p.x, p.y - h});
        }
        for (size_t i = 0; i < self->constaraintToPush.size() && i < self->constraintArray_.size(); ++i) {
          auto& c = self->constaraintToPush[i];
          // A constraint already at its target is skipped, which saves the layout when the
          // keyboard announces the same height again.
          if (!c || c->constant() == self->constraintArray_[i] + h) continue;
          c->setConstant(self->constraintArray_[i] + h);
          layOutItems(*c);
        }
        if (self->textBG && self->textBGDestColor) self->textBG->backgroundColor = self->textBGDestColor;
      },
      [self, h](bool) {
        // These constraints wait for the completion block, so they change in one step after the
        // others have moved.
        for (size_t i = 0; i < self->constraintToPushNoAnimation.size() && i < self->constraintArrayNoAnimation_.size(); ++i) {
          auto& c = self->constraintToPushNoAnimation[i];
          if (c && c->constant() != self->constraintArrayNoAnimation_[i] + h)
            c->setConstant(self->constraintArrayNoAnimation_[i] + h);
        }
      });
}

void RQASKeyboardAdapter::keyboardWillDisappear(const platform::Notification& note) {
  if (!recorded_) return;
  // Just the duration and curve are used here; the height in a hide notification plays no part.
  KeyboardMove move = readMove(note);
  auto self = std::static_pointer_cast<RQASKeyboardAdapter>(shared_from_this());
  // Back to the recorded values, whatever heights came in between.
  uikit::ViewAnimation::animate(
      move.duration, 0, move.options,
      [self] {
        for (size_t i = 0; i < self->viewsToPush.size() && i < self->positionArray_.size(); ++i)
          if (self->viewsToPush[i]) self->viewsToPush[i]->setCenter(self->positionArray_[i]);
        for (size_t i = 0; i < self->constaraintToPush.size() && i < self->constraintArray_.size(); ++i) {
          auto& c = self->constaraintToPush[i];
          if (!c) continue;
          // Set without comparing first, unlike on the way up, and laid out inside the block so
          // that the return is animated too.
          c->setConstant(self->constraintArray_[i]);
          layOutItems(*c);
        }
        if (self->textBG && self->textBGColor) self->textBG->backgroundColor = self->textBGColor;
      },
      [self](bool) {
        // As on the way up, these follow in one step after the animation.
        for (size_t i = 0; i < self->constraintToPushNoAnimation.size() && i < self->constraintArrayNoAnimation_.size(); ++i)
          if (auto& c = self->constraintToPushNoAnimation[i]) c->setConstant(self->constraintArrayNoAnimation_[i]);
      });
}

}  // namespace qf::accountkit::ui
