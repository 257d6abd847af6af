/*
 * Draws a keypad of twelve keys and types into the text field held in responsTxt. initWithFrame
 * builds the keys after construction, because their actions need a weak pointer to a view that is
 * already shared. A tap goes to touchDigitBtn or touchDeleteBtn, which work out the new text from
 * the field's current one and pass it to setFieldText. The keypad keeps no copy of the number, so
 * text changed elsewhere is picked up at the next tap.
 */
#include "features/holdings/ZQRTransferApplyKeyboardView.h"

#include <string_view>

#include "foundation/Decimal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace qf::holdings {

using foundation::Decimal;
using uikit::Color;
using uikit::Rect;

namespace {

const Color kLineColor{0.6, 0.6, 0.6, 1};

// The whole part of the field's text as a number; nothing typed is 0.
Decimal wholeYuan(std::string_view text) {
  // Without a point the whole text is taken: "12" and "12.5" both give 12, and ".5" gives 0. Text
  // that is no number also counts as 0.
  const auto point = text.find('.');
  const auto whole = text.substr(0, point);
  if (whole.empty()) return Decimal();
  const Decimal value = Decimal::fromString(whole);
  return value.isNaN() ? Decimal() : value;
}

}  // namespace

std::shared_ptr<ZQRTransferApplyKeyboardView> ZQRTransferApplyKeyboardView::initWithFrame(Rect frame) {
  auto keypad = std::make_shared<ZQRTransferApplyKeyboardView>(frame);
  keypad->buildKeys();
  return keypad;
}

ZQRTransferApplyKeyboardView::ZQRTransferApplyKeyboardView(Rect frame)
    : uikit::View({frame.x(), frame.y(), uikit::Screen::width(), kHeight}) {
  backgroundColor = Color::white();
}

void ZQRTransferApplyKeyboardView::buildKeys() {
  // Keys are built once; a second run would stack another set on top.
  if (!keys_.empty()) return;
  const double width = uikit::Screen::width() / 3;
  std::weak_ptr<ZQRTransferApplyKeyboardView> weak =
      std::static_pointer_cast<ZQRTransferApplyKeyboardView>(sharedView());
  // Row by row: 1 2 3 / 4 5 6 / 7 8 9 / blank 0 delete.
  for (int index = 0; index < 12; ++index) {
    // Index 4 falls in row 1, column 1 and carries digit 5; index 10 is the 0 in the bottom row.
    const int row = index / 3, column = index % 3;
    auto key = std::make_shared<uikit::Button>(Rect{column * width, row * kKeyHeight, width, kKeyHeight});
    key->backgroundColor = Color::white();
    if (index == 9) {
      // The blank key gets no action, so a tap on it types nothing.
      key->tag = kBlankTag;
      key->setTitle("");
    } else if (index == 11) {
      key->tag = kDeleteTag;
      key->setImage(uikit::Image::named("keyboard-delete"));
      key->addAction(
          [weak](uikit::Control& c) {
            if (auto self = weak.lock()) self->touchDeleteBtn(static_cast<const uikit::Button&>(c));
          },
          uikit::TouchUpInside);
    } else {
      const int digit = index == 10 ? 0 : index + 1;
      key->tag = digit;
      key->setTitle(std::to_string(digit));
      key->setTitleColor(Color::black());
      key->titleLabel()->font = uikit::Font::system(28);
      key->addAction(
          [weak](uikit::Control& c) {
            if (auto self = weak.lock()) self->touchDigitBtn(static_cast<const uikit::Button&>(c));
          },
          uikit::TouchUpInside);
    }
    keys_.push_back(key);
    addSubview(key);
  }
  for (int row = 0; row < 4; ++row) {
    auto line = std::make_shared<uikit::View>(Rect{0, row * kKeyHeight, uikit::Screen::width(), kLineWidth});
    line->backgroundColor = kLineColor;
    lines_.push_back(line);
  }
  for (int column = 1; column < 3; ++column) {
    auto line = std::make_shared<uikit::View>(Rect{column * width, 0, kLineWidth, kHeight});
    line->backgroundColor = kLineColor;
    lines_.push_back(line);
  }
  for (const auto& line : lines_) {
    // The lines are added after the keys and lie over them, so they must let touches through.
    line->userInteractionEnabled = false;
    addSubview(line);
  }
}

void ZQRTransferApplyKeyboardView::setFieldText(const std::string& text) {
  // The local copy keeps the field alive if a handler of the event replaces responsTxt.
  auto field = responsTxt;
  field->setText(text);
  field->sendActions(uikit::EditingChanged);
}

void ZQRTransferApplyKeyboardView::touchDigitBtn(const uikit::Button& key) {
  if (!responsTxt || key.tag < 0 || key.tag > 9) return;
  const std::string text = responsTxt->text();
  // The number already typed decides, so the last accepted digit may pass
  // the bound; the page's range check refuses such a bid.
  const Decimal typedFen = wholeYuan(text).multipliedBy(Decimal::fromInteger(100));
  // The limit is in fen and the text in yuan, hence the factor 100. With a limit of 50000, "500"
  // gives 50000, which is not above it, so one more digit is taken; "5001" gives 500100 and stops
  // further ones. With no limit set, the first digit still passes, since 0 is not above 0.
  if (typedFen.compare(Decimal::fromInteger(maxInput.value_or(0))) > 0) return;
  const std::string digit = std::to_string(key.tag);
  if (!text.empty()) {
    setFieldText(text + digit);
  } else if (digit != "0") {
    setFieldText(digit);
  }
}

void ZQRTransferApplyKeyboardView::touchDeleteBtn(const uikit::Button&) {
  if (!responsTxt || responsTxt->text().empty()) return;
  std::string text = responsTxt->text();
  if (text.back() == '.') userInputDot = false;
  // One character, not one byte, should the field hold anything but digits.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
  setFieldText(text);
}

void ZQRTransferApplyKeyboardView::touchDotBtn() {
  if (!responsTxt || responsTxt->text().empty() || userInputDot) return;
  userInputDot = true;
  setFieldText(responsTxt->text() + ".");
}

}  // namespace qf::holdings
