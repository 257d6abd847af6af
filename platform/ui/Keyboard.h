#pragma once

#include "platform/ui/Geometry.h"

namespace qf::uikit {

class View;

// The on-screen keyboard. It comes up when a text input becomes first
// responder and goes down when editing ends without another input taking
// over. Each change posts, on the default notification centre,
//   kWillShow then kDidShow, or kWillHide then kDidHide,
// with userInfo {"frameBegin": [x,y,w,h], "frameEnd": [x,y,w,h],
// "duration": 0.25, "curve": 7} in screen coordinates. An input moving
// to another input posts kWillShow/kDidShow again (its height may differ).
class Keyboard {
 public:
  static constexpr const char* kWillShow = "KeyboardWillShowNotification";
  static constexpr const char* kDidShow = "KeyboardDidShowNotification";
  static constexpr const char* kWillHide = "KeyboardWillHideNotification";
  static constexpr const char* kDidHide = "KeyboardDidHideNotification";
  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;

  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // Screen coordinates; below the screen while hidden.
  Rect frame() const { return frame_; }

  // Called by text inputs. `inputView` replaces the system keyboard (its
  // height counts); the accessory sits on top of it.
  void inputBegan(const View* inputView, const View* accessoryView);
  void inputEnded();
  // Hidden again without notifications (tests).
  void reset();

 private:
  bool visible_ = false;
  Rect frame_;
};

}  // namespace qf::uikit
