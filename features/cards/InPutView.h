#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "session/CardInputRow.h"

namespace qf::uikit {
class ImageView;
class Label;
}  // namespace qf::uikit
namespace qf::ui {
class AnimationLabel;
}
namespace qf::session {
class MesCodeBtn;
}

namespace qf::cards {

// A form row of the card pages: a small title types itself in above the
// field once there is text; card numbers are grouped in fours as typed,
// phones and codes cut to 11 characters; `formatHandle` checks ID numbers
// and phones and shows its hint in place of the text until the title has
// faded, after which the field is empty for a new try. A row can also be a
// chooser (tap anywhere, arrow on the right), carry a right-hand text, or
// the SMS-code button.
class InPutView : public uikit::View, public session::CardInputRow, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kIdHint = "身份证格式错误，请重新输入";
  static constexpr const char* kPhoneHint = "手机号格式错误，请重新输入";
  static constexpr int kLineTag = 10;
  static constexpr int kRightTextTag = 333;
  static constexpr size_t kPhoneLength = 11;

  static std::shared_ptr<InPutView> initWithTopOff(double y);
  using uikit::View::View;
  std::string className() const override { return "InPutView"; }

  std::shared_ptr<uikit::View> rowView() override { return sharedView(); }
  std::shared_ptr<uikit::TextField> filed() override { return filed_; }
  void setTitle(const std::string& title, const std::string& placeholder) override;
  void setLimitKind(int kind) override;
  int limitKind() const { return limitKind_; }
  void setNumberPad(bool numberPad);
  bool numberPad() const { return numberPad_; }
  void addLine() override;
  void removeLine() override;
  void setInPutState(bool enabled) override;
  bool inPutState() const { return inPutState_; }
  bool hasText() const override { return filed_->hasText(); }
  std::string text() const override { return filed_->text(); }
  void setText(const std::string& text) override;
  bool formatHandle() override;
  bool errorFlag() const { return error_; }
  void configRightBtnWithPhoneBlock(std::function<std::string()> phone) override;
  // Makes the row a chooser: the field no longer edits, an arrow shows and
  // a tap anywhere on the row calls the block with the row.
  void clickHandleWithBlock(std::function<void(InPutView&)> block);
  void configRightTxt(const std::string& text);

  bool textFieldShouldBeginEditing(uikit::TextField& field) override;
  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& text) override;

  const std::shared_ptr<ui::AnimationLabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<session::MesCodeBtn>& codeButton() const { return codeButton_; }
  const std::shared_ptr<uikit::ImageView>& arrow() const { return arrow_; }
  const std::shared_ptr<uikit::Label>& rightLabel() const { return rightLabel_; }
  // The hint a failed check shows, until the field is restored.
  const std::string& hint() const { return hint_; }

 private:
  void build();
  void textDidChange();
  void correctHandle();
  void wrongHandle(const std::string& message);
  void restoreField();
  double fieldCentreY() const;
  // The separator among the row's own subviews (a page may give the row
  // itself the separator's tag).
  std::shared_ptr<uikit::View> separator() const;

  std::shared_ptr<uikit::TextField> filed_;
  std::shared_ptr<ui::AnimationLabel> titleLabel_;
  std::shared_ptr<session::MesCodeBtn> codeButton_;
  std::shared_ptr<uikit::ImageView> arrow_;
  std::shared_ptr<uikit::Label> rightLabel_;
  std::function<void(InPutView&)> click_;
  std::string title_;
  std::string hint_;
  int limitKind_ = 0;
  bool numberPad_ = false;
  bool inPutState_ = true;
  bool error_ = false;
};

}  // namespace qf::cards
