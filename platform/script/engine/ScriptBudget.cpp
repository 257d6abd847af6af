#include "platform/script/engine/ScriptBudget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qf::platform::script {
namespace {

// Each block carries its size in front so that frees and reallocations can
// be counted against the cap; the header keeps the block's alignment.
constexpr size_t kBlockHeader =
    alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

void* blockOf(void* user) { return user ? static_cast<char*>(user) - kBlockHeader : nullptr; }
size_t blockSize(void* user) {
  size_t size = 0;
  std::memcpy(&size, blockOf(user), sizeof size);
  return size;
}
void* userOf(void* block, size_t size) {
  std::memcpy(block, &size, sizeof size);
  return static_cast<char*>(block) + kBlockHeader;
}

// Each allocation is charged a unit: native work that allocates as it goes
// meets the deadline every 65,536 allocations even where no charge of its
// own was written, and past the deadline an armed heap gets nothing more,
// which ends the call that asked.
constexpr size_t kAllocationUnits = 1;

bool pastDeadline(ScriptBudget& budget) {
  if (budget.armed && budget.timedOut) return true;
  return budget.spend(kAllocationUnits);
}

bool fits(ScriptBudget& budget, size_t grow) {
  if (grow > budget.memoryCap || budget.used > budget.memoryCap - grow) {
    budget.refused = true;
    return false;
  }
  return true;
}

}  // namespace

void ScriptBudget::arm(std::chrono::milliseconds limit) {
  refused = false;
  timedOut = false;
  workSinceCheck = 0;
  workPastDeadline = 0;
  collectionsPastDeadline = 0;
  deadline = now() + limit;
  armed = true;
}

void ScriptBudget::expire() {
  armed = true;
  deadline = std::chrono::steady_clock::time_point::min();
}

bool ScriptBudget::deadlinePassed() {
  if (!armed) return false;
  longestStretch = std::max(longestStretch, workSinceCheck);
  workSinceCheck = 0;
  if (deadline != std::chrono::steady_clock::time_point::min() && now() < deadline) return false;
  timedOut = true;
  return true;
}

bool ScriptBudget::spend(size_t units) {
  if (!armed) return false;
  workCharged += units;
  if (timedOut) {
    workPastDeadline += units;
    return true;
  }
  workSinceCheck = units > SIZE_MAX - workSinceCheck ? SIZE_MAX : workSinceCheck + units;
  return workSinceCheck >= workQuantum && deadlinePassed();
}

void* ScriptBudget::allocate(void* udata, size_t size) {
  auto& budget = *static_cast<ScriptBudget*>(udata);
  if (size > SIZE_MAX - kBlockHeader || !fits(budget, size) || pastDeadline(budget)) return nullptr;
  // A zero-size block still gets a byte, so the pointer handed out lies
  // inside the block it stands for: one past its end would look to the leak
  // checker like no pointer to it at all.
  void* block = std::malloc(std::max<size_t>(size, 1) + kBlockHeader);
  if (!block) return nullptr;
  budget.used += size;
  return userOf(block, size);
}

void ScriptBudget::release(void* udata, void* ptr) {
  if (!ptr) return;
  auto& budget = *static_cast<ScriptBudget*>(udata);
  budget.used -= blockSize(ptr);
  std::free(blockOf(ptr));
}

void* ScriptBudget::reallocate(void* udata, void* ptr, size_t size) {
  if (!ptr) return allocate(udata, size);
  if (size == 0) {
    release(udata, ptr);
    return nullptr;
  }
  auto& budget = *static_cast<ScriptBudget*>(udata);
  const size_t old = blockSize(ptr);
  // A block that shrinks is never refused: unwinding a timed-out run does.
  if (size > SIZE_MAX - kBlockHeader || (size > old && (!fits(budget, size - old) || pastDeadline(budget)))) {
    return nullptr;
  }
  void* block = std::realloc(blockOf(ptr), size + kBlockHeader);
  if (!block) return nullptr;
  budget.used = budget.used - old + size;
  return userOf(block, size);
}

ScriptBudget::Clock HostClock::make() const {
  if (!step) return {};
  auto ticks = std::make_shared<int64_t>(0);
  return [ticks, step = *step] {
    *ticks += step.count();
    return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(*ticks);
  };
}

}  // namespace qf::platform::script

extern "C" int qf_script_deadline_passed(void* udata) {
  auto* budget = static_cast<qf::platform::script::ScriptBudget*>(udata);
  return budget && budget->deadlinePassed() ? 1 : 0;
}

extern "C" int qf_script_spend(void* udata, unsigned long units) {
  auto* budget = static_cast<qf::platform::script::ScriptBudget*>(udata);
  return budget && budget->spend(units) ? 1 : 0;
}

extern "C" int qf_script_past_deadline(void* udata) {
  auto* budget = static_cast<qf::platform::script::ScriptBudget*>(udata);
  return budget && budget->armed && budget->timedOut ? 1 : 0;
}

extern "C" void qf_script_collecting(void* udata) {
  auto* budget = static_cast<qf::platform::script::ScriptBudget*>(udata);
  if (!budget) return;
  ++budget->collections;
  if (budget->armed && budget->timedOut) ++budget->collectionsPastDeadline;
}

extern "C" int qf_script_text_fits(void* udata, unsigned long bytes) {
  auto* budget = static_cast<qf::platform::script::ScriptBudget*>(udata);
  if (!budget || bytes <= budget->textCap) return 1;
  budget->refused = true;
  return 0;
}

extern "C" int qf_script_list_fits(void* udata, unsigned long length) {
  auto* budget = static_cast<qf::platform::script::ScriptBudget*>(udata);
  if (!budget || length <= budget->listCap) return 1;
  budget->refused = true;
  return 0;
}
