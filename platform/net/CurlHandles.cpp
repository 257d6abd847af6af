#include "platform/net/CurlHandles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qf::platform {

namespace {

std::vector<int> openDescriptors() {
  std::vector<int> found;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return found;
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) found.push_back(fd);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

curl_socket_t openCloseOnExec(void*, curlsocktype, curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace

CURLM* newMultiHandle() {
  // The wake-up pair is opened inside curl_multi_init and never shown, so
  // it is found as what that call opened. Marking another thread's new
  // descriptor as well does no harm: none of the client's may cross an exec.
  const auto before = openDescriptors();
  CURLM* multi = curl_multi_init();
  for (const int fd : openDescriptors()) {
    if (std::binary_search(before.begin(), before.end(), fd)) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  return multi;
}

CURL* newEasyHandle() {
  CURL* easy = curl_easy_init();
  if (easy) curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openCloseOnExec);
  return easy;
}

}  // namespace qf::platform
