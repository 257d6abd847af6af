/*
 * Keeps the one first responder and hands touch phases up the chain of next responders. The focus
 * sits in a single weak slot, so it does not keep its holder alive, and a destroyed holder reads
 * as none. Gaining or resigning focus asks first, then changes the slot, then notifies; a forced
 * resign skips the question. Two counters record touch phases for callers to compare.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/MainThread.h"

namespace qf::uikit {
namespace {
std::weak_ptr<Responder>& firstSlot() {
  static std::weak_ptr<Responder> slot;
  return slot;
}
// Only the main queue delivers touches.
uint64_t g_unansweredTouchPhases = 0;
uint64_t g_actedOnTouchPhases = 0;
}  // namespace

Responder::~Responder() = default;

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstSlot().lock(); }

void Responder::clearFirstResponder() { firstSlot().reset(); }

bool Responder::isFirstResponder() const {
  auto cur = firstSlot().lock();
  return cur && cur.get() == this;
}

bool Responder::becomeFirstResponder() {
  assertMainThread("Responder::becomeFirstResponder");
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto previous = firstSlot().lock();
  if (previous) {
    // A refusal returns before the slot changes, so the previous responder keeps the focus.
    if (!previous->canResignFirstResponder()) return false;
  }
  // The new responder is in place before the old one hears that it lost the
  // focus, so that the keyboard can tell a hand-over from an end of editing.
  firstSlot() = weak_from_this();
  if (previous) previous->didResignFirstResponder();
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  assertMainThread("Responder::resignFirstResponder");
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  // Emptied before the callback, so that didResignFirstResponder already sees no first responder.
  firstSlot().reset();
  didResignFirstResponder();
  return true;
}

void Responder::forceResign() {
  assertMainThread("Responder::forceResign");
  if (!isFirstResponder()) return;
  firstSlot().reset();
  didResignFirstResponder();
}

uint64_t Responder::unansweredTouchPhases() { return g_unansweredTouchPhases; }

uint64_t Responder::actedOnTouchPhases() { return g_actedOnTouchPhases; }

// Separate from the unanswered count: a phase that is acted on and then passed up to the chain's
// end raises both.
void Responder::actedOnTouch() { ++g_actedOnTouchPhases; }

void Responder::touchesBegan(const std::vector<Touch>& t) {
  if (auto n = nextResponder()) return n->touchesBegan(t);
  ++g_unansweredTouchPhases;
}
void Responder::touchesMoved(const std::vector<Touch>& t) {
  if (auto n = nextResponder()) return n->touchesMoved(t);
  ++g_unansweredTouchPhases;
}
void Responder::touchesEnded(const std::vector<Touch>& t) {
  if (auto n = nextResponder()) return n->touchesEnded(t);
  ++g_unansweredTouchPhases;
}
void Responder::touchesCancelled(const std::vector<Touch>& t) {
  // Unlike the other phases, a cancel that nobody keeps is not counted.
  if (auto n = nextResponder()) n->touchesCancelled(t);
}

}  // namespace qf::uikit
