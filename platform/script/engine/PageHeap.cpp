#include "platform/script/engine/PageHeap.h"

#include <cstdlib>
#include <exception>

#include "duktape.h"

#include "platform/runtime/BoundedJson.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform::script {

struct PageHeap::Heap : ScriptBudget {
  duk_context* ctx = nullptr;
  std::chrono::milliseconds timeLimit{0};
  int depth = 0;
  std::vector<HostFunction> functions;
  // A host function's answer (JSON text, or an error message), kept here so
  // the engine's frames that throw hold no C++ object of their own.
  std::string hostAnswer;
  // The time a paused run has left, when its pause began and how long the
  // run's pauses took so far.
  std::optional<std::chrono::steady_clock::duration> pausedLeft;
  std::chrono::steady_clock::time_point pausedAt;
  std::chrono::steady_clock::duration pausedTotal{};
  PageHeap::ScriptEnded scriptEnded;
};

namespace {

using HeapState = PageHeap::Heap;

enum HostAnswer { kAnswerUndefined = 0, kAnswerValue = 1, kAnswerError = 2 };

HeapState& pageHeapOf(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<HeapState*>(static_cast<ScriptBudget*>(functions.udata));
}

// The heap's state is unknown after an error outside a protected call,
// which this context never makes.
void pageFatal(void*, const char*) { std::abort(); }

// The engine keeps characters beyond the basic plane as surrogate pairs,
// each written as its own three bytes; everything outside sees UTF-8, where
// such a pair is one four-byte character. A lone surrogate becomes U+FFFD.
std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto surrogate = [&](size_t i) -> int {
    if (i + 3 > text.size()) return 0;
    const auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]),
               b2 = static_cast<unsigned char>(text[i + 2]);
    if (b0 != 0xED || b1 < 0xA0 || (b2 & 0xC0) != 0x80) return 0;
    return 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  };
  // Only a lead byte 0xED can start a surrogate: what lies between two of
  // them is copied whole (values of mebibytes cross here).
  for (size_t i = 0; i < text.size();) {
    const size_t lead = text.find('\xED', i);
    if (lead == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, lead - i));
    i = lead;
    const int high = surrogate(i);
    if (!high) {
      out += text[i++];
      continue;
    }
    const int low = surrogate(i + 3);
    if (high < 0xDC00 && low >= 0xDC00) {
      const int code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
      i += 6;
    } else {
      out += "\xEF\xBF\xBD";
      i += 3;
    }
  }
  return out;
}

std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// All C++ work of a host call happens here, so that the engine frame around
// it can throw without skipping a destructor.
int invokeHost(HeapState& heap, int index, const char* arguments, size_t length) {
  heap.hostAnswer.clear();
  try {
    if (index < 0 || static_cast<size_t>(index) >= heap.functions.size()) throw PageScriptError{"no such function"};
    // Copies: a nested run may define another function meanwhile.
    PageHeap::HostFunction function = heap.functions[static_cast<size_t>(index)];
    std::string problem;
    auto parsed = BoundedJson::parse(toUtf8(std::string_view(arguments, length)), &problem);
    if (!parsed) throw PageScriptError{"the arguments' text " + problem};
    auto answer = function(*parsed);
    if (!answer) return kAnswerUndefined;
    heap.hostAnswer = jsonText(*answer);
    return kAnswerValue;
  } catch (const PageScriptError& error) {
    heap.hostAnswer = error.message;
  } catch (const std::exception& error) {
    heap.hostAnswer = std::string("host function failed: ") + error.what();
  } catch (...) {
    heap.hostAnswer = "host function failed";
  }
  return kAnswerError;
}

duk_ret_t hostCall(duk_context* ctx) {
  HeapState& heap = pageHeapOf(ctx);
  const duk_idx_t count = duk_get_top(ctx);
  duk_push_array(ctx);
  for (duk_idx_t i = 0; i < count; ++i) {
    duk_dup(ctx, i);
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  duk_json_encode(ctx, -1);
  duk_size_t length = 0;
  const char* arguments = duk_get_lstring(ctx, -1, &length);
  const int kind = invokeHost(heap, duk_get_current_magic(ctx), arguments ? arguments : "[]", arguments ? length : 2);
  if (kind == kAnswerUndefined) return 0;
  duk_push_lstring(ctx, heap.hostAnswer.data(), heap.hostAnswer.size());
  if (kind == kAnswerError) {
    duk_error(ctx, DUK_ERR_ERROR, "%s", duk_get_string(ctx, -1));
  }
  duk_json_decode(ctx, -1);
  return 1;
}

enum DefineKind { kDefineFunction, kDefineValue, kDefineGetter, kDefineAlias };

struct DefineJob {
  const std::vector<std::string>* steps = nullptr;
  DefineKind kind = kDefineValue;
  int magic = 0;
  const std::string* json = nullptr;
  bool refused = false;
};

duk_ret_t defineStep(duk_context* ctx, void* udata) {
  auto& job = *static_cast<DefineJob*>(udata);
  const auto& steps = *job.steps;
  duk_push_global_object(ctx);
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    const char* key = steps[i].c_str();
    duk_get_prop_string(ctx, -1, key);
    if (duk_is_undefined(ctx, -1)) {
      duk_pop(ctx);
      duk_push_object(ctx);
      duk_dup_top(ctx);
      duk_put_prop_string(ctx, -3, key);
    } else if (!duk_is_object(ctx, -1)) {
      job.refused = true;
      return 0;
    }
    duk_remove(ctx, -2);
  }
  const char* last = steps.back().c_str();
  switch (job.kind) {
    case kDefineFunction:
      duk_push_c_function(ctx, hostCall, DUK_VARARGS);
      duk_set_magic(ctx, -1, job.magic);
      duk_put_prop_string(ctx, -2, last);
      break;
    case kDefineValue:
      duk_push_lstring(ctx, job.json->data(), job.json->size());
      duk_json_decode(ctx, -1);
      duk_put_prop_string(ctx, -2, last);
      break;
    case kDefineGetter:
      duk_push_string(ctx, last);
      duk_push_c_function(ctx, hostCall, 0);
      duk_set_magic(ctx, -1, job.magic);
      duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
      break;
    case kDefineAlias:
      duk_push_global_object(ctx);
      duk_put_prop_string(ctx, -2, last);
      break;
  }
  return 0;
}

enum RunStage { kStageCompile, kStageCall, kStageDone };

struct RunJob {
  const char* source = "";
  size_t length = 0;
  RunStage stage = kStageCompile;
  // The value's JSON was refused memory (past the text cap or the heap's).
  bool valueRefused = false;
};

duk_ret_t encodeTop(duk_context* ctx, void*) {
  duk_json_encode(ctx, -1);
  return 1;
}

// Leaves [value or error, JSON text or undefined].
duk_ret_t runStep(duk_context* ctx, void* udata) {
  auto& job = *static_cast<RunJob*>(udata);
  duk_push_string(ctx, "page");
  if (duk_pcompile_lstring_filename(ctx, 0, job.source, job.length) != 0) {
    duk_push_undefined(ctx);
    return 2;
  }
  job.stage = kStageCall;
  if (duk_pcall(ctx, 0) != DUK_EXEC_SUCCESS) {
    duk_push_undefined(ctx);
    return 2;
  }
  job.stage = kStageDone;
  // A refusal the script caught earlier is not this one.
  auto& heap = pageHeapOf(ctx);
  heap.refused = false;
  duk_dup_top(ctx);
  if (duk_safe_call(ctx, encodeTop, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
    job.valueRefused = heap.refused;
    duk_pop(ctx);
    duk_push_undefined(ctx);
  }
  return 2;
}

// Turns a run's value, two below the top, into its text in place
// (String(value), or the error's text when the page's own toString throws:
// that is the script's part); false when memory for it was refused.
bool textOf(HeapState& heap, duk_context* ctx) {
  if (duk_is_undefined(ctx, -2) || duk_is_string(ctx, -2)) return true;
  heap.refused = false;
  duk_safe_to_lstring(ctx, -2, nullptr);
  return !heap.refused;
}

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> steps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) dot = path.size();
    steps.emplace_back(path.substr(start, dot - start));
    if (steps.back().empty()) return {};
    start = dot + 1;
  }
  return steps;
}

}  // namespace


PageHeap::PageHeap(PageLimits limits) : heap_(std::make_unique<Heap>()) {
  Heap& heap = *heap_;
  heap.memoryCap = limits.memoryCap;
  heap.timeLimit = limits.timeLimit;
  heap.textCap = limits.textCap;
  heap.listCap = limits.listCap;
  heap.clock = std::move(limits.clock);
  heap.ctx = duk_create_heap(ScriptBudget::allocate, ScriptBudget::reallocate, ScriptBudget::release,
                             static_cast<ScriptBudget*>(&heap), pageFatal);
  if (!heap.ctx) return;
  // The engine's own helper object reaches finalizers and internals; pages
  // get none of it.
  duk_push_global_object(heap.ctx);
  duk_del_prop_string(heap.ctx, -1, "Duktape");
  duk_pop(heap.ctx);
}

PageHeap::~PageHeap() {
  Heap& heap = *heap_;
  if (!heap.ctx) return;
  // Anything a page left to run at teardown stops at once.
  heap.expire();
  duk_destroy_heap(heap.ctx);
  heap.ctx = nullptr;
}

bool PageHeap::valid() const { return heap_->ctx != nullptr; }

const ScriptBudget& PageHeap::budget() const { return *heap_; }

namespace {

bool runDefine(HeapState& heap, DefineJob& job) {
  if (!heap.ctx || job.steps->empty()) return false;
  const bool outer = heap.depth == 0;
  if (outer) heap.arm(heap.timeLimit);
  const duk_idx_t top = duk_get_top(heap.ctx);
  const bool done = duk_safe_call(heap.ctx, defineStep, &job, 0, 1) == DUK_EXEC_SUCCESS;
  duk_set_top(heap.ctx, top);
  if (outer) heap.disarm();
  return done && !job.refused;
}

}  // namespace

bool PageHeap::defineFunction(std::string_view path, HostFunction function) {
  auto steps = splitPath(path);
  if (steps.empty() || !function || heap_->functions.size() >= 0x7fff) return false;
  heap_->functions.push_back(std::move(function));
  DefineJob job{&steps, kDefineFunction, static_cast<int>(heap_->functions.size() - 1), nullptr, false};
  return runDefine(*heap_, job);
}

bool PageHeap::defineGetter(std::string_view path, HostFunction getter) {
  auto steps = splitPath(path);
  if (steps.empty() || !getter || heap_->functions.size() >= 0x7fff) return false;
  heap_->functions.push_back(std::move(getter));
  DefineJob job{&steps, kDefineGetter, static_cast<int>(heap_->functions.size() - 1), nullptr, false};
  return runDefine(*heap_, job);
}

bool PageHeap::defineValue(std::string_view path, const nlohmann::json& value) {
  auto steps = splitPath(path);
  if (steps.empty()) return false;
  const std::string text = jsonText(value);
  DefineJob job{&steps, kDefineValue, 0, &text, false};
  return runDefine(*heap_, job);
}

bool PageHeap::defineGlobalAlias(std::string_view name) {
  auto steps = splitPath(name);
  if (steps.size() != 1) return false;
  DefineJob job{&steps, kDefineAlias, 0, nullptr, false};
  return runDefine(*heap_, job);
}

void PageHeap::onScriptEnded(ScriptEnded ended) { heap_->scriptEnded = std::move(ended); }

void PageHeap::pauseRunClock() {
  Heap& heap = *heap_;
  if (!heap.armed || heap.pausedLeft || heap.deadline == std::chrono::steady_clock::time_point::min()) return;
  heap.pausedAt = heap.now();
  heap.pausedLeft = heap.deadline - heap.pausedAt;
  heap.disarm();
}

void PageHeap::resumeRunClock() {
  Heap& heap = *heap_;
  if (!heap.pausedLeft) return;
  const auto left = *heap.pausedLeft;
  heap.pausedLeft.reset();
  // Expired meanwhile (teardown): stays expired.
  if (heap.armed) return;
  const auto now = heap.now();
  heap.pausedTotal += now - heap.pausedAt;
  heap.deadline = now + left;
  heap.armed = true;
}

PageRunResult PageHeap::run(std::string_view script) { return run(script, nullptr); }

PageRunResult PageHeap::run(std::string_view script, RawValue* raw) {
  Heap& heap = *heap_;
  PageRunResult result;
  if (!heap.ctx) {
    result.status = PageRunStatus::kMemoryCap;
    result.error = "the page has no script heap";
    return result;
  }
  duk_context* ctx = heap.ctx;
  const bool outer = heap.depth == 0;
  std::chrono::steady_clock::time_point started;
  if (outer) {
    heap.arm(heap.timeLimit);
    started = heap.now();
    heap.pausedTotal = {};
  }
  bool measured = false;
  ++heap.depth;
  const duk_idx_t top = duk_get_top(ctx);
  RunJob job;
  // A null buffer would make the engine compile the value on the stack
  // instead; an empty view may carry one.
  job.source = script.empty() ? "" : script.data();
  job.length = script.size();
  const bool stepped = duk_safe_call(ctx, runStep, &job, 0, 2) == DUK_EXEC_SUCCESS;
  // A nested run that ran out of time spent the outer run's time too.
  if (!stepped || job.stage != kStageDone || heap.timedOut) {
    result.status = heap.timedOut   ? PageRunStatus::kTimeLimit
                    : heap.refused  ? PageRunStatus::kMemoryCap
                    : stepped && job.stage == kStageCompile ? PageRunStatus::kSyntaxError
                                                            : PageRunStatus::kException;
    if (result.status == PageRunStatus::kTimeLimit || result.status == PageRunStatus::kMemoryCap) {
      result.error = pageRunStatusName(result.status);
    } else {
      // The error is the first of the two values either way.
      duk_size_t length = 0;
      const char* text = duk_safe_to_lstring(ctx, -2, &length);
      result.error = text ? toUtf8(std::string_view(text, length)) : std::string(pageRunStatusName(result.status));
    }
  } else if (const bool isText = duk_is_string(ctx, -2); job.valueRefused || !textOf(heap, ctx)) {
    // A value that cannot be written out fails its run: "ok" with nothing
    // would pass for a run that returned undefined.
    result.status = PageRunStatus::kMemoryCap;
    result.error = kValueTooLargeError;
  } else {
    duk_size_t textLength = 0;
    const char* text = duk_is_undefined(ctx, -2) ? nullptr : duk_get_lstring(ctx, -2, &textLength);
    duk_size_t jsonLength = 0;
    const char* json = duk_is_string(ctx, -1) ? duk_get_lstring(ctx, -1, &jsonLength) : nullptr;
    if (outer) {
      // What is left is the value's conversion, which costs by its size.
      heap.disarm();
      result.heapTime = heap.now() - started - heap.pausedTotal;
      measured = true;
      if (heap.scriptEnded) heap.scriptEnded();
    }
    if (raw) {
      // Handed on as the engine wrote it: the reader on the other side
      // parses it once, as part of its frame.
      raw->textIsValue = isText;
      if (text && !isText) result.text = toUtf8(std::string_view(text, textLength));
      if (json) {
        std::string value = toUtf8(std::string_view(json, jsonLength));
        if (value.size() > BoundedJson::Options{}.maxBytes) {
          Runtime::report(Runtime::Severity::Warning, "page script: the value is larger than " +
                                                          std::to_string(BoundedJson::Options{}.maxBytes) +
                                                          " bytes; left out");
        } else if (BoundedJson::nestedTooDeeply(value, raw->maxDepth)) {
          Runtime::report(Runtime::Severity::Warning, "page script: the value is nested deeper than " +
                                                          std::to_string(raw->maxDepth) + " levels; left out");
        } else {
          raw->json = std::move(value);
        }
      }
    } else if (text) {
      result.text = toUtf8(std::string_view(text, textLength));
    }
    if (json && !raw) {
      std::string problem;
      auto parsed = BoundedJson::parse(toUtf8(std::string_view(json, jsonLength)), &problem);
      if (parsed) {
        result.value = std::move(parsed);
      } else {
        Runtime::report(Runtime::Severity::Warning, "page script: the value " + problem + "; left out");
      }
    }
  }
  duk_set_top(ctx, top);
  --heap.depth;
  if (outer && !measured) {
    heap.disarm();
    result.heapTime = heap.now() - started - heap.pausedTotal;
  }
  return result;
}

}  // namespace qf::platform::script
