#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace qf::ui {

// The base of the app's modal popup boxes: a white rounded box that slides
// up over a full-window dim layer (`vision`, tag 1000), bounces once and
// slides back down when it closes. The user's choice reaches `action` as an
// index; 3 means a tap on the dim layer. Only one box is on screen at a
// time: showing a box drops the one already there without its callbacks.
//
// Boxes are made with initWithAction (each class's own), which runs the
// virtual initialiser initBox once the object exists, so that subclasses'
// metrics and buttons take part. Every box registers with the session gate,
// whose logout sweep hides it.
class InfoBox : public uikit::View {
 public:
  static constexpr int64_t kVisionTag = 1000;
  static constexpr double kSlideSeconds = 0.25;
  static constexpr double kShakeSeconds = 0.1;
  static constexpr double kShakeOffset = 20;

  template <class T>
  static std::shared_ptr<T> make(std::function<void(int)> action) {
    auto box = std::make_shared<T>();
    box->initBox(std::move(action));
    return box;
  }
  static std::shared_ptr<InfoBox> initWithAction(std::function<void(int)> action) {
    return make<InfoBox>(std::move(action));
  }

  InfoBox() = default;
  ~InfoBox() override;
  std::string className() const override { return "InfoBox"; }

  // The designated initialiser; overrides run the base one first (or, for
  // flags the base reads, just before it).
  virtual void initBox(std::function<void(int)> action);

  // Metrics (subclasses override).
  virtual double selfWidth() const { return 260; }
  virtual double selfHeight() const { return 200; }
  virtual double offHeight() const;
  virtual double messageTime() const { return 1.5; }

  virtual void show();
  virtual void hiden();
  void tap();
  void handleFrame(bool shown);
  void shake(bool down);

  bool showing() const { return showing_; }
  const std::shared_ptr<uikit::View>& vision() const { return vision_; }
  std::function<void(int)> action;
  bool messageShow = false;
  bool tapDisable = false;
  std::function<void()> hidenBlock;

 protected:
  // Calls `action` with the index, when there is one (a copy: the action
  // may drop the last reference to the box).
  void report(int index);

 private:
  bool showing_ = false;
  // Replaced on screen by a newer box: it closes no more and tells nobody.
  bool dropped_ = false;
  bool closed_ = false;
  std::shared_ptr<uikit::View> vision_;
};

}  // namespace qf::ui
