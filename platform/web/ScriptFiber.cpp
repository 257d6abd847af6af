#include "platform/web/ScriptFiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define QF_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_FIBER_ASAN 1
#endif
#endif
#if defined(QF_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace qf::uikit {

struct ScriptFiber::State {
  std::function<void()> body;
  void* mapping = nullptr;
  size_t mapped = 0;
  // The usable stack, above its guard page.
  void* stack = nullptr;
  size_t stackSize = 0;
  ucontext_t fiber{};
  ucontext_t caller{};
  bool started = false;
  bool finished = false;
  // The stack of whoever resumed the fiber last, for the address
  // sanitizer's bookkeeping of the switches.
  const void* callerBottom = nullptr;
  size_t callerSize = 0;
};

namespace {

thread_local ScriptFiber* tCurrentFiber = nullptr;

void switchingTo([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] size_t size) {
#if defined(QF_FIBER_ASAN)
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

void switchedIn([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
                [[maybe_unused]] size_t* oldSize) {
#if defined(QF_FIBER_ASAN)
  __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#endif
}

// Saves the running context in `from` and continues `to`; `from` goes on
// from here when something switches back to it. The pair of calls does
// what swapcontext does, without the address sanitizer's interceptor of
// it, which warns once per process though the switches here are annotated.
void switchContext(ucontext_t& from, const ucontext_t& to) {
  volatile bool back = false;
  getcontext(&from);
  if (back) return;
  back = true;
  setcontext(&to);
}

void fiberEntry(unsigned high, unsigned low) {
  auto* state = reinterpret_cast<ScriptFiber::State*>((static_cast<uintptr_t>(high) << 32) | low);
  switchedIn(nullptr, &state->callerBottom, &state->callerSize);
  try {
    state->body();
  } catch (...) {
    // Nothing may unwind past the fiber's first frame.
    std::fputs("qorfinity: a page script's fiber ended with an exception\n", stderr);
    std::terminate();
  }
  state->body = nullptr;
  state->finished = true;
  // The fiber's stack is done with: no fake frames to keep.
  switchingTo(nullptr, state->callerBottom, state->callerSize);
  setcontext(&state->caller);
}

}  // namespace

ScriptFiber::ScriptFiber(std::function<void()> body) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.body = std::move(body);
  const long page = sysconf(_SC_PAGESIZE);
  const size_t guard = page > 0 ? static_cast<size_t>(page) : 4096;
  void* mapping = mmap(nullptr, kStackBytes + guard, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return;
  // A run that goes too deep faults on the guard instead of writing past it.
  if (mprotect(mapping, guard, PROT_NONE) != 0) {
    munmap(mapping, kStackBytes + guard);
    return;
  }
  s.mapping = mapping;
  s.mapped = kStackBytes + guard;
  s.stack = static_cast<char*>(mapping) + guard;
  s.stackSize = kStackBytes;
}

ScriptFiber::~ScriptFiber() {
  // The owner ends every body it started first; a stack still in use would
  // only leak what its frames hold.
  if (!state_->mapping) return;
#if defined(QF_FIBER_ASAN)
  // The next mapping at these addresses must not inherit the frames' marks.
  __asan_unpoison_memory_region(state_->stack, state_->stackSize);
#endif
  munmap(state_->mapping, state_->mapped);
}

bool ScriptFiber::valid() const { return state_->mapping != nullptr; }

bool ScriptFiber::finished() const { return state_->finished; }

ScriptFiber* ScriptFiber::current() { return tCurrentFiber; }

bool ScriptFiber::resume() {
  State& s = *state_;
  if (s.finished || !s.mapping || tCurrentFiber == this) return s.finished;
  if (!s.started) {
    if (getcontext(&s.fiber) != 0) return false;
    s.fiber.uc_stack.ss_sp = s.stack;
    s.fiber.uc_stack.ss_size = s.stackSize;
    s.fiber.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(&s);
    makecontext(&s.fiber, reinterpret_cast<void (*)()>(&fiberEntry), 2, static_cast<unsigned>(address >> 32),
                static_cast<unsigned>(address & 0xffffffffu));
    s.started = true;
  }
  ScriptFiber* outer = std::exchange(tCurrentFiber, this);
  void* fakeStack = nullptr;
  switchingTo(&fakeStack, s.stack, s.stackSize);
  switchContext(s.caller, s.fiber);
  switchedIn(fakeStack, nullptr, nullptr);
  tCurrentFiber = outer;
  return s.finished;
}

void ScriptFiber::suspend() {
  State& s = *state_;
  if (tCurrentFiber != this) return;
  void* fakeStack = nullptr;
  switchingTo(&fakeStack, s.callerBottom, s.callerSize);
  switchContext(s.fiber, s.caller);
  switchedIn(fakeStack, &s.callerBottom, &s.callerSize);
}

}  // namespace qf::uikit
