#pragma once

#include <string>

#include "ui/InfoBox.h"

namespace qf::uikit {
class Label;
}

namespace qf::ui {

// The self-closing message box: a short dark box in the middle of the
// screen, over a clear layer that still takes every touch (a tap closes it
// early). It stays 1.5 s for at most 10 characters, else 3 s.
class ZQRMessageShow : public InfoBox {
 public:
  static constexpr double kMaxTextHeight = 200;

  static std::shared_ptr<ZQRMessageShow> initWithAction(std::function<void(int)> action) {
    return make<ZQRMessageShow>(std::move(action));
  }
  std::string className() const override { return "ZQRMessageShow"; }
  void initBox(std::function<void(int)> action) override;
  double messageTime() const override;

  // Sets the text and sizes the box around it.
  void configMessage(const std::string& message);

  std::shared_ptr<uikit::Label> label;
};

}  // namespace qf::ui
