// The collector's configuration reply: the poll's steps after the transport.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSandbox.h"
#include "tracker/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  // A repeated reply is skipped; a fresh process state lets every input in.
  qf::tracker::Config::reset();
  qf::tracker::Config::takeReply(std::string(qf::fuzz::textOf(data, size)));
  return 0;
}
