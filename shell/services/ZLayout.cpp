/*
 * Builds an entry by joining header, message and footer. The header takes the level passed in
 * rather than the shared logger's latest one, so a message logged meanwhile cannot change its
 * label.
 */
#include "shell/services/ZLayout.h"

#include "network/Functions.h"
#include "shell/services/ZLogger.h"

namespace qf::shell {

std::string ZLayout::levelStr(int64_t level) {
  switch (level) {
    case 0: return "Debug";
    case 1: return "Info";
    case 2: return "Warn";
    case 3: return "Error";
    case 4: return "Fatal";
    default: return "";
  }
}

std::string ZLayout::levelStr() const { return levelStr(ZLogger::share().showLevel()); }

// Level 2 puts "Warn" between the dashes; level 7 has no name and leaves only dashes.
std::string ZLayout::header(int64_t level) const { return "\n\n----------" + levelStr(level) + "--------------------\n"; }

std::string ZLayout::footer() const {
  std::string time;
  try {
    time = network::Functions::beijingTimeStr();
  } catch (...) {
    time.clear();  // a footer without time rather than a lost entry
  }
  return "\n-------------------" + time + "\n\n";
}

std::string ZLayout::strOfhandledMessage(const std::string& message, int64_t level) const {
  return header(level) + message + footer();
}

}  // namespace qf::shell
