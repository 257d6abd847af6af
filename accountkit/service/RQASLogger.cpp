#include "accountkit/service/RQASLogger.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace qf::accountkit {
namespace {

std::atomic<unsigned> gMask{0};
std::atomic<unsigned> gShown{~0u};

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

RQASLogger::Sink& sink() {
  static RQASLogger::Sink s;
  return s;
}

const char* typeName(unsigned type) {
  switch (type) {
    case RQASLogTypeInfo: return "Info";
    case RQASLogTypeWarning: return "Warning";
    case RQASLogTypeError: return "Error";
    default: return "";
  }
}

}  // namespace

void RQASLogger::setLogType(unsigned mask) { gMask.store(mask); }

unsigned RQASLogger::logType() { return gMask.load(); }

void RQASLogger::logWithType(unsigned type, std::string_view message) {
  unsigned expected = 0;
  gMask.compare_exchange_strong(expected, 14u);
  if ((type & gMask.load() & gShown.load()) == 0 || type == RQASLogTypeVerbose) return;
  std::string line = "--- LoginSDK --- \n";
  line += typeName(type);
  line += " --> ";
  line += message;
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sink()) {
    sink()(line);
  } else {
    // One write, so that another process's lines on the same terminal never
    // land inside it; through std::cerr, as the client's other lines.
    line += '\n';
    std::cerr << line << std::flush;
  }
}

void RQASLogger::setShownTypes(unsigned mask) { gShown.store(mask); }

void RQASLogger::setSink(Sink s) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace qf::accountkit
