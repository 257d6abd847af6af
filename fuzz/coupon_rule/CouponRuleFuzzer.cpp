// Coupon rules as a server sends them, run as the buying flow runs one
// count: a fresh rule context with the flow's own time limit and memory cap,
// the count's scripts one after another in it, each with the amount.
// Bytes 0-7: the amount in fen (little-endian); the rest: up to four rule
// scripts separated by NUL bytes.
//
// What must hold for every input, besides not crashing: no evaluation runs
// much past the time limit, and the heap never grows much past the cap (the
// engine's blocks carry a small header the cap does not count, hence the
// margin; a cap that does not hold grows without bound).

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/script/engine/RuleHeap.h"

namespace {

using qf::platform::script::RuleHeap;

constexpr auto kTimeLimit = RuleHeap::kDefaultTimeLimit;
constexpr size_t kMemoryCap = RuleHeap::kDefaultMemoryCap;
constexpr auto kTimeMargin = std::chrono::seconds(2);
constexpr size_t kMemoryMargin = kMemoryCap + 4 * 1024 * 1024;
constexpr int kMaxScripts = 4;

std::atomic<bool> measuring{false};
std::atomic<size_t> peakBytes{0};

// Runs on every allocation of the process; only reads the allocator's count.
void onMalloc(const volatile void*, size_t) {
  if (!measuring.load(std::memory_order_relaxed)) return;
  const size_t now = __sanitizer_get_current_allocated_bytes();
  size_t seen = peakBytes.load(std::memory_order_relaxed);
  while (now > seen && !peakBytes.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}
void onFree(const volatile void*) {}

[[noreturn]] void capBroken(const char* what, long long figure) {
  std::fprintf(stderr, "coupon rule ran past its %s: %lld\n", what, figure);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(int64_t)) return 0;
  int64_t amount = 0;
  std::memcpy(&amount, data, sizeof amount);
  std::string_view rest(reinterpret_cast<const char*>(data) + sizeof amount, size - sizeof amount);

  const size_t base = __sanitizer_get_current_allocated_bytes();
  peakBytes = base;
  measuring = true;
  {
    RuleHeap context(kTimeLimit, kMemoryCap);
    for (int i = 0; i < kMaxScripts && !rest.empty(); ++i) {
      const size_t end = rest.find('\0');
      const std::string_view script = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const auto start = std::chrono::steady_clock::now();
      (void)context.evaluateRule(script, amount);
      // The limit covers the script and the call to `check` each.
      const auto took = std::chrono::steady_clock::now() - start;
      if (took > 2 * kTimeLimit + kTimeMargin) {
        capBroken("time limit (ms)",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
      }
    }
  }
  measuring = false;
  if (peakBytes - base > kMemoryCap + kMemoryMargin) {
    capBroken("memory cap (bytes)", static_cast<long long>(peakBytes - base));
  }
  return 0;
}
