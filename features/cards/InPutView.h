#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "session/CardInputRow.h"

namespace qf::uikit {
class Label;
}
namespace qf::session {
class MesCodeBtn;
}

namespace qf::cards {

// A form row of the card pages: the title fades in above the text once there
// is text; card numbers are grouped in fours as typed, phones cut to 11
// characters; `formatHandle` checks the row and shows a hint in place of a
// bad ID number or phone.
class InPutView : public uikit::View, public session::CardInputRow, public uikit::TextField::Delegate {
 public:
  static constexpr const char* kIdHint = "身份证格式错误，请重新输入";
  static constexpr const char* kPhoneHint = "手机号格式错误，请重新输入";
  static constexpr double kHintSeconds = 1.0;

  static std::shared_ptr<InPutView> initWithTopOff(double y);
  using uikit::View::View;
  std::string className() const override { return "InPutView"; }

  std::shared_ptr<uikit::View> rowView() override { return sharedView(); }
  std::shared_ptr<uikit::TextField> filed() override { return filed_; }
  void setTitle(const std::string& title, const std::string& placeholder) override;
  void setLimitKind(int kind) override;
  int limitKind() const { return limitKind_; }
  void addLine() override;
  void removeLine() override;
  void setInPutState(bool enabled) override;
  bool hasText() const override { return filed_->hasText(); }
  std::string text() const override { return filed_->text(); }
  void setText(const std::string& text) override;
  bool formatHandle() override;
  void configRightBtnWithPhoneBlock(std::function<std::string()> phone) override;

  bool shouldChangeCharacters(uikit::TextField& field, uikit::TextRange range, const std::string& text) override;

  const std::shared_ptr<uikit::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<session::MesCodeBtn>& codeButton() const { return codeButton_; }
  // The hint a failed check shows, until the field is emptied.
  const std::string& hint() const { return hint_; }

 private:
  void build(double y);
  void textChanged();
  void showHint(const std::string& hint);

  std::shared_ptr<uikit::TextField> filed_;
  std::shared_ptr<uikit::Label> titleLabel_;
  std::shared_ptr<uikit::View> line_;
  std::shared_ptr<session::MesCodeBtn> codeButton_;
  std::string hint_;
  std::string placeholder_;
  int limitKind_ = 0;
  std::shared_ptr<void> observer_;
};

}  // namespace qf::cards
