/*
 * Keeps one shared flags object for the whole process, with reads and swaps under the same mutex.
 */
#include "features/cards/base/CardUserFlags.h"

#include <mutex>

namespace qf::cards {

namespace {

std::mutex& cardFlagsMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<CardUserFlags>& installedCardFlags() {
  static std::shared_ptr<CardUserFlags> flags = std::make_shared<CardUserFlags>();
  return flags;
}

}  // namespace

void setCardUserFlags(std::shared_ptr<CardUserFlags> flags) {
  std::lock_guard lock(cardFlagsMutex());
  // A null argument becomes a fresh default, so readers of cardUserFlags can use the result
  // without a null check.
  installedCardFlags() = flags ? std::move(flags) : std::make_shared<CardUserFlags>();
}

std::shared_ptr<CardUserFlags> cardUserFlags() {
  std::lock_guard lock(cardFlagsMutex());
  return installedCardFlags();
}

}  // namespace qf::cards
