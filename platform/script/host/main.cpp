// The script host: one page's or one count of coupon rules' JavaScript heap,
// in a process the client can end whatever the engine does.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/script/engine/ScriptHostServer.h"

int main(int argc, char** argv) {
  constexpr int kSocketFd = 3;
  // The client names itself: `--client=<pid>`.
  pid_t client = -1;
  constexpr const char* kClient = "--client=";
  if (argc > 1 && std::strncmp(argv[1], kClient, std::strlen(kClient)) == 0)
    client = static_cast<pid_t>(std::strtol(argv[1] + std::strlen(kClient), nullptr, 10));
  std::string why;
  if (!qf::platform::script::ScriptHostServer::prepareProcess(kSocketFd, client, &why)) {
    if (!why.empty()) std::cerr << "qorfinity-script-host: serves nothing: " << why << std::endl;
    std::_Exit(1);
  }
  const int code = qf::platform::script::ScriptHostServer(kSocketFd).serve();
  // The client closed its socket: the process ends without tidying the heap
  // away. (A sanitizer build thereby skips its exit-time leak walk, which
  // would cost each host twice its start; the heaps' own frees are checked
  // by the engine tests, which make them in their own process.)
  std::_Exit(code);
}
