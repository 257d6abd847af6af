#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBuffer.h"
#include "platform/ui/TextInputTraits.h"

namespace qf::uikit {

class GestureRecognizer;

// A one-line editable text. Typing (insertText, deleteBackward) asks the
// delegate's shouldChangeCharacters first and does nothing when refused;
// an accepted change moves the caret, sends EditingChanged and posts
// kTextDidChangeNotification (object: the field as std::shared_ptr<View>,
// sender: the field). setText() asks no one and posts nothing.
class TextField : public Control {
 public:
  static constexpr const char* kTextDidChangeNotification = "TextFieldTextDidChangeNotification";
  static constexpr const char* kDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
  static constexpr const char* kDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";

  enum class BorderStyle { None, Line, Bezel, RoundedRect };
  enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool shouldChangeCharacters(TextField&, TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
  };

  explicit TextField(Rect frame = {});
  std::string className() const override { return "TextField"; }

  const std::string& text() const { return buffer_.text(); }
  void setText(const std::string& text);
  // Observers of `text`, told after every change of it: typing, clearing and
  // setText() alike (a custom keypad writes through setText()).
  uint64_t addTextObserver(std::function<void(TextField&)> observer);
  void removeTextObserver(uint64_t id);
  std::string placeholder;
  std::optional<AttributedString> attributedPlaceholder;
  Font font = Font::system(17);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Natural;
  BorderStyle borderStyle = BorderStyle::None;
  bool secureTextEntry = false;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  ViewMode clearButtonMode = ViewMode::Never;
  bool clearsOnBeginEditing = false;
  // The views beside the text, each shown as its mode says and then a
  // subview of the field (so it takes its own taps), at its own size,
  // centred in the field's height: the left one at the left edge, the right
  // one at the right edge. The text keeps to what they leave free.
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  ViewMode leftViewMode() const { return leftViewMode_; }
  void setLeftViewMode(ViewMode mode);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  ViewMode rightViewMode() const { return rightViewMode_; }
  void setRightViewMode(ViewMode mode);
  // In the field's coordinates; an empty rect for a side view not shown.
  Rect leftViewRect() const;
  Rect rightViewRect() const;
  Rect textRect() const;
  std::shared_ptr<View> inputView;
  std::shared_ptr<View> inputAccessoryView;

  void setDelegate(std::weak_ptr<Delegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<Delegate> delegate() const { return delegate_.lock(); }

  TextRange selectedRange() const { return buffer_.selection(); }
  void setSelectedRange(TextRange range) { buffer_.setSelection(range); }
  bool hasText() const { return !buffer_.text().empty(); }
  bool isEditing() const { return editing_; }

  // The keyboard's operations; false when the delegate refused.
  bool insertText(const std::string& text);
  bool deleteBackward();
  // The return key: asks textFieldShouldReturn, then sends EditingDidEndOnExit.
  bool pressReturn();
  // The clear button.
  bool clear();

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const override;
  bool usesKeyboard() const override { return true; }

  // A long press brings up the edit menu with the actions answered true
  // here, once gestureRecognizerShouldBegin lets the press begin.
  virtual bool canPerformAction(const std::string& action, const Responder* sender) const { return true; }
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  void didMoveToWindow() override;

  void layoutSubviews() override;
  std::string describeContent() const override;
  std::vector<std::string> visibleTexts() const override;
  // The texts are shown in the text rect, clear of the side views.
  std::optional<Point> pointOfText(const std::string& text) const override;

 protected:
  void tapActionsSent() override { becomeFirstResponder(); }
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool change(TextRange range, const std::string& replacement);
  void textChanged();
  bool shows(const std::shared_ptr<View>& side, ViewMode mode) const;
  void replaceSideView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
  void placeSideView(const std::shared_ptr<View>& side, bool shown, Rect rect);
  std::shared_ptr<View> leftView_;
  ViewMode leftViewMode_ = ViewMode::Never;
  std::shared_ptr<View> rightView_;
  ViewMode rightViewMode_ = ViewMode::Never;
  std::vector<std::pair<uint64_t, std::function<void(TextField&)>>> textObservers_;
  uint64_t lastTextObserver_ = 0;
  TextBuffer buffer_;
  bool editMenuAttached_ = false;
  std::weak_ptr<Delegate> delegate_;
  bool editing_ = false;
};

}  // namespace qf::uikit
