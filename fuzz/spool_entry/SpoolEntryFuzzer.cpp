// A spool file as another run (or anything else) left it: the first byte picks
// the message type directory, the rest is the file. Only the walk's read and
// parse step runs; nothing is sent.

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz/support/FuzzSandbox.h"
#include "tracker/MsgProc.h"

using qf::tracker::MsgProc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = qf::fuzz::fuzzSandbox();
  if (size == 0) return 0;
  const int type = data[0] % MsgProc::kSpoolTypeCount;
  const auto file = root / "spool" / "1";
  qf::fuzz::writeFile(file, qf::fuzz::textOf(data + 1, size - 1));
  std::ifstream in(file, std::ios::binary);
  auto msg = MsgProc::loadSpooled(type, in, 0, 1);
  if (msg) (void)msg->hasRequiredFields();
  return 0;
}
