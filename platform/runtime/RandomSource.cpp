/*
 * Hands out random numbers from one process-wide Mersenne Twister while a seed is set, and from
 * the crypto module otherwise. One mutex guards the generator and whether it exists, so threads
 * share a single sequence and the order of their calls decides which value each gets.
 */
#include "platform/runtime/RandomSource.h"

#include <cstring>
#include <mutex>
#include <random>

#include "platform/crypto/Crypto.h"

namespace qf::platform {

namespace {

struct SeededSequence {
  std::mutex mutex;
  std::optional<std::mt19937> generator;
};

SeededSequence& seededSequence() {
  static SeededSequence sequence;
  return sequence;
}

}  // namespace

uint32_t RandomSource::next() {
  {
    auto& sequence = seededSequence();
    std::lock_guard lock(sequence.mutex);
    if (sequence.generator) return static_cast<uint32_t>((*sequence.generator)());
  }
  const auto bytes = crypto::randomBytes(sizeof(uint32_t));
  uint32_t value = 0;
  // The generator failing leaves 0, never a weak guess presented as random.
  if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

uint32_t RandomSource::below(uint32_t bound) { return bound == 0 ? 0 : next() % bound; }

void RandomSource::seed(std::optional<uint64_t> seed) {
  auto& sequence = seededSequence();
  std::lock_guard lock(sequence.mutex);
  if (!seed) {
    sequence.generator.reset();
    return;
  }
  std::seed_seq words{static_cast<uint32_t>(*seed), static_cast<uint32_t>(*seed >> 32)};
  // Setting the same seed again restarts its sequence from the beginning.
  sequence.generator.emplace(words);
}

}  // namespace qf::platform
