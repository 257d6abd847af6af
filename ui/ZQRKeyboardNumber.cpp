/*
 * Draws a grid of twelve keys and works out from the finger's position which one is meant, instead
 * of letting each key handle its own touches. A touch becomes a tag, the tag drives the highlight,
 * and on lifting it finds the key whose text goes to the next responder, a text view or a text
 * field. Both kinds of input end in the same template, which checks the amount rules against the
 * current text before it edits. The keys must be loaded before touches arrive, since the position
 * arithmetic uses the sizes set there.
 */
#include "ui/ZQRKeyboardNumber.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"

namespace qf::ui {

using uikit::Color;

namespace {
// The order is the layout: index i sits at row i / 3, column i % 3 and gets tag i + 1. "dele" is
// never typed; applyKey compares against it.
const char* const kNumberKeys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "dele"};
}  // namespace

// The flag is stored before the rebuild because resetKey and the point key's label read it. The
// old keys go first, as loading only adds.
void ZQRKeyboardNumber::setKeyboardPoint(bool on) {
  keyboardPoint_ = on;
  if (!on) return;
  removeAllSubviews();
  loadViewKeyboard();
}

void ZQRKeyboardNumber::loadViewKeyboard() {
  backgroundColor = Color::rgb(170, 170, 170);
  gaps_ = 0.5;
  double width = uikit::Screen::width();
  // Keeps the proportion of 216 points of height to 375 of width: a screen 414 wide gives about
  // 238.5.
  double height = width / 375 * 216;
  // On a 375-point screen a key is (375 - 1.5) / 3 = 124.5 wide and (216 - 2) / 4 = 53.5 high. The
  // grey background shows through the gaps as grid lines.
  buttonWide_ = (width - 3 * gaps_) / 3;
  buttonHight_ = (height - 4 * gaps_) / 4;
  setFrame({frame().x(), frame().y(), width, height});
  for (int i = 0; i < 12; ++i) {
    int row = i / 3, column = i % 3;
    uikit::Rect rect{column * (buttonWide_ + gaps_), gaps_ + row * (gaps_ + buttonHight_), buttonWide_, buttonHight_};
    std::string key = resetKey(row, column, i);
    addSubview(LoadkeyViewRect(rect, key, key, row, i + 1));
  }
}

// With the point off its key carries an empty text, which applyKey drops without typing.
std::string ZQRKeyboardNumber::resetKey(int, int, int index) {
  std::string key = kNumberKeys[index];
  if (key == "." && !keyboardPoint_) return "";
  return key;
}

std::shared_ptr<KeyView> ZQRKeyboardNumber::LoadkeyViewRect(uikit::Rect rect, const std::string& key, const std::string&,
                                                            int, int64_t tag) {
  auto keyView = std::make_shared<KeyView>(rect);
  keyView->tag = tag;
  keyView->KEY = key;
  noNumberKeyWithIndex(static_cast<int>(tag - 1), key, *keyView, rect);
  return keyView;
}

void ZQRKeyboardNumber::addKeyLabel(KeyView& keyView, const std::string& text, Color color, double fontSize, bool hidden) {
  uikit::Rect b = keyView.bounds();
  double h = b.height() * 2 / 3;
  auto label = std::make_shared<uikit::Label>(uikit::Rect{0, (b.height() - h) / 2, b.width(), h});
  label->setText(text);
  label->textColor = color;
  label->font = uikit::Font::system(fontSize);
  label->textAlignment = uikit::TextAlignment::Center;
  label->userInteractionEnabled = false;
  label->hidden = hidden;
  keyView.addSubview(label);
}

// The button only shows the pressed state, through its selected image; touches pass it by so that
// the keypad keeps tracking the finger.
void ZQRKeyboardNumber::addKeyButton(KeyView& keyView, const std::shared_ptr<uikit::Button>& button) {
  uikit::Rect b = keyView.bounds();
  double h = b.height() * 2 / 3;
  button->setFrame({0, (b.height() - h) / 2, b.width(), h});
  button->userInteractionEnabled = false;
  std::weak_ptr<uikit::Button> weak = button;
  keyView.getKEYTouchDownStatue([weak](bool down) {
    if (auto b = weak.lock()) b->setSelected(down);
  });
  keyView.addSubview(button);
}

void ZQRKeyboardNumber::noNumberKeyWithIndex(int index, const std::string& key, KeyView& keyView, uikit::Rect) {
  if (index == 9) {
    keyView.setNomolColor(Color::rgb(219, 219, 219));
    keyView.setHightLightColor(Color::white());
    // The key can still be chosen, because touchesEnded finds it by tag and not by hit testing.
    keyView.userInteractionEnabled = false;
    addKeyLabel(keyView, ".", Color::rgb(51, 51, 51), 25, !keyboardPoint_);
  } else if (index == 11) {
    keyView.setNomolColor(Color::rgb(219, 219, 219));
    keyView.setHightLightColor(Color::white());
    auto button = std::make_shared<uikit::Button>();
    button->setImage(uikit::Image::named("weath_delete"));
    button->setImage(uikit::Image::named("weath_delete_hightlight"), uikit::Selected);
    addKeyButton(keyView, button);
  } else {
    keyView.setNomolColor(Color::white());
    keyView.setHightLightColor(Color::rgb(219, 219, 219));
    addKeyLabel(keyView, key, Color::rgb(51, 51, 51), 25);
  }
}

// Divides by the key size plus one gap. With 124.5 by 53.5 keys, the point (130, 60) is column 1,
// row 1, so the tag is 1 + 3 * 1 + 1 = 5.
int64_t ZQRKeyboardNumber::getKeyViewTag(uikit::Point p) const {
  return static_cast<int64_t>(std::floor(p.x / (buttonWide_ + gaps_))) +
         3 * static_cast<int64_t>(std::floor(p.y / (gaps_ + buttonHight_))) + 1;
}

// One pass lights the key with this tag and puts the others to rest, so the highlight follows a
// sliding finger. kAllAtRest matches none of the tags 1 to 12 and so clears them all. With the
// point off, its key is left untouched when it is the one under the finger.
void ZQRKeyboardNumber::chageBackGtounWith(int64_t tag) {
  for (auto& v : subviews()) {
    auto key = std::dynamic_pointer_cast<KeyView>(v);
    if (!key) continue;
    if (key->tag != tag) {
      key->setNormalBackgroudColor();
    } else if (keyboardPoint_ || !isPointKey(tag)) {
      key->setHightLightBackgroundColor();
    }
  }
}

// The keypad keeps its touches: passed on, they would reach the field it types into.
void ZQRKeyboardNumber::touchesBegan(const std::vector<uikit::Touch>& touches) {
  for (const auto& t : touches) chageBackGtounWith(getKeyViewTag(t.locationIn(this)));
}

void ZQRKeyboardNumber::touchesMoved(const std::vector<uikit::Touch>& touches) {
  for (const auto& t : touches) {
    uikit::Point p = t.locationIn(this);
    if (pointInside(p)) {
      chageBackGtounWith(getKeyViewTag(p));
    } else {
      touchesCancelled(touches);
    }
  }
}

void ZQRKeyboardNumber::touchesEnded(const std::vector<uikit::Touch>& touches) {
  // Keeps the keypad alive through the loop, in case an edit leads to its release.
  auto keep = sharedView();
  for (const auto& t : touches) {
    auto target = viewWithTag(getKeyViewTag(t.locationIn(this)));
    chageBackGtounWith(kAllAtRest);
    auto key = std::dynamic_pointer_cast<KeyView>(target);
    // A lift at a place whose tag belongs to no key types nothing; the highlight has already been
    // cleared.
    if (!key || key.get() == static_cast<const uikit::View*>(this)) continue;
    auto next = nextResponder();
    if (std::dynamic_pointer_cast<uikit::TextView>(next)) {
      keyViewControlEventTouchUpInsideKEY(key->KEY);
    } else if (std::dynamic_pointer_cast<uikit::TextField>(next)) {
      keyViewTextFieldControlEventTouchUpInsideKEY(key->KEY);
    }
    key->setNormalBackgroudColor();
  }
}

void ZQRKeyboardNumber::touchesCancelled(const std::vector<uikit::Touch>& touches) {
  chageBackGtounWith(kAllAtRest);
}

void ZQRKeyboardNumber::keyViewControlEventTouchUpInsideKEY(const std::string& key) {
  if (auto input = std::dynamic_pointer_cast<uikit::TextView>(nextResponder())) applyKey(*input, key);
}

void ZQRKeyboardNumber::keyViewTextFieldControlEventTouchUpInsideKEY(const std::string& key) {
  if (auto input = std::dynamic_pointer_cast<uikit::TextField>(nextResponder())) applyKey(*input, key);
}

// Lengths and positions are in UTF-16 units, the same units as the selection. The length limit is
// tested first, then the point, delete and digits each follow their own rules.
template <class Input>
void ZQRKeyboardNumber::applyKey(Input& input, const std::string& key) {
  numberString_ = input.text();
  const std::u16string text = uikit::utf16::toUtf16(numberString_);
  const size_t n = text.size();
  const size_t point = text.find(u'.');
  const bool hasPoint = point != std::u16string::npos;
  const uikit::TextRange selection = input.selectedRange();
  const size_t cursor = std::min<size_t>(selection.location, n);
  // A limit of 0 means none. The length is tested before the edit, so with a limit of 6 the text
  // "123456" accepts only delete.
  if (key != "dele" && limitNumberCount_ > 0 && static_cast<int64_t>(n) >= limitNumberCount_) return;
  // In an empty input the point becomes "0.". In "1234" it is refused after the "1", with three
  // digits behind it, but accepted after the "12", giving "12.34". A selection counts from its
  // end, since it is replaced.
  if (key == ".") {
    if (n == 0) {
      input.insertText("0.");
    } else if (!hasPoint && n - std::min(n, cursor + selection.length) <= 2) {
      // A point may leave at most two decimals behind it, wherever the cursor is.
      input.insertText(".");
    }
    return;
  }
  if (key == "dele") {
    // "0." goes in one stroke, just as a point in an empty input puts it there in one.
    if (numberString_ == "0.") {
      input.setText("");
    } else if (n > 0) {
      input.deleteBackward();
    }
    return;
  }
  if (key.empty()) return;
  // Whole amounts take no zero at the front; with the point on it is allowed, so that "0.5" can be
  // typed.
  if (!keyboardPoint_ && key == "0" && cursor == 0) return;
  // Counts the digits behind the point: "12.3" has 4 - 2 - 1 = 1 and takes another, "12.34" has 2
  // and takes none.
  if (hasPoint && n - point - 1 >= 2) return;
  input.insertText(key);
}

}  // namespace qf::ui
