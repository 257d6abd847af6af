/*
 * Declares a text view whose placeholder is a separate label subview, made on demand. The view
 * owns the label and the token of its text-change observer, which the destructor gives back. Until
 * setPlaceholder has run, placeHolderLabel is null and the stored colour, font and alignment
 * simply wait for it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace qf::ui {

// A multi-line text view that shows a placeholder while it is empty.
class UIPlaceHolderTextView : public uikit::TextView {
 public:
  // Finds the label among the subviews, so no other subview should carry this tag.
  static constexpr int64_t kPlaceholderTag = 999;

  static std::shared_ptr<UIPlaceHolderTextView> initWithFrame(uikit::Rect frame);
  using TextView::TextView;
  ~UIPlaceHolderTextView() override;
  std::string className() const override { return "UIPlaceHolderTextView"; }

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& text);
  uikit::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(uikit::Color color);
  const std::optional<uikit::Font>& placeHolderFont() const { return placeHolderFont_; }
  void setPlaceHolderFont(uikit::Font font);
  int64_t placeTextAligment() const { return placeTextAligment_; }
  // 1 makes the placeholder span the view's height.
  void setPlaceTextAligment(int64_t alignment);
  const std::shared_ptr<uikit::Label>& placeHolderLabel() const { return placeHolderLabel_; }

  // Layouts call this after loading the view.
  void awakeFromNib();
  void textChanged();
  void setText(const std::string& text);
  void drawRect(uikit::DrawingContext& context, const uikit::Rect& rect) override;

 private:
  void observeTextChanges();
  void layoutPlaceholder();
  std::string placeholder_;
  uikit::Color placeholderColor_ = uikit::Color::rgb(170, 170, 170);
  // While unset, the label takes the text view's own font at the moment it is made.
  std::optional<uikit::Font> placeHolderFont_;
  int64_t placeTextAligment_ = 0;
  std::shared_ptr<uikit::Label> placeHolderLabel_;
  // Non-null once watching has begun; it also serves as the guard against registering twice.
  std::shared_ptr<platform::ObserverToken> textObserver_;
};

}  // namespace qf::ui
