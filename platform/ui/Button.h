#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace qf::uikit {

// A control with a title, title colour, image and background image per
// state. A state without its own value shows the normal state's (a
// selected-and-highlighted button falls back to selected first).
class Button : public Control {
 public:
  enum class Type { Custom, System };

  explicit Button(Rect frame = {}, Type type = Type::Custom);
  std::string className() const override { return "Button"; }
  Type buttonType() const { return type_; }

  void setTitle(const std::string& title, unsigned state = Normal);
  std::optional<std::string> titleForState(unsigned state) const;
  void setAttributedTitle(const AttributedString& title, unsigned state = Normal);
  std::optional<AttributedString> attributedTitleForState(unsigned state) const;
  void setTitleColor(Color color, unsigned state = Normal);
  std::optional<Color> titleColorForState(unsigned state) const;
  void setImage(std::shared_ptr<Image> image, unsigned state = Normal);
  std::shared_ptr<Image> imageForState(unsigned state) const;
  void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = Normal);
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;

  // What the button shows in its current state.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // Font, alignment and lines of the title; its text follows the state.
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  EdgeInsets contentEdgeInsets;
  EdgeInsets titleEdgeInsets;
  EdgeInsets imageEdgeInsets;
  bool adjustsImageWhenHighlighted = true;
  bool showsTouchWhenHighlighted = false;

  std::optional<Size> intrinsicContentSize() const override;
  Size sizeThatFits(Size size) const override;
  std::string describeContent() const override;
  std::vector<std::string> visibleTexts() const override;

 private:
  template <class V>
  static std::optional<V> lookup(const std::map<unsigned, V>& m, unsigned state);
  void refresh();
  Type type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::shared_ptr<Image>> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
};

}  // namespace qf::uikit
