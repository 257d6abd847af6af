#pragma once

#include <memory>
#include <string>

namespace qf::accountkit {

// What the kit needs of its toast; the login screens provide the real one.
class RQASToastPresenter {
 public:
  virtual ~RQASToastPresenter() = default;
  virtual void showWithMessage(const std::string& message) = 0;
  virtual void showActivityIndicatorWithMessage(const std::string& message) = 0;
  virtual void setEnabledToastType(unsigned mask) = 0;
};

// Kinds of typed toasts, as bits of the enabled mask.
enum RQASToastType : unsigned { RQASToastTypeSuccess = 1, RQASToastTypePrompt = 2, RQASToastTypeError = 4 };

// Class-level entry points the kit calls. Until the screens install their
// presenter, toasts are written to the kit log at Info level.
class RQASToastView {
 public:
  static void showWithMessage(const std::string& message);
  // Shown only when the type shares a bit with the enabled mask (7 at start).
  static void showWithMessage(const std::string& message, unsigned type);
  static void showActivityIndicatorWithMessage(const std::string& message);
  static void setEnabledToastType(unsigned mask);
  static unsigned enabledToastType();

  // An empty presenter restores the logging one.
  static void installPresenter(std::shared_ptr<RQASToastPresenter> presenter);
};

}  // namespace qf::accountkit
