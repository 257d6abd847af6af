#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActionList.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

namespace qf::uikit {

class View;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
  };

  virtual ~GestureRecognizer() = default;
  virtual std::string className() const { return "GestureRecognizer"; }

  State state() const { return state_; }
  bool enabled = true;
  // When the gesture is recognised the view stops getting the touch
  // (it is told the touch was cancelled).
  bool cancelsTouchesInView = true;

  void setDelegate(std::weak_ptr<Delegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }

  template <class T>
  void addTarget(const std::shared_ptr<T>& target, std::function<void(T&, GestureRecognizer&)> fn) {
    actions_.add(target, std::move(fn));
  }
  void addAction(std::function<void(GestureRecognizer&)> fn) { actions_.add(std::move(fn)); }
  void removeTarget(const void* target) { actions_.removeTarget(target); }

  std::shared_ptr<View> view() const { return view_.lock(); }
  // Where the current (or last) touch is, in `v`'s coordinates.
  Point locationIn(const View* v) const;

  // Fed by the window with each phase of a touch that began in the view or
  // under it.
  virtual void touchBegan(const Touch& t);
  virtual void touchMoved(const Touch& t);
  virtual void touchEnded(const Touch& t);
  virtual void touchCancelled(const Touch& t);
  // Back to Possible once a touch sequence is over.
  virtual void reset();
  bool isRecognized() const { return state_ == State::Began || state_ == State::Changed || state_ == State::Ended; }

 protected:
  // Moves to the state and runs the actions for Began, Changed, Ended and
  // Cancelled; Began and Ended ask the delegate first (Failed on refusal).
  void setState(State s);
  Touch last_;
  Point start_;

 private:
  friend class View;
  void attach(const std::shared_ptr<View>& v) { view_ = v; }
  State state_ = State::Possible;
  std::weak_ptr<View> view_;
  std::weak_ptr<Delegate> delegate_;
  ActionList<GestureRecognizer> actions_;
  bool began_ = false;
};

}  // namespace qf::uikit
