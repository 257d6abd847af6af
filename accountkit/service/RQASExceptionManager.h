/*
 * Defines the exception for misuse of the kit and the assertions that throw it. The overloads
 * cover raw pointers, shared pointers and optionals, and all end in one private thrower that
 * supplies the invalid-argument name and reason.
 */
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace qf::accountkit {

inline constexpr const char* kRQASInvalidUsageException = "RQASInvalidUsageException";
inline constexpr const char* kRQASInvalidUsageReason = "Should Call registerWithPlatform: First!";
inline constexpr const char* kRQASInvalidArgumentException = "RQASInvalidArgumentException";
inline constexpr const char* kRQASInvalidArgumentReason = "Try to pass nil as a nonnull argument";

// Raised only when calling code breaks the kit's contract; the kit never
// catches it.
class RQASException : public std::logic_error {
 public:
  // The base is initialised before the members, so both strings are still intact when the what()
  // text is joined; only then are they moved.
  RQASException(std::string name, std::string reason)
      : std::logic_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string name_;
  std::string reason_;
};

class RQASExceptionManager {
 public:
  // Builds the exception without throwing it; that is left to the caller.
  static RQASException exceptionWithName(const std::string& name, const std::string& reason) {
    return RQASException(name, reason);
  }

  // Only nullable types can be "nil": pointers and optionals.
  template <typename T>
  static void assertNonnullArgument(const T* argument) {
    if (argument == nullptr) throwMissing();
  }
  template <typename T>
  static void assertNonnullArgument(const std::shared_ptr<T>& argument) {
    if (!argument) throwMissing();
  }
  // Tests presence alone: an optional holding "" passes.
  template <typename T>
  static void assertNonnullArgument(const std::optional<T>& argument) {
    if (!argument) throwMissing();
  }

 private:
  [[noreturn]] static void throwMissing() {
    throw exceptionWithName(kRQASInvalidArgumentException, kRQASInvalidArgumentReason);
  }
};

}  // namespace qf::accountkit
