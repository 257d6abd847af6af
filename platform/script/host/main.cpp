// The script host: one page's or one count of coupon rules' JavaScript heap,
// in a process the client can end whatever the engine does.
#include <cstdlib>

#include "platform/script/engine/ScriptHostServer.h"

int main() {
  constexpr int kSocketFd = 3;
  qf::platform::script::ScriptHostServer::prepareProcess(kSocketFd);
  const int code = qf::platform::script::ScriptHostServer(kSocketFd).serve();
  // The client closed its socket: the process ends without tidying the heap
  // away. (A sanitizer build thereby skips its exit-time leak walk, which
  // would cost each host twice its start; the heaps' own frees are checked
  // by the engine tests, which make them in their own process.)
  std::_Exit(code);
}
