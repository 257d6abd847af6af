#include "platform/script/RuleContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "duktape.h"

namespace qf::platform::script {

// Lives for the heap's whole life: the allocator, the deadline check and the
// fatal handler all get it as the heap's user data.
struct RuleContext::Heap {
  duk_context* ctx = nullptr;
  size_t memoryCap = 0;
  size_t used = 0;
  bool refused = false;
  bool armed = false;
  bool timedOut = false;
  std::chrono::steady_clock::time_point deadline;
  std::chrono::milliseconds timeLimit{0};
  // The call's answer, set inside the protected call.
  bool noCheck = false;
  bool result = false;
  int64_t amountFen = 0;
};

namespace {

using Heap = RuleContext::Heap;

// Each block carries its size in front so that frees and reallocations can
// be counted against the cap; the header keeps the block's alignment.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

void* blockOf(void* user) { return user ? static_cast<char*>(user) - kHeader : nullptr; }
size_t sizeOf(void* user) {
  size_t size = 0;
  std::memcpy(&size, blockOf(user), sizeof size);
  return size;
}
void* userOf(void* block, size_t size) {
  std::memcpy(block, &size, sizeof size);
  return static_cast<char*>(block) + kHeader;
}

bool fits(Heap& heap, size_t grow) {
  if (grow > heap.memoryCap || heap.used > heap.memoryCap - grow) {
    heap.refused = true;
    return false;
  }
  return true;
}

void* allocate(void* udata, duk_size_t size) {
  auto& heap = *static_cast<Heap*>(udata);
  if (size > SIZE_MAX - kHeader || !fits(heap, size)) return nullptr;
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  heap.used += size;
  return userOf(block, size);
}

void release(void* udata, void* ptr) {
  if (!ptr) return;
  auto& heap = *static_cast<Heap*>(udata);
  heap.used -= sizeOf(ptr);
  std::free(blockOf(ptr));
}

void* reallocate(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return allocate(udata, size);
  if (size == 0) {
    release(udata, ptr);
    return nullptr;
  }
  auto& heap = *static_cast<Heap*>(udata);
  const size_t old = sizeOf(ptr);
  if (size > SIZE_MAX - kHeader || (size > old && !fits(heap, size - old))) return nullptr;
  void* block = std::realloc(blockOf(ptr), size + kHeader);
  if (!block) return nullptr;
  heap.used = heap.used - old + size;
  return userOf(block, size);
}

// Only reached on an error outside a protected call, which the sandbox never
// makes; the engine's state is then unknown and going on is not safe.
void fatal(void*, const char*) { std::abort(); }

duk_ret_t callCheck(duk_context* ctx, void* udata) {
  auto& heap = *static_cast<Heap*>(udata);
  if (!duk_get_global_string(ctx, "check") || !duk_is_function(ctx, -1)) {
    heap.noCheck = true;
    return 0;
  }
  duk_push_number(ctx, static_cast<duk_double_t>(heap.amountFen));
  duk_call(ctx, 1);
  heap.result = duk_to_boolean(ctx, -1) != 0;
  return 0;
}

void openHeap(Heap& heap) {
  heap.used = 0;
  heap.refused = false;
  heap.ctx = duk_create_heap(allocate, reallocate, release, &heap, fatal);
  if (!heap.ctx) return;
  // The engine's own helper object reaches finalizers and internals; rules
  // need none of it.
  duk_push_global_object(heap.ctx);
  duk_del_prop_string(heap.ctx, -1, "Duktape");
  duk_pop(heap.ctx);
}

void closeHeap(Heap& heap) {
  if (!heap.ctx) return;
  // Anything a rule left to run at teardown stops at once.
  heap.armed = true;
  heap.deadline = std::chrono::steady_clock::now();
  duk_destroy_heap(heap.ctx);
  heap.ctx = nullptr;
  heap.armed = false;
}

}  // namespace

const char* outcomeName(RuleOutcome outcome) {
  switch (outcome) {
    case RuleOutcome::kPass: return "pass";
    case RuleOutcome::kNotUsable: return "not usable";
    case RuleOutcome::kSyntaxError: return "syntax error";
    case RuleOutcome::kException: return "exception";
    case RuleOutcome::kNoCheck: return "no check function";
    case RuleOutcome::kTimeLimit: return "time limit";
    case RuleOutcome::kMemoryCap: return "memory cap";
  }
  return "unknown";
}

RuleContext::RuleContext(std::chrono::milliseconds timeLimit, size_t memoryCap) : heap_(std::make_unique<Heap>()) {
  heap_->timeLimit = timeLimit;
  heap_->memoryCap = memoryCap;
  openHeap(*heap_);
}

RuleContext::~RuleContext() { closeHeap(*heap_); }

bool RuleContext::valid() const { return heap_->ctx != nullptr; }

RuleOutcome RuleContext::evaluateRule(std::string_view script, int64_t amountFen) {
  Heap& heap = *heap_;
  if (!heap.ctx) return RuleOutcome::kMemoryCap;
  duk_context* ctx = heap.ctx;
  auto failure = [&](RuleOutcome otherwise) {
    const RuleOutcome outcome =
        heap.timedOut ? RuleOutcome::kTimeLimit : heap.refused ? RuleOutcome::kMemoryCap : otherwise;
    heap.armed = false;
    duk_set_top(ctx, 0);
    if (outcome == RuleOutcome::kMemoryCap) {
      // A heap at its cap would fail every rule after this one; the next
      // rule starts from a fresh heap instead.
      closeHeap(heap);
      openHeap(*heap_);
    }
    return outcome;
  };
  auto arm = [&] {
    heap.refused = false;
    heap.timedOut = false;
    heap.deadline = std::chrono::steady_clock::now() + heap.timeLimit;
    heap.armed = true;
  };

  arm();
  duk_set_top(ctx, 0);
  duk_push_string(ctx, "rule");
  // A null buffer would make the engine compile the value on the stack
  // instead; an empty view may carry one.
  const char* source = script.empty() ? "" : script.data();
  if (duk_pcompile_lstring_filename(ctx, 0, source, script.size()) != 0) {
    return failure(RuleOutcome::kSyntaxError);
  }
  if (duk_pcall(ctx, 0) != DUK_EXEC_SUCCESS) return failure(RuleOutcome::kException);
  duk_set_top(ctx, 0);

  arm();
  heap.noCheck = false;
  heap.result = false;
  heap.amountFen = amountFen;
  if (duk_safe_call(ctx, callCheck, &heap, 0, 1) != DUK_EXEC_SUCCESS) return failure(RuleOutcome::kException);
  heap.armed = false;
  duk_set_top(ctx, 0);
  if (heap.noCheck) return RuleOutcome::kNoCheck;
  return heap.result ? RuleOutcome::kPass : RuleOutcome::kNotUsable;
}

}  // namespace qf::platform::script

extern "C" int qf_script_deadline_passed(void* udata) {
  auto* heap = static_cast<qf::platform::script::RuleContext::Heap*>(udata);
  if (!heap || !heap->armed) return 0;
  if (std::chrono::steady_clock::now() < heap->deadline) return 0;
  heap->timedOut = true;
  return 1;
}
