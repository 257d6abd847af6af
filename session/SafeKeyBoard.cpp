/*
 * Lays out a twelve-key grid, deals digits onto its keys and gathers presses into a string. A
 * press goes through btnClick to setString, which updates txtOk_ and runs infoBlock, and then
 * insertBlock or clearBlock reports the step. show and hiden slide the view and share up_, the
 * intended position, which changes before the animation starts. configLength must come before
 * typing, because length_ starts at 0 and btnClick then refuses digits.
 */
#include "session/SafeKeyBoard.h"

#include <cstring>

#include "network/Functions.h"
#include "platform/crypto/Crypto.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace qf::session {

using uikit::Color;
using uikit::Rect;

namespace {
constexpr int kPool[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
// Listed in the order digits are dealt, so an unshuffled pass puts 1 to 9 on the tags of the same
// number and 0 on tag 11.
constexpr int64_t kDigitTags[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
const Color kKeyTitle = Color::rgb(51, 51, 51);
const Color kRollingTitle = Color::rgb(189, 189, 189);
constexpr double kRollStep = 0.05;
}  // namespace

uint32_t SafeKeyBoard::secureRandom() {
  const auto bytes = platform::crypto::randomBytes(sizeof(uint32_t));
  uint32_t value = 0;
  // The generator failing leaves 0: the first digit of the pool, never a
  // weak guess presented as random.
  if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::shared_ptr<SafeKeyBoard> SafeKeyBoard::initWithInfoBack(Block block) {
  auto keyboard = std::make_shared<SafeKeyBoard>();
  // Looked up once and held weakly; show() does nothing if the window has gone.
  keyboard->window_ = network::Functions::appWindow();
  keyboard->setFrame(keyboard->frameWithUp(false));
  keyboard->backgroundColor = Color::rgb(189, 189, 189);
  keyboard->infoBlock = std::move(block);
  keyboard->refillPool();
  keyboard->configTop();
  keyboard->configButons();
  return keyboard;
}

// Also records the new position in up_, which show and hiden test, so a call made just to read a
// frame would make the next show or hiden misjudge its state. On a 667-point screen y is 408
// raised and 667 lowered.
Rect SafeKeyBoard::frameWithUp(bool up) {
  up_ = up;
  const double height = uikit::Screen::height();
  return {0, up ? height - kHeight : height, uikit::Screen::width(), kHeight};
}

void SafeKeyBoard::configTop() {
  const double width = uikit::Screen::width();
  auto top = std::make_shared<uikit::View>(Rect{0, 0.5, width, 43.5});
  top->backgroundColor = Color::white();
  auto logo = std::make_shared<uikit::ImageView>(Rect{width / 2 - 161.0 / 3, 38.0 / 3, 322.0 / 3, 56.0 / 3});
  logo->setImage(uikit::Image::named("payKey"));
  top->addSubview(logo);
  addSubview(top);
}

void SafeKeyBoard::configButons() {
  const double w = (uikit::Screen::width() - 1) / 3;
  // Four rows of (259 - 46) / 4 = 53.25 with half-point gaps, starting at 44.5, end exactly at
  // 259. The index n = 9 gives column 0, row 3 and tag 10, the blank key.
  const double h = (kHeight - 46) / 4;
  // The keyboard owns its keys, so a strong reference in their actions would form a cycle and keep
  // it alive.
  std::weak_ptr<SafeKeyBoard> weak = std::static_pointer_cast<SafeKeyBoard>(sharedView());
  for (int n = 0; n < 12; ++n) {
    auto key = std::make_shared<uikit::Button>(Rect{(w + 0.5) * (n % 3), 44.5 + (h + 0.5) * (n / 3), w, h});
    key->tag = n + 1;
    key->backgroundColor = Color::white();
    key->titleLabel()->font = uikit::Font::system(22);
    key->setTitleColor(kKeyTitle);
    if (key->tag == kBlankTag || key->tag == kDeleteTag) key->backgroundColor = Color::rgb(211, 214, 220);
    if (key->tag == kDeleteTag) handleClearBtn(*key);
    key->addAction(
        [weak](uikit::Control& sender) {
          if (auto self = weak.lock()) self->btnClick(static_cast<uikit::Button&>(sender));
        },
        uikit::TouchUpInside);
    addSubview(key);
  }
}

void SafeKeyBoard::handleClearBtn(uikit::Button& key) {
  key.setImage(uikit::Image::named("weath_delete"));
  key.setImage(uikit::Image::named("weath_delete_hightlight"), uikit::Highlighted);
}

void SafeKeyBoard::refillPool() { pool_.assign(std::begin(kPool), std::end(kPool)); }

std::vector<std::shared_ptr<uikit::Button>> SafeKeyBoard::digitKeys() const {
  std::vector<std::shared_ptr<uikit::Button>> keys;
  for (const auto& view : subviews()) {
    auto key = std::dynamic_pointer_cast<uikit::Button>(view);
    if (key && key->tag != kBlankTag && key->tag != kDeleteTag && key->tag >= 1 && key->tag <= 12) keys.push_back(key);
  }
  return keys;
}

std::string SafeKeyBoard::rankNumberStr() {
  if (pool_.empty()) refillPool();
  const int digit = pool_.front();
  pool_.erase(pool_.begin());
  return std::to_string(digit);
}

std::string SafeKeyBoard::randomNumberStr() {
  if (pool_.empty()) refillPool();
  // Drawing without replacement keeps digits unique within a pass: with a full pool, a random 23
  // picks index 3, the digit 4, which then leaves the pool.
  const size_t at = randomSource_() % pool_.size();
  const int digit = pool_[at];
  pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(at));
  return std::to_string(digit);
}

// Ten keys use up a full pool exactly, so the next pass starts with a fresh one. A separate call
// to randomNumberStr or rankNumberStr in between leaves the pool short, and the refill in mid-pass
// can then repeat a digit when shuffling.
void SafeKeyBoard::reloadNumbers() {
  if (pool_.empty()) refillPool();
  for (int64_t tag : kDigitTags) {
    auto key = std::dynamic_pointer_cast<uikit::Button>(viewWithTag(tag));
    if (!key) continue;
    key->setTitle(random_ ? randomNumberStr() : rankNumberStr());
    key->setTitleColor(kKeyTitle);
  }
}

void SafeKeyBoard::setString(const std::string& text) {
  string_ = text;
  // Set before infoBlock runs, because SafeInput copies txtOk() into its own max there.
  txtOk_ = string_.size() == length_;
  auto keep = sharedView();
  if (auto block = infoBlock) block(*this);
}

void SafeKeyBoard::btnClick(const uikit::Button& key) {
  auto keep = sharedView();
  if (key.tag == kBlankTag) return;
  if (key.tag == kDeleteTag) {
    // Deleting from an empty entry runs no block, so each clearBlock from a key press matches one
    // removed digit.
    if (string_.empty()) return;
    setString(string_.substr(0, string_.size() - 1));
    if (auto block = clearBlock) block(*this);
    return;
  }
  if (string_.size() >= length_) return;
  const auto digit = key.titleForState(uikit::Normal);
  // Keys have no title until the first reloadNumbers, and a press on such a key is ignored.
  if (!digit || digit->size() != 1) return;
  setString(string_ + *digit);
  if (auto block = insertBlock) block(*this);
}

void SafeKeyBoard::show() {
  if (up_) return;
  auto window = window_.lock();
  // Returning before frameWithUp leaves up_ false, so a later show() can still try.
  if (!window) return;
  window->addSubview(sharedView());
  std::weak_ptr<SafeKeyBoard> weak = std::static_pointer_cast<SafeKeyBoard>(sharedView());
  const Rect raised = frameWithUp(true);
  uikit::ViewAnimation::animate(kSlideSeconds, [weak, raised] {
    auto self = weak.lock();
    if (!self) return;
    self->setFrame(raised);
    self->isShowing_ = true;
  });
  // Dealt at each show, so with random set the layout changes every time the keyboard comes up.
  reloadNumbers();
}

void SafeKeyBoard::hiden() {
  if (!up_) return;
  std::weak_ptr<SafeKeyBoard> weak = std::static_pointer_cast<SafeKeyBoard>(sharedView());
  // Lowers up_ at once, which lets show() raise the keyboard again during the slide; isShowing_
  // stays true until the slide ends.
  const Rect lowered = frameWithUp(false);
  uikit::ViewAnimation::animate(
      kSlideSeconds,
      [weak, lowered] {
        if (auto self = weak.lock()) self->setFrame(lowered);
      },
      [weak](bool) {
        auto self = weak.lock();
        // Raised again meanwhile: it stays on the window.
        if (!self || self->up_) return;
        self->isShowing_ = false;
        self->removeFromSuperview();
      });
}

void SafeKeyBoard::reset() {
  txtOk_ = false;
  // Runs infoBlock but not clearBlock, so an owner that counts clearBlock calls has to reset its
  // own count.
  setString("");
}

void SafeKeyBoard::numberAnimation() {
  std::weak_ptr<SafeKeyBoard> weak = std::static_pointer_cast<SafeKeyBoard>(sharedView());
  for (int step = 0; step <= 10; ++step) {
    // Steps 0 to 10 are all scheduled now, from 0 to 0.5 seconds, and each moves to the main run
    // loop before touching views. Rolling titles bypass the pool and may repeat; step 10 deals the
    // real digits and restores the colour.
    platform::DispatchQueue::global().asyncAfter(step * kRollStep, [weak, step] {
      platform::RunLoop::main().post([weak, step] {
        auto self = weak.lock();
        if (!self) return;
        if (step == 10) {
          self->reloadNumbers();
          return;
        }
        for (const auto& key : self->digitKeys()) {
          key->setTitle(std::to_string(self->randomSource_() % 10));
          if (step == 0) key->setTitleColor(kRollingTitle);
        }
      });
    });
  }
}

void SafeKeyBoard::handleEnable(bool enabled) {
  for (int64_t tag = 1; tag <= 11; ++tag) {
    if (auto key = std::dynamic_pointer_cast<uikit::Button>(viewWithTag(tag))) key->setEnabled(enabled);
  }
}

}  // namespace qf::session
