// The script host: one page's or one count of coupon rules' JavaScript heap,
// in a process the client can end whatever the engine does.
#include "platform/script/engine/ScriptHostServer.h"

int main() {
  constexpr int kSocketFd = 3;
  qf::platform::script::ScriptHostServer::prepareProcess(kSocketFd);
  return qf::platform::script::ScriptHostServer(kSocketFd).serve();
}
