/*
 * Keeps a button's titles, colours and images in maps keyed by control state, and shows the ones
 * that fit the current state in its label and image view. The setters store an entry and call
 * refresh(), which looks the current values up again and asks for layout and display. Size, dump
 * text and visible texts come from the same lookups, so they follow the state without relying on
 * what the label last showed.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/DumpText.h"
#include "platform/ui/TextMetrics.h"

namespace qf::uikit {

Button::Button(Rect frame, Type type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
  titleLabel_->font = Font::system(type == Type::System ? 15 : 18);
  titleLabel_->textAlignment = TextAlignment::Center;
  // Only Normal gets a colour here; states without their own colour fall back to it in lookup().
  if (type == Type::System) titleColors_[Normal] = Color::rgb(0, 122, 255);
  else titleColors_[Normal] = Color::white();
}

template <class V>
std::optional<V> Button::lookup(const std::map<unsigned, V>& m, unsigned state) {
  // The exact state wins, then Selected for a button both selected and highlighted, then Normal.
  // With entries for Normal and Selected, a selected and highlighted button uses the Selected one;
  // any other combination without an entry uses Normal.
  if (auto it = m.find(state); it != m.end()) return it->second;
  if ((state & Selected) && (state & Highlighted)) {
    if (auto it = m.find(Selected); it != m.end()) return it->second;
  }
  if (auto it = m.find(Normal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::refresh() {
  // The label receives the plain string even when the title is an attributed one.
  titleLabel_->setText(currentTitle());
  titleLabel_->textColor = currentTitleColor();
  imageView_->setImage(currentImage());
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::setTitle(const std::string& title, unsigned state) {
  assertMainThread("Button::setTitle");
  // An entry for a state the button is not in is kept until that state is looked up, so the
  // refresh may show no change.
  titles_[state] = title;
  refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setAttributedTitle(const AttributedString& title, unsigned state) {
  assertMainThread("Button::setAttributedTitle");
  attributedTitles_[state] = title;
  refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
  return lookup(attributedTitles_, state);
}

void Button::setTitleColor(Color color, unsigned state) {
  assertMainThread("Button::setTitleColor");
  titleColors_[state] = color;
  refresh();
}

std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
  assertMainThread("Button::setImage");
  // A null image is stored as an entry of its own, so it stops the fallback: null for Selected
  // shows no image there instead of the Normal one.
  images_[state] = std::move(image);
  refresh();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
  assertMainThread("Button::setBackgroundImage");
  backgrounds_[state] = std::move(image);
  refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

std::string Button::currentTitle() const {
  // An attributed title wins over a plain one, even when it comes from the Normal fallback and the
  // plain title was set for exactly this state.
  if (auto a = attributedTitleForState(state())) return a->string();
  return titleForState(state()).value_or("");
}

Color Button::currentTitleColor() const { return titleColorForState(state()).value_or(Color::white()); }

std::optional<Size> Button::intrinsicContentSize() const {
  Size t = TextMetrics::measure(currentTitle(), titleLabel_->font);
  Size i = currentImage() ? currentImage()->size() : Size{};
  // Title and image sit side by side, so widths add up while the taller one sets the height. A 40
  // by 18 title, a 20 by 20 image and insets of 5 on all sides give 70 by 30.
  double w = t.width + i.width + contentEdgeInsets.left + contentEdgeInsets.right;
  double h = std::max(t.height, i.height) + contentEdgeInsets.top + contentEdgeInsets.bottom;
  return Size{w, h};
}

// The offered size is ignored; the dereference relies on intrinsicContentSize() always returning a
// value.
Size Button::sizeThatFits(Size) const { return *intrinsicContentSize(); }

std::string Button::describeContent() const {
  // The label's state may lag behind a state change made without refresh.
  const_cast<Button*>(this)->titleLabel_->setText(currentTitle());
  std::string s = "title=" + dumpQuote(currentTitle());
  // Images without a name are left out of the dump.
  if (auto img = currentImage(); img && !img->name().empty()) s += " image=" + dumpQuote(img->name());
  if (!enabled()) s += " disabled";
  if (selected()) s += " selected";
  if (auto back = currentBackgroundImage(); back && !back->name().empty()) {
    s += " backgroundImage=" + dumpQuote(back->name());
  }
  return s;
}

std::vector<std::string> Button::visibleTexts() const {
  std::string t = currentTitle();
  // No title gives an empty list rather than a list holding an empty string.
  if (t.empty()) return {};
  return {t};
}

}  // namespace qf::uikit
