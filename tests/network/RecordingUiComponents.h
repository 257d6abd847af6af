#pragma once

// A stand-in for the shared UI components that records what the network
// layer asks of them. Events go to one list so tests can check their order.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "network/UiComponents.h"

namespace qf::network::testing {

struct UiEvents {
  std::vector<std::string> list;
  void add(std::string e) { list.push_back(std::move(e)); }
};

class RecordingDefaultView : public network::DefaultViewing {
 public:
  explicit RecordingDefaultView(uikit::Rect frame) : network::DefaultViewing(frame) {}
  void backBlock(std::function<void()> block) override { block_ = std::move(block); }
  void setIsNetWotk(bool noNetwork) override { noNetwork_ = noNetwork; }
  bool isNetWotk() const override { return noNetwork_; }
  // A user's tap; runs a copy, as a real view must (the closure may remove the view).
  void tap() {
    auto block = block_;
    if (block) block();
  }

 private:
  std::function<void()> block_;
  bool noNetwork_ = false;
};

class RecordingLoadingView : public network::NetWorkLoadingViewing {
 public:
  explicit RecordingLoadingView(UiEvents& events) : events_(events) {}
  std::shared_ptr<uikit::View> view() override { return view_; }
  void showLoadingViewForSuperView(const std::shared_ptr<uikit::View>& superview, uikit::EdgeInsets) override {
    superview->addSubview(view_);
    events_.add("loading shown");
  }
  void dissSharViewDelay(double seconds) override {
    if (beforeDismiss) beforeDismiss();
    events_.add("loading dismissed after " + std::to_string(seconds).substr(0, 4));
  }

  // Lets a test look at the screen at the moment of dismissal.
  std::function<void()> beforeDismiss;

  std::shared_ptr<uikit::View> view_ = std::make_shared<uikit::View>();

 private:
  UiEvents& events_;
};

class RecordingTelBox : public network::TelInfoBoxing {
 public:
  RecordingTelBox(UiEvents& events, std::function<void(int)> action) : events_(events), action_(std::move(action)) {}
  void configTitle(const std::string& t, const std::string& i) override {
    title = t;
    info = i;
  }
  void configShure(const std::string& t) override { shure = t; }
  void show() override {
    shown = true;
    events_.add("box " + title);
  }
  void tap(int index) {
    if (action_) action_(index);
  }

  std::string title = "客服电话";
  std::string info;
  std::string shure = "呼叫";
  bool shown = false;

 private:
  UiEvents& events_;
  std::function<void(int)> action_;
};

class RecordingUiComponents : public network::UiComponents {
 public:
  struct Alert {
    std::weak_ptr<uikit::View> over;
    std::string message;
  };

  std::shared_ptr<uikit::View> makeNetWorkLoadingView() override { return std::make_shared<uikit::View>(); }
  network::NetWorkLoadingViewing& sharedLoadingView() override { return loading; }
  std::shared_ptr<network::DefaultViewing> makeDefaultView(uikit::Rect frame) override {
    return std::make_shared<RecordingDefaultView>(frame);
  }
  std::shared_ptr<uikit::View> makeLoadingGif() override {
    auto gif = std::make_shared<uikit::View>();
    gif->accessibilityIdentifier = "loading gif";
    return gif;
  }
  void showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                        std::function<void()>) override {
    alerts.push_back({view, message});
    events.add("alert " + message);
  }
  std::shared_ptr<network::TelInfoBoxing> makeTelInfoBox(std::function<void(int)> action) override {
    boxes.push_back(std::make_shared<RecordingTelBox>(events, std::move(action)));
    return boxes.back();
  }
  void showMessage(const std::string& message) override { events.add("message " + message); }
  std::shared_ptr<network::MarkLabeling> makeMarkLabel(uikit::Rect frame, uikit::Color color, bool,
                                                  std::function<void(const std::string&)> action) override {
    auto label = std::make_shared<network::MarkLabeling>(frame);
    label->textColor = color;
    markActions.push_back(std::move(action));
    marks.push_back(label);
    return label;
  }

  UiEvents events;
  RecordingLoadingView loading{events};
  std::vector<Alert> alerts;
  std::vector<std::shared_ptr<RecordingTelBox>> boxes;
  std::vector<std::shared_ptr<network::MarkLabeling>> marks;
  std::vector<std::function<void(const std::string&)>> markActions;
};

}  // namespace qf::network::testing
