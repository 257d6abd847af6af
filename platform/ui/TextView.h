#pragma once

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextBuffer.h"
#include "platform/ui/TextInputTraits.h"

namespace qf::uikit {

class GestureRecognizer;

// Multi-line editable text; a return key types "\n" through the same
// shouldChangeText hook. Accepted changes tell the delegate's didChange and
// post kTextDidChangeNotification (object: the view, sender: the view).
// Whenever the caret or selection ends up elsewhere (typing, setText,
// setSelectedRange) the delegate hears didChangeSelection, after didChange.
// The content size follows the text: the wrapped text's height inside the
// insets and a 5-point padding on each side of a line.
class TextView : public ScrollView {
 public:
  static constexpr const char* kTextDidChangeNotification = "TextViewTextDidChangeNotification";

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeText(TextView&, TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
  };
  // Left and right of every line, inside the container insets.
  static constexpr double kLinePadding = 5;

  explicit TextView(Rect frame = {});
  std::string className() const override { return "TextView"; }

  const std::string& text() const { return buffer_.text(); }
  void setText(const std::string& text);
  std::string placeholder;
  Font font = Font::system(12);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Natural;
  bool editable = true;
  bool selectable = true;
  bool secureTextEntry = false;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  EdgeInsets textContainerInset{8, 0, 8, 0};
  std::shared_ptr<View> inputView;
  std::shared_ptr<View> inputAccessoryView;

  void setDelegate(std::weak_ptr<Delegate> d) { delegate_ = std::move(d); }
  TextRange selectedRange() const { return buffer_.selection(); }
  void setSelectedRange(TextRange r);
  // The height the text needs at the current width: at least one line,
  // plus the top and bottom insets.
  double contentHeight() const;
  bool hasText() const { return !buffer_.text().empty(); }

  bool insertText(const std::string& text);
  bool deleteBackward();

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
  void touchesEnded(const std::vector<Touch>& touches) override;

  std::string describeContent() const override;
  std::vector<std::string> visibleTexts() const override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool change(TextRange range, const std::string& replacement);
  void updateContentSize();
  // The delegate's hook when the selection is no longer `before`.
  void selectionMoved(TextRange before);
  TextBuffer buffer_;
  bool editMenuAttached_ = false;
  std::weak_ptr<Delegate> delegate_;
};

}  // namespace qf::uikit
