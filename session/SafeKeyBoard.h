#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
class Window;
}  // namespace qf::uikit

namespace qf::session {

// The app's own numeric keyboard for trade passwords: a 259-point view that
// slides up from the bottom of the app window and collects digits up to a
// fixed length. It never shows the digits it collects.
//
// Keys carry tags 1 to 12 in a 3 x 4 grid, row by row: tag 10 is blank,
// tag 12 deletes, the others get their digits at every show (1 2 3 / 4 5 6
// / 7 8 9 / blank 0 delete, or a fresh shuffle when `random`).
class SafeKeyBoard : public uikit::View {
 public:
  static constexpr double kHeight = 259;
  static constexpr double kSlideSeconds = 0.25;
  static constexpr int64_t kBlankTag = 10;
  static constexpr int64_t kDeleteTag = 12;

  using Block = std::function<void(SafeKeyBoard&)>;
  // Uniform 32-bit values; the shuffle takes one per key.
  using RandomSource = std::function<uint32_t()>;

  static std::shared_ptr<SafeKeyBoard> initWithInfoBack(Block infoBlock);
  // The secure system generator.
  static uint32_t secureRandom();

  using uikit::View::View;
  std::string className() const override { return "SafeKeyBoard"; }

  void configLength(size_t length) { length_ = length; }
  size_t length() const { return length_; }
  const std::string& string() const { return string_; }
  void setString(const std::string& text);
  bool txtOk() const { return txtOk_; }
  bool isShowing() const { return isShowing_; }
  bool random() const { return random_; }
  void setRandom(bool random) { random_ = random; }
  void setRandomSource(RandomSource source) { randomSource_ = std::move(source); }

  Block infoBlock;
  Block insertBlock;
  Block clearBlock;

  void show();
  void hiden();
  void reset();
  uikit::Rect frameWithUp(bool up);
  void reloadNumbers();
  std::string randomNumberStr();
  std::string rankNumberStr();
  void btnClick(const uikit::Button& key);

  // A rolling-digits effect: ten random steps 0.05 s apart, then the digits.
  void numberAnimation();
  // Enables or disables the digit keys and the blank (not delete).
  void handleEnable(bool enabled);
  void arrowClick() { hiden(); }

 private:
  void configTop();
  void configButons();
  void handleClearBtn(uikit::Button& key);
  void refillPool();
  std::vector<std::shared_ptr<uikit::Button>> digitKeys() const;

  std::string string_;
  size_t length_ = 0;
  bool txtOk_ = false;
  bool random_ = false;
  bool isShowing_ = false;
  bool up_ = false;
  std::vector<int> pool_;
  std::weak_ptr<uikit::Window> window_;
  RandomSource randomSource_ = secureRandom;
};

}  // namespace qf::session
