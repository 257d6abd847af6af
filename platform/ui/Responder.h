#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"

namespace qf::uikit {

// Something that can take touches and keyboard focus. Unhandled touches go
// up the chain of next responders. One responder at a time is first.
class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder();

  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  // False when refused (cannot, or the current first responder would not resign).
  virtual bool becomeFirstResponder();
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Takes the focus away without asking (endEditing with force).
  void forceResign();
  static std::shared_ptr<Responder> currentFirstResponder();
  // Forgets the focus without telling anyone: a new process start has none.
  static void clearFirstResponder();
  // Text inputs answer true: the keyboard is up while one of them is first.
  virtual bool usesKeyboard() const { return false; }

  virtual void touchesBegan(const std::vector<Touch>& touches);
  virtual void touchesMoved(const std::vector<Touch>& touches);
  virtual void touchesEnded(const std::vector<Touch>& touches);
  virtual void touchesCancelled(const std::vector<Touch>& touches);
  // How many touch phases so far went up the whole chain with nobody
  // keeping them: a window tells from it whether anyone answered a touch.
  static uint64_t unansweredTouchPhases();
  // How many touch phases so far a responder acted on while passing them on
  // as well: a window counts such a touch as taken.
  static uint64_t actedOnTouchPhases();

 protected:
  // Said by a responder that does something with the touch phase it hears
  // and also passes it on (calls the base handler): the phase counts as
  // kept though it goes on up the chain.
  static void actedOnTouch();
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};

}  // namespace qf::uikit
