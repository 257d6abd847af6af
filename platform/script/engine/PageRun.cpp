/*
 * Turns a run's status into a fixed text and back, with one switch holding the texts for both
 * directions.
 */
#include "platform/script/engine/PageRun.h"

namespace qf::platform::script {

const char* pageRunStatusName(PageRunStatus status) {
  switch (status) {
    case PageRunStatus::kOk: return "ok";
    case PageRunStatus::kSyntaxError: return "syntax error";
    case PageRunStatus::kException: return "exception";
    case PageRunStatus::kTimeLimit: return "time limit";
    case PageRunStatus::kMemoryCap: return "memory cap";
    case PageRunStatus::kWaiting: return "waiting";
    case PageRunStatus::kNoHost: return "no script host";
  }
  // Reached only by a value outside the enumerators; the reverse lookup answers none for this
  // text.
  return "unknown";
}

std::optional<PageRunStatus> pageRunStatusNamed(std::string_view name) {
  // A new status must be added here too, or its name would not be found; "time limit" matches at
  // the fourth entry.
  for (auto status : {PageRunStatus::kOk, PageRunStatus::kSyntaxError, PageRunStatus::kException,
                      PageRunStatus::kTimeLimit, PageRunStatus::kMemoryCap, PageRunStatus::kWaiting,
                      PageRunStatus::kNoHost})
    if (name == pageRunStatusName(status)) return status;
  return std::nullopt;
}

}  // namespace qf::platform::script
