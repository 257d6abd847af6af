#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
class TextField;
}  // namespace qf::uikit

namespace qf::holdings {

// The bid keypad of a transfer application: whole yuan typed into the
// page's field, no leading zero, and no further digit once the number
// already typed is above the bid limit. Each accepted key sets the field's
// text and sends its EditingChanged, which is how the page hears it.
class ZQRTransferApplyKeyboardView : public uikit::View {
 public:
  static constexpr double kKeyHeight = 54.5;
  static constexpr double kHeight = 4 * kKeyHeight;
  static constexpr double kLineWidth = 0.5;
  static constexpr int64_t kBlankTag = 10;
  static constexpr int64_t kDeleteTag = 11;

  // Made screen wide at the frame's origin; the keys follow the width.
  static std::shared_ptr<ZQRTransferApplyKeyboardView> initWithFrame(uikit::Rect frame);
  static std::shared_ptr<ZQRTransferApplyKeyboardView> initWithCoder() { return initWithFrame({}); }
  explicit ZQRTransferApplyKeyboardView(uikit::Rect frame = {});
  std::string className() const override { return "ZQRTransferApplyKeyboardView"; }

  std::shared_ptr<uikit::TextField> responsTxt;
  // Upper bound of the bid in fen; absent counts as 0.
  std::optional<int64_t> maxInput;
  bool userInputDot = false;

  void touchDigitBtn(const uikit::Button& key);
  void touchDeleteBtn(const uikit::Button& key);
  void touchDotBtn();

  const std::vector<std::shared_ptr<uikit::Button>>& keys() const { return keys_; }
  const std::vector<std::shared_ptr<uikit::View>>& lines() const { return lines_; }

 private:
  void buildKeys();
  void setFieldText(const std::string& text);
  std::vector<std::shared_ptr<uikit::Button>> keys_;
  std::vector<std::shared_ptr<uikit::View>> lines_;
};

}  // namespace qf::holdings
