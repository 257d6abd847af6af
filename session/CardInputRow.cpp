/*
 * Makes form rows through a factory installed at run time, so this code needs no knowledge of the
 * concrete row.
 */
#include "session/CardInputRow.h"

#include <mutex>

namespace qf::session {
namespace {

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
CardInputRow::Factory& factory() {
  static CardInputRow::Factory f;
  return f;
}

}  // namespace

void CardInputRow::setFactory(Factory f) {
  std::lock_guard lock(factoryMutex());
  factory() = std::move(f);
}

std::shared_ptr<CardInputRow> CardInputRow::initWithTopOff(double y) {
  Factory f;
  {
    std::lock_guard lock(factoryMutex());
    // Copied out so the maker runs without the lock; one that called `setFactory` itself would
    // otherwise deadlock.
    f = factory();
  }
  return f ? f(y) : nullptr;
}

}  // namespace qf::session
