#include "platform/script/engine/RuleHeap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "duktape.h"
#include "platform/script/engine/ScriptBudget.h"

namespace qf::platform::script {

// Lives for the heap's whole life: the allocator, the deadline check and the
// fatal handler all get its budget as the heap's user data.
struct RuleHeap::Heap : ScriptBudget {
  duk_context* ctx = nullptr;
  std::chrono::milliseconds timeLimit{0};
  std::chrono::steady_clock::time_point countDeadline;
  // The call's answer, set inside the protected call.
  bool noCheck = false;
  bool result = false;
  int64_t amountFen = 0;
};

namespace {

using Heap = RuleHeap::Heap;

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
  heap.ctx = duk_create_heap(ScriptBudget::allocate, ScriptBudget::reallocate, ScriptBudget::release,
                             static_cast<ScriptBudget*>(&heap), fatal);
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
  heap.expire();
  duk_destroy_heap(heap.ctx);
  heap.ctx = nullptr;
  heap.disarm();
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
    case RuleOutcome::kNoHost: return "no script host";
  }
  return "unknown";
}

std::optional<RuleOutcome> ruleOutcomeNamed(std::string_view name) {
  for (auto outcome : {RuleOutcome::kPass, RuleOutcome::kNotUsable, RuleOutcome::kSyntaxError, RuleOutcome::kException,
                       RuleOutcome::kNoCheck, RuleOutcome::kTimeLimit, RuleOutcome::kMemoryCap,
                       RuleOutcome::kNoHost})
    if (name == outcomeName(outcome)) return outcome;
  return std::nullopt;
}

RuleHeap::RuleHeap(std::chrono::milliseconds timeLimit, size_t memoryCap, std::chrono::milliseconds countBudget,
                         size_t textCap, size_t listCap, ScriptBudget::Clock clock)
    : heap_(std::make_unique<Heap>()) {
  heap_->timeLimit = timeLimit;
  heap_->memoryCap = memoryCap;
  heap_->textCap = textCap;
  heap_->listCap = listCap;
  heap_->clock = std::move(clock);
  heap_->countDeadline = heap_->now() + countBudget;
  openHeap(*heap_);
}

RuleHeap::~RuleHeap() { closeHeap(*heap_); }

bool RuleHeap::budgetSpent() const { return heap_->now() >= heap_->countDeadline; }

bool RuleHeap::valid() const { return heap_->ctx != nullptr; }

const ScriptBudget& RuleHeap::budget() const { return *heap_; }

RuleOutcome RuleHeap::evaluateRule(std::string_view script, int64_t amountFen) {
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
  // Each run gets its own limit, cut short by what is left of the count's.
  auto arm = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(heap.countDeadline - heap.now());
    if (left <= std::chrono::milliseconds::zero()) return false;
    heap.arm(std::min(heap.timeLimit, left));
    return true;
  };

  if (!arm()) return RuleOutcome::kTimeLimit;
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

  if (!arm()) {
    duk_set_top(ctx, 0);
    return RuleOutcome::kTimeLimit;
  }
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
