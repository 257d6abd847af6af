#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"
#include "ui/KeyView.h"

namespace qf::ui {

// The app's keypad for money amounts, the input view of an amount field:
// it tracks the finger itself, highlights the key under it and, when the
// finger lifts, applies that key to the field with the amount rules (an
// optional point, at most two decimals, no leading zero in whole amounts, a
// length limit, and delete). Keys reach the field as typed input.
class ZQRKeyboardNumber : public uikit::View {
 public:
  static constexpr int64_t kPointTag = 10;
  static constexpr int64_t kAllAtRest = 10001;

  // Made with make<>() (the keys are built by virtual hooks): screen wide,
  // or at the frame's origin and width with the keypad's height.
  template <class T = ZQRKeyboardNumber>
  static std::shared_ptr<T> make(std::optional<uikit::Rect> frame = std::nullopt) {
    auto keypad = std::make_shared<T>();
    keypad->loadViewKeyboard();
    if (frame) keypad->setFrame({frame->x(), frame->y(), frame->width(), keypad->frame().height()});
    return keypad;
  }
  static std::shared_ptr<ZQRKeyboardNumber> init() { return make<>(); }
  static std::shared_ptr<ZQRKeyboardNumber> initWithFrame(uikit::Rect frame) { return make<>(frame); }

  std::string className() const override { return "ZQRKeyboardNumber"; }

  bool keyboardPoint() const { return keyboardPoint_; }
  // On rebuilds the keys so that the point key shows.
  void setKeyboardPoint(bool on);
  int64_t limitNumberCount() const { return limitNumberCount_; }
  void setLimitNumberCount(int64_t limit) { limitNumberCount_ = limit; }
  double gaps() const { return gaps_; }
  double buttonWide() const { return buttonWide_; }
  double buttonHight() const { return buttonHight_; }
  const std::string& numberString() const { return numberString_; }

  void loadViewKeyboard();
  virtual std::string resetKey(int row, int column, int index);
  std::shared_ptr<KeyView> LoadkeyViewRect(uikit::Rect rect, const std::string& key, const std::string& character, int row,
                                          int64_t tag);
  virtual void noNumberKeyWithIndex(int index, const std::string& key, KeyView& keyView, uikit::Rect rect);

  int64_t getKeyViewTag(uikit::Point point) const;
  void chageBackGtounWith(int64_t tag);
  void keyViewControlEventTouchUpInsideKEY(const std::string& key);
  void keyViewTextFieldControlEventTouchUpInsideKEY(const std::string& key);

  void touchesBegan(const std::vector<uikit::Touch>& touches) override;
  void touchesMoved(const std::vector<uikit::Touch>& touches) override;
  void touchesEnded(const std::vector<uikit::Touch>& touches) override;
  void touchesCancelled(const std::vector<uikit::Touch>& touches) override;

 protected:
  // The key that stays as it is while the point is off.
  virtual bool isPointKey(int64_t tag) const { return tag == kPointTag; }
  // A digit key's face: a centred label of the key in the colour.
  void addKeyLabel(KeyView& keyView, const std::string& text, uikit::Color color, double fontSize, bool hidden = false);
  // A non-touchable button on the key that follows its pressed state.
  void addKeyButton(KeyView& keyView, const std::shared_ptr<uikit::Button>& button);

 private:
  template <class Input>
  void applyKey(Input& input, const std::string& key);
  bool keyboardPoint_ = false;
  int64_t limitNumberCount_ = 0;
  double gaps_ = 0.5;
  double buttonWide_ = 0;
  double buttonHight_ = 0;
  std::string numberString_;
};

}  // namespace qf::ui
