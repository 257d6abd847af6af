#include "platform/web/ScriptFiber.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <exception>
#include <mutex>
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
#include <sanitizer/lsan_interface.h>
#endif

namespace qf::uikit {

struct ScriptFiber::State {
  std::function<void()> body;
  void* mapping = nullptr;
  size_t mapped = 0;
  // The unmapped page(s) at the mapping's start.
  size_t guard = 0;
  // The usable stack, above its guard page.
  void* stack = nullptr;
  size_t stackSize = 0;
  ucontext_t fiber{};
  ucontext_t caller{};
  bool started = false;
  bool finished = false;
  // What left the body, for the resume() it ends.
  std::exception_ptr error;
  // The stack of whoever resumed the fiber last, for the address
  // sanitizer's bookkeeping of the switches.
  const void* callerBottom = nullptr;
  size_t callerSize = 0;
};

namespace {

thread_local ScriptFiber* tCurrentFiber = nullptr;
// The running fiber's state, for the fault handler (which cannot reach a
// fiber's private members).
thread_local const ScriptFiber::State* tCurrentState = nullptr;

struct sigaction gPreviousSegv {};
struct sigaction gPreviousBus {};

// Written whole at compile time: the handler below may not format.
struct OverflowMessage {
  std::array<char, 128> text{};
  size_t size = 0;
};
constexpr OverflowMessage kOverflowMessage = [] {
  OverflowMessage message;
  const auto append = [&](std::string_view part) {
    for (char c : part) message.text[message.size++] = c;
  };
  append("qorfinity: a page script's fiber overflowed its stack (");
  std::array<char, 20> digits{};
  size_t count = 0;
  for (size_t mib = ScriptFiber::kStackBytes >> 20; count == 0 || mib != 0; mib /= 10)
    digits[count++] = static_cast<char>('0' + mib % 10);
  while (count > 0) message.text[message.size++] = digits[--count];
  append(" MiB): a script or host call recursed too deep\n");
  return message;
}();

// Runs on the thread's signal stack: the faulting stack has no room left.
// Only async-signal-safe calls here.
void onFault(int signo, siginfo_t* info, void* context) {
  const ScriptFiber::State* state = tCurrentState;
  const auto address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
  const auto guard = reinterpret_cast<uintptr_t>(state ? state->mapping : nullptr);
  if (state && address >= guard && address < guard + state->guard) {
    [[maybe_unused]] auto written = write(STDERR_FILENO, kOverflowMessage.text.data(), kOverflowMessage.size);
  }
  const struct sigaction& previous = signo == SIGBUS ? gPreviousBus : gPreviousSegv;
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
    previous.sa_sigaction(signo, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
    previous.sa_handler(signo);
    return;
  }
  // Back to the default action: the faulting instruction runs again and
  // ends the process with the signal.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signo, &fallback, nullptr);
}

void installFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = &onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &gPreviousSegv);
    sigaction(SIGBUS, &action, &gPreviousBus);
  });
}

// A thread that runs fibers gets a signal stack unless it has one (the
// address sanitizer gives its threads their own).
class SignalStack {
 public:
  void ensure() {
    if (checked_) return;
    checked_ = true;
    stack_t present{};
    if (sigaltstack(nullptr, &present) != 0 || !(present.ss_flags & SS_DISABLE)) return;
    void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t own{};
    own.ss_sp = memory;
    own.ss_size = kBytes;
    if (sigaltstack(&own, nullptr) != 0) {
      munmap(memory, kBytes);
      return;
    }
    memory_ = memory;
  }
  ~SignalStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory_, kBytes);
  }

 private:
  static constexpr size_t kBytes = size_t{64} << 10;
  bool checked_ = false;
  void* memory_ = nullptr;
};

thread_local SignalStack tSignalStack;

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
    // Nothing may unwind past the fiber's first frame: the exception goes
    // on from the resume() on the other side.
    state->error = std::current_exception();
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
  installFaultHandler();
  const long page = sysconf(_SC_PAGESIZE);
  const size_t pageBytes = page > 0 ? static_cast<size_t>(page) : 4096;
  const size_t guard = (kGuardBytes + pageBytes - 1) / pageBytes * pageBytes;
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
  s.guard = guard;
  s.stack = static_cast<char*>(mapping) + guard;
  s.stackSize = kStackBytes;
#if defined(QF_FIBER_ASAN)
  // The leak checker scans thread stacks, not this mapping: what a waiting
  // run's frames hold would read as leaked at exit.
  __lsan_register_root_region(s.stack, s.stackSize);
#endif
}

ScriptFiber::~ScriptFiber() {
  // The owner ends every body it started first; a stack still in use would
  // only leak what its frames hold.
  if (!state_->mapping) return;
#if defined(QF_FIBER_ASAN)
  __lsan_unregister_root_region(state_->stack, state_->stackSize);
  // The next mapping at these addresses must not inherit the frames' marks.
  __asan_unpoison_memory_region(state_->stack, state_->stackSize);
#endif
  munmap(state_->mapping, state_->mapped);
}

bool ScriptFiber::valid() const { return state_->mapping != nullptr; }

bool ScriptFiber::finished() const { return state_->finished; }

ScriptFiber* ScriptFiber::current() { return tCurrentFiber; }

// Apart from resume(): getcontext returns twice, and the optimiser would then
// have to assume the caller's locals clobbered.
[[gnu::noinline]] bool ScriptFiber::prepare(State& s) {
  if (getcontext(&s.fiber) != 0) return false;
  s.fiber.uc_stack.ss_sp = s.stack;
  s.fiber.uc_stack.ss_size = s.stackSize;
  s.fiber.uc_link = nullptr;
  const auto address = reinterpret_cast<uintptr_t>(&s);
  makecontext(&s.fiber, reinterpret_cast<void (*)()>(&fiberEntry), 2, static_cast<unsigned>(address >> 32),
              static_cast<unsigned>(address & 0xffffffffu));
  s.started = true;
  return true;
}

bool ScriptFiber::resume() {
  State& s = *state_;
  if (s.finished || !s.mapping || tCurrentFiber == this) return s.finished;
  if (!s.started && !prepare(s)) return false;
  tSignalStack.ensure();
  ScriptFiber* outer = std::exchange(tCurrentFiber, this);
  const State* outerState = std::exchange(tCurrentState, &s);
  void* fakeStack = nullptr;
  switchingTo(&fakeStack, s.stack, s.stackSize);
  switchContext(s.caller, s.fiber);
  switchedIn(fakeStack, nullptr, nullptr);
  tCurrentFiber = outer;
  tCurrentState = outerState;
  if (s.error) std::rethrow_exception(std::exchange(s.error, nullptr));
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
