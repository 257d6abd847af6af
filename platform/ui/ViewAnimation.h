#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::uikit {

class View;

// View animations without frames in between: the animations block runs at
// once (the views take their end values), and the completion runs with true
// after delay + duration on the main loop's clock (so completions of equal
// end times run in the order started). Each animation is recorded so that
// a test can check what was asked for.
class ViewAnimation {
 public:
  enum Options : unsigned {
    None = 0,
    CurveEaseInOut = 0,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    TransitionCrossDissolve = 5u << 20,
    TransitionFlipFromLeft = 1u << 20,
  };

  struct Record {
    std::string kind;  // "animate", "spring", "transition"
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    double startedAt = 0;  // main loop's clock
    double damping = 0;
    double velocity = 0;
    std::weak_ptr<View> view;  // transitions
  };

  static void animate(double duration, std::function<void()> animations,
                      std::function<void(bool)> completion = nullptr);
  static void animate(double duration, double delay, unsigned options, std::function<void()> animations,
                      std::function<void(bool)> completion = nullptr);
  static void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                                std::function<void()> animations, std::function<void(bool)> completion = nullptr);
  static void transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                         std::function<void()> animations, std::function<void(bool)> completion = nullptr);

  // The last kMaxRecords animations, oldest first.
  static constexpr size_t kMaxRecords = 512;
  static std::vector<Record> records();
  static void clearRecords();
};

}  // namespace qf::uikit
